// Reads catalogue file text into a CatalogDocument.
//
// Accepts what the writer produces and the usual variations of hand-edited
// XML (comments, processing instructions, CDATA, attributes, the standard
// "&quot;" and character references besides the "&quote;" the files use).
// Anything else, including undefined entities, unbalanced or unfinished tags,
// bytes that are no GBK text and absurd nesting, makes the file unreadable.

#include "core/gbk.h"
#include "launcher/catalogdocument.h"

#include <QStringDecoder>

namespace orvo::launcher {

namespace {

// These four are the only blanks the reader knows, both between markup and as the end of a name.
bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Every byte above 0x7F must start a complete GBK/GB18030 character; a damaged
// file must not come back with replacement characters that a save would keep.
bool isWellFormedGbk(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const int len = gbk::charLengthAt(bytes, i);
        // A length of 1 for a byte of 0x80 or more is taken as the start of no complete character,
        // which makes the whole file unreadable.
        if (len == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
        i += len;
    }
    return true;
}

bool declaresUtf8(const QByteArray &bytes)
{
    // A UTF-8 byte order mark counts as a UTF-8 declaration on its own.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return true;
    if (!bytes.startsWith("<?xml"))
        return false;
    // Only the declaration is searched, lowercased so that "UTF-8" and "utf-8" both match.
    const QByteArray declaration = bytes.left(bytes.indexOf("?>")).toLower();
    return declaration.contains("encoding=\"utf-8\"") || declaration.contains("encoding='utf-8'");
}

// The text of an element before its first child, without the line break and
// indentation that only lay out the child.
QString textBeforeFirstChild(const QString &data)
{
    const qsizetype lineBreak = data.lastIndexOf(u'\n');
    if (lineBreak < 0)
        return data;
    for (qsizetype i = lineBreak + 1; i < data.size(); ++i)
        if (data[i] != u' ' && data[i] != u'\t')
            return data;
    // Drops the final line break and the blanks after it, and a CR just before that break. For
    // "abc\r\n  ", the break is at 4, only blanks follow, and the result is "abc". "abc\n x" is
    // returned whole.
    const qsizetype cut = lineBreak > 0 && data[lineBreak - 1] == u'\r' ? lineBreak - 1 : lineBreak;
    return data.left(cut);
}

// About the number of elements: every "<" that starts no end tag.
size_t startTagCount(const QString &text)
{
    size_t count = 0;
    for (qsizetype i = text.indexOf(u'<'); i >= 0 && i + 1 < text.size(); i = text.indexOf(u'<', i + 1))
        count += text[i + 1] != u'/';
    return count;
}

} // namespace

class CatalogReader {
public:
    CatalogReader(CatalogDocument &doc, const QString &text)
        : m_doc(doc), m_p(text.constData()), m_end(text.constData() + text.size())
    {
        // The reservation is capped at MaxElements, so a file full of "<" cannot reserve more
        // nodes than the reader would ever accept.
        m_doc.m_nodes.reserve(std::min(startTagCount(text), size_t(CatalogDocument::MaxElements)));
    }

    Status run()
    {
        // A byte order mark survives decoding as U+FEFF and is skipped before any markup.
        if (m_p < m_end && *m_p == QChar(0xFEFF))
            ++m_p;
        if (!skipMisc())
            return fail("声明或注释不完整");
        if (m_p == m_end || *m_p != u'<')
            return fail("没有根元素");
        if (!readElements())
            return fail(m_error);
        // Set when anything, blanks or comments included, follows the root's end tag, so toBytes()
        // then ends the file with a line break.
        m_doc.m_lineBreakAtEnd = m_p != m_end;
        if (!skipMisc() || m_p != m_end)
            return fail("根元素之后还有内容");
        return success();
    }

private:
    // The open element's node, the character data gathered since its start tag or since its last
    // child, and whether it has a child yet.
    struct Open {
        int node;
        QString data;
        bool hasChild = false;
    };

    Error fail(const char *what) const
    {
        return failure(QStringLiteral("不是有效的分类文件: ") + QString::fromUtf8(what));
    }
    Error fail(const QString &what) const { return failure(QStringLiteral("不是有效的分类文件: ") + what); }

    bool at(const char *s) const
    {
        // Compares a Latin-1 literal at the cursor without reading past m_end and without moving
        // the cursor.
        const QChar *q = m_p;
        for (; *s; ++s, ++q)
            if (q == m_end || *q != QLatin1Char(*s))
                return false;
        return true;
    }

    bool skipPast(const char *terminator)
    {
        const qsizetype len = qsizetype(qstrlen(terminator));
        for (; m_p + len <= m_end; ++m_p)
            if (at(terminator)) {
                m_p += len;
                return true;
            }
        // An unfinished construct leaves the cursor at the end, so callers see no more input.
        m_p = m_end;
        return false;
    }

    // Blanks, comments and processing instructions outside the root.
    bool skipMisc()
    {
        for (;;) {
            while (m_p < m_end && isXmlSpace(*m_p))
                ++m_p;
            if (at("<?")) {
                if (!skipPast("?>"))
                    return false;
            } else if (at("<!--")) {
                if (!skipPast("-->"))
                    return false;
            } else {
                return true;
            }
        }
    }

    bool readEntity(QString &out)
    {
        // The cursor is at "&". The ";" must come within 12 characters, so an entity name is at
        // most eleven characters long.
        const QChar *semicolon = m_p + 1;
        while (semicolon < m_end && *semicolon != u';' && semicolon - m_p < 12)
            ++semicolon;
        if (semicolon == m_end || *semicolon != u';')
            return false;
        const QStringView name(m_p + 1, semicolon);
        m_p = semicolon + 1;
        if (name == u"amp")
            out += u'&';
        else if (name == u"lt")
            out += u'<';
        else if (name == u"gt")
            out += u'>';
        else if (name == u"apos")
            out += u'\'';
        else if (name == u"quote" || name == u"quot")
            out += u'"';
        else
            return readCharacterReference(name, out);
        return true;
    }

    static bool readCharacterReference(QStringView name, QString &out)
    {
        // "#65" and "#x41" both give "A". Only a lowercase "x" marks hexadecimal.
        if (!name.startsWith(u'#') || name.size() < 2)
            return false;
        bool ok = false;
        const uint code = name.startsWith(u"#x") ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
        // Zero, surrogate halves and values above U+10FFFF have no character of their own and are
        // refused.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        const char32_t c = code;
        out += QString::fromUcs4(&c, 1);
        return true;
    }

    // Character data up to the next tag, entities resolved.
    bool readCharData(QString &out)
    {
        while (m_p < m_end && *m_p != u'<') {
            const QChar *run = m_p;
            while (m_p < m_end && *m_p != u'<' && *m_p != u'&')
                ++m_p;
            // Each run between entities is appended in one step instead of character by character.
            out.append(run, m_p - run);
            if (m_p < m_end && *m_p == u'&' && !readEntity(out))
                return false;
        }
        return true;
    }

    // A name ends at a blank, at ">" and, in a start tag, at "/>". The view
    // points into the file text unless the name holds entities; then it
    // points at decoded.
    bool readName(QStringView &name, QString &decoded, bool startTag)
    {
        const QChar *start = m_p;
        bool escaped = false;
        while (m_p < m_end) {
            const QChar c = *m_p;
            // The "/" only ends a start-tag name when ">" follows it, so "<a/>" yields the name
            // "a".
            if (isXmlSpace(c) || c == u'>' || (startTag && c == u'/' && m_p + 1 < m_end && m_p[1] == u'>'))
                break;
            if (c == u'<')
                return false;
            escaped = escaped || c == u'&';
            ++m_p;
        }
        // An empty name, or one that runs into the end of the text, leaves the tag unfinished.
        if (m_p == start || m_p == m_end)
            return false;
        name = QStringView(start, m_p);
        if (!escaped)
            return true;
        const QChar *end = m_p;
        m_p = start;
        decoded.clear();
        while (m_p < end) {
            if (*m_p != u'&')
                decoded += *m_p++;
            else if (!readEntity(decoded) || m_p > end)
                return false;
        }
        name = decoded;
        // A name made only of entities that decode to nothing is empty and refused.
        return !decoded.isEmpty();
    }

    // Attributes are parsed so that a file carrying them still reads, and
    // then dropped.
    bool skipAttributes()
    {
        for (;;) {
            while (m_p < m_end && isXmlSpace(*m_p))
                ++m_p;
            if (m_p == m_end)
                return false;
            // The cursor is left on ">" or "/>", where readStartTag expects it.
            if (*m_p == u'>' || at("/>"))
                return true;
            const QChar *start = m_p;
            while (m_p < m_end && !isXmlSpace(*m_p) && *m_p != u'=' && *m_p != u'>' && *m_p != u'/' &&
                   *m_p != u'<')
                ++m_p;
            if (m_p == start)
                return false;
            while (m_p < m_end && isXmlSpace(*m_p))
                ++m_p;
            if (m_p == m_end || *m_p != u'=')
                return false;
            ++m_p;
            while (m_p < m_end && isXmlSpace(*m_p))
                ++m_p;
            if (m_p == m_end || (*m_p != u'"' && *m_p != u'\''))
                return false;
            const QChar quote = *m_p++;
            // An attribute value ends at its own quote. A "<" inside one is refused.
            while (m_p < m_end && *m_p != quote && *m_p != u'<')
                ++m_p;
            if (m_p == m_end || *m_p != quote)
                return false;
            ++m_p;
        }
    }

    // At "<" of a start tag: appends the element under parent (-1: the root).
    bool readStartTag(int parent, int &node, bool &selfClosing)
    {
        // Steps past "<". The end-tag and other "<!" and "<?" forms are routed elsewhere before
        // this is reached.
        ++m_p;
        QStringView name;
        if (!readName(name, m_decodedName, true) || !skipAttributes())
            return false;
        // A name the writer could not write back ("</x>" read as a start tag
        // named "/"): the file is damaged, not a catalogue.
        if (!CatalogDocument::isStorableName(name.toString()))
            return false;
        if (m_doc.m_nodes.size() >= size_t(CatalogDocument::MaxElements)) {
            m_error = QStringLiteral("元素太多");
            return false;
        }
        // skipAttributes stopped on either ">" or the "/" of "/>", which is one or two characters
        // to consume.
        selfClosing = *m_p == u'/';
        m_p += selfClosing ? 2 : 1;
        node = m_doc.appendNode(parent, m_doc.internName(name), QString());
        if (parent < 0)
            m_doc.m_root = node;
        return true;
    }

    bool readEndTag(Open &open)
    {
        // Skips "</". Blanks may come between the name and ">".
        m_p += 2;
        QStringView name;
        if (!readName(name, m_decodedName, false))
            return false;
        while (m_p < m_end && isXmlSpace(*m_p))
            ++m_p;
        if (m_p == m_end || *m_p != u'>')
            return false;
        ++m_p;
        // Names compare exactly against the innermost open element, so "</A>" does not close
        // "<a>".
        if (name != m_doc.m_names[m_doc.m_nodes[open.node].name]) {
            m_error = QStringLiteral("结束标记 </%1> 与 <%2> 不配对")
                          .arg(name.toString(), m_doc.m_names[m_doc.m_nodes[open.node].name]);
            return false;
        }
        // An element without children takes all its gathered data as text. One with children
        // already got its text in readChild, and its later data is dropped.
        if (!open.hasChild)
            m_doc.m_nodes[open.node].text = std::move(open.data);
        return true;
    }

    bool readChild()
    {
        Open &open = m_stack.back();
        // On the first child, the data gathered so far becomes the parent's text, less the layout
        // before the child.
        if (!open.hasChild) {
            m_doc.m_nodes[open.node].text = textBeforeFirstChild(open.data);
            open.hasChild = true;
        }
        // Data between later children is cleared each time and never stored.
        open.data.clear();
        int node = -1;
        bool selfClosing = false;
        if (!readStartTag(open.node, node, selfClosing))
            return false;
        if (!selfClosing)
            m_stack.push_back(Open{node, {}});
        return true;
    }

    bool readCData(QString &out)
    {
        // Skips "<![CDATA[", nine characters. The content goes into the open element's data
        // unchanged, with entities left as they are.
        m_p += 9;
        const QChar *start = m_p;
        if (!skipPast("]]>"))
            return false;
        // skipPast left the cursor after "]]>", so those three characters are excluded from the
        // content.
        out.append(start, m_p - 3 - start);
        return true;
    }

    bool readElements()
    {
        // This is the default message. Limits and mismatched end tags overwrite it with their own.
        m_error = QStringLiteral("标记不完整或不配对");
        int root = -1;
        bool selfClosing = false;
        if (!readStartTag(-1, root, selfClosing))
            return false;
        if (!selfClosing)
            m_stack.push_back(Open{root, {}});
        while (!m_stack.empty()) {
            // The stack holds one entry per open element, so its size is the current nesting
            // depth.
            if (m_stack.size() > size_t(CatalogDocument::MaxDepth)) {
                m_error = QStringLiteral("层次太深");
                return false;
            }
            // Reaching the end while any element is still open means the file is unfinished.
            if (m_p == m_end)
                return false;
            bool ok = true;
            if (*m_p != u'<')
                ok = readCharData(m_stack.back().data);
            else if (at("<!--"))
                ok = skipPast("-->");
            else if (at("<![CDATA["))
                ok = readCData(m_stack.back().data);
            else if (at("<?"))
                ok = skipPast("?>");
            else if (at("</")) {
                ok = readEndTag(m_stack.back());
                if (ok)
                    m_stack.pop_back();
            } else if (at("<!"))
                ok = false;
            else
                ok = readChild();
            if (!ok)
                return false;
        }
        return true;
    }

    CatalogDocument &m_doc;
    const QChar *m_p;
    const QChar *m_end;
    std::vector<Open> m_stack;
    QString m_decodedName;
    QString m_error;
};

Status CatalogDocument::parse(const QByteArray &bytes)
{
    clear();
    // parse is public too, so it repeats the size limit that load already applies.
    if (bytes.size() > MaxFileBytes)
        return failure(QStringLiteral("文件太大"));
    QString text;
    // Files declaring UTF-8 are decoded as UTF-8. All others must be well-formed GBK, so a damaged
    // byte fails the load instead of becoming a replacement character.
    if (declaresUtf8(bytes)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            return failure(QStringLiteral("不是有效的 UTF-8 文本"));
    } else {
        if (!isWellFormedGbk(bytes))
            return failure(QStringLiteral("不是有效的 GBK 文本"));
        text = gbk::decode(bytes);
    }
    CatalogReader reader(*this, text);
    Status read = reader.run();
    if (!read.ok())
        clear();
    return read;
}

} // namespace orvo::launcher
