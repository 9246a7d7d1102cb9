/*
 * Serialises a Document into RTF bytes in one pass. Writer first gathers the fonts and colours of
 * every run into tables, then writes the header holding them. It then walks the paragraphs: it
 * writes a paragraph's format only when it differs from the last one written, then the list item's
 * fallback text, then for each run the hyperlink field, the character-format changes and the text
 * or picture. WrittenFormat and m_writtenParagraph mirror what the stream already states, so most
 * control words appear only on change. m_delimit records whether a control word came last, so a
 * following plain character gets the separating space.
 */
#include "diary/rtf/writer.h"

#include "diary/rtf/codepages.h"

#include <algorithm>
#include <utility>

namespace orvo::rtf {
namespace {

// Code page, font charset and far-east language that the header declares; every font-table entry
// carries Charset, and the first paragraph carries LanguageChinese.
constexpr int CodePage = 936;
constexpr int Charset = 134;
constexpr int LanguageChinese = 2052;

// False for text of which nothing would be written (only control characters):
// such a run must not leave format changes behind either.
bool writesSomething(const QString &text)
{
    // Tab, LF and CR count because character() turns them into \tab and \line; every other code
    // below 0x20, and 0x7F, is dropped there, so a run holding only U+0001 gives false and run()
    // skips it.
    for (QChar c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r' || (c.unicode() >= 0x20 && c.unicode() != 0x7F))
            return true;
    return false;
}

// Keeps the low 24 bits, so two colours that differ only in the top byte share one colour-table
// entry and one \cf index.
Rgb opaque(Rgb colour)
{
    return colour & 0xFFFFFF;
}

// The character state the writer has put into the stream so far.
struct WrittenFormat {
    int font = 0;
    // Starts at 24 half-points (12 pt); charFormat writes \f and \fs on the first run anyway, so
    // only the other start values decide what the first run writes.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // Index into the colour table; 0 is its empty first entry, the reader's automatic colour.
    int colour = 0;
    Script script = Script::Normal;
    int raise = 0;
    bool protect = false;
};

// The text a reader without list support shows before a list item ("3.", "c.", "iii.").
QByteArray itemNumber(ListStyle style, int number)
{
    switch (style) {
    case ListStyle::LowerLetter:
    case ListStyle::UpperLetter: {
        QByteArray letters;
        // Letters count in base 26 without a zero: for 28, (28 - 1) % 26 = 1 gives 'b', then n =
        // 27 / 26 = 1 gives 'a', so the result is "ab."; 26 gives "z.". Numbers below 1 become 1.
        for (int n = std::max(number, 1); n > 0; n = (n - 1) / 26)
            letters.prepend(char('a' + (n - 1) % 26));
        return (style == ListStyle::UpperLetter ? letters.toUpper() : letters) + '.';
    }
    case ListStyle::LowerRoman:
    case ListStyle::UpperRoman: {
        static const std::pair<int, const char *> numerals[] = {
            {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
            {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
        QByteArray roman;
        // Greedy subtraction from the largest numeral: 14 takes "x" then "iv" for "xiv.". Numbers
        // below 1 become 1, and there is no upper bound: 3000 gives "mmm.".
        int n = std::max(number, 1);
        for (const auto &[value, text] : numerals)
            for (; n >= value; n -= value)
                roman += text;
        return (style == ListStyle::UpperRoman ? roman.toUpper() : roman) + '.';
    }
    default:
        // Decimal, and every style not handled above; the number is written as given, with no
        // lower bound.
        return QByteArray::number(number) + '.';
    }
}

// The \pn word that names the numbering style; any style not listed, decimal included, falls back
// to \pndec.
const char *numberingWord(ListStyle style)
{
    switch (style) {
    case ListStyle::LowerLetter:
        return "pnlcltr";
    case ListStyle::UpperLetter:
        return "pnucltr";
    case ListStyle::LowerRoman:
        return "pnlcrm";
    case ListStyle::UpperRoman:
        return "pnucrm";
    default:
        return "pndec";
    }
}

// One Writer serves one run(), as write() uses it: the colour list, the format state and the
// output grow in its members and are not cleared.
class Writer {
public:
    explicit Writer(const Document &document) : m_document(document) {}
    QByteArray run();

private:
    QString tableFontName(const QString &name);
    void collectTables();
    void header();
    void paragraphFormat(const ParagraphFormat &format, bool first);
    void listNumbering(const ListFormat &list);
    void listItemText(const ParagraphFormat &format);
    void charFormat(const CharFormat &format, bool first);
    void picture(const Picture &picture);
    void openLink(const QString &link);
    void closeLink();
    void text(const QString &text, bool allowUnicode);
    void character(char32_t code, QStringView units, bool allowUnicode);

    void word(const char *name) { put('\\' + QByteArray(name)); }
    void word(const char *name, int value) { put('\\' + QByteArray(name) + QByteArray::number(value)); }
    // After a control word, a plain character needs a delimiter; m_delimit tells literal() to add
    // it.
    void put(const QByteArray &control)
    {
        m_out += control;
        m_delimit = true;
    }
    // For bytes that end themselves (braces, escapes, \'xx, CR LF), so nothing after them needs a
    // space.
    void raw(const QByteArray &bytes)
    {
        m_out += bytes;
        m_delimit = false;
    }
    // Example: word("pntxta") then literal('.') gives "\pntxta .", where the space ends the word
    // and readers do not show it.
    void literal(char c)
    {
        if (m_delimit)
            m_out += ' ';
        m_out += c;
        m_delimit = false;
    }
    // Looks up the cleaned name in the font table; an empty, unknown or default name gives 0, so
    // \f0 is the fallback.
    int fontIndex(const QString &font)
    {
        const qsizetype i = m_fonts.indexOf(tableFontName(font));
        return i > 0 ? int(i) : 0;
    }
    // Adds one because the table's entry 0 is the empty automatic colour; with no colour the
    // result is 0, and the first collected colour gives \cf1.
    int colourIndex(const std::optional<Rgb> &colour) const
    {
        return colour ? int(m_colours.indexOf(opaque(*colour))) + 1 : 0;
    }

    const Document &m_document;
    QStringList m_fonts;
    QList<Rgb> m_colours;
    QByteArray m_out;
    bool m_delimit = false; // the last thing written was a control word
    WrittenFormat m_written;
    GbkEncoder m_gbk;
    ParagraphFormat m_writtenParagraph;
    ListFormat m_previousList; // of the paragraph before, to number the items
    // The current list item's number, which counts on while consecutive paragraphs carry equal
    // ListFormats.
    int m_itemNumber = 0;
    // The link of the field now open; empty when no field is open.
    QString m_openLink;
    WrittenFormat m_formatBeforeLink; // the field's groups end the formats set inside
};

// A font name as the font table can hold it: no ";" (it ends the entry), no
// control characters, nothing the table cannot write (no \u there).
QString Writer::tableFontName(const QString &name)
{
    // collectTables and fontIndex both go through this, so a name maps to the same entry in both;
    // a name that cleans to nothing is left out of the table and maps to \f0.
    QString clean;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        const bool writable = u < 0x80 ? (u >= 0x20 && u != 0x7F && u != u';') : !m_gbk.bytesOf(u).isEmpty();
        if (writable)
            clean += c;
    }
    return clean.trimmed();
}

QByteArray Writer::run()
{
    collectTables();
    header();
    word("viewkind", 4);
    word("uc", 1);
    bool first = true;
    bool firstRun = true;
    for (const Paragraph &paragraph : m_document.paragraphs) {
        // The first paragraph always writes \pard; later paragraphs write it only when their
        // format changed.
        paragraphFormat(paragraph.format, first);
        listItemText(paragraph.format);
        first = false;
        for (const Run &run : paragraph.runs) {
            // Runs that would write nothing are skipped before any format or link change, so they
            // leave no stray control words behind.
            if (!run.picture && !writesSomething(run.text))
                continue;
            // A change of link ends the open field and opens the new one; an empty link opens
            // nothing.
            if (run.format.link != m_openLink) {
                closeLink();
                openLink(run.format.link);
            }
            // firstRun makes the first written run state \f and \fs even when they equal the
            // starting values.
            charFormat(run.format, firstRun);
            firstRun = false;
            if (run.picture)
                picture(*run.picture);
            else
                text(run.text, true);
        }
        // A field never spans paragraphs: it is closed before \par, and the next paragraph's first
        // linked run reopens it.
        closeLink();
        word("par");
        raw("\r\n");
    }
    // With no paragraphs, first is still true: a default \pard with \lang still goes out, so the
    // body is not empty.
    if (first) {
        paragraphFormat({}, true);
        raw("\r\n");
    }
    // Closes the group that header() opened.
    raw("}\r\n");
    return m_out;
}

void Writer::collectTables()
{
    // The default font goes first so that it becomes \f0; the other cleaned names follow in order
    // of first use, each only once. Colours are collected the same way, masked by opaque().
    m_fonts = {defaultFontName()};
    for (const Paragraph &paragraph : m_document.paragraphs) {
        for (const Run &run : paragraph.runs) {
            const QString font = tableFontName(run.format.font);
            if (!font.isEmpty() && !m_fonts.contains(font))
                m_fonts.append(font);
            if (run.format.colour && !m_colours.contains(opaque(*run.format.colour)))
                m_colours.append(opaque(*run.format.colour));
        }
    }
}

void Writer::header()
{
    raw("{");
    word("rtf", 1);
    word("ansi");
    word("ansicpg", CodePage);
    word("deff", 0);
    word("deflang", 1033);
    word("deflangfe", LanguageChinese);
    raw("{");
    word("fonttbl");
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        raw("{");
        word("f", int(i));
        word("fnil");
        word("fcharset", Charset);
        raw(" ");
        text(m_fonts[i], false);
        raw(";}");
    }
    raw("}\r\n");
    if (m_colours.isEmpty())
        return;
    raw("{");
    word("colortbl");
    // The lone ';' makes an empty entry 0, so colour k of m_colours is \cf(k+1).
    literal(';');
    for (Rgb colour : std::as_const(m_colours)) {
        word("red", redOf(colour));
        word("green", greenOf(colour));
        word("blue", blueOf(colour));
        raw(";");
    }
    raw("}\r\n");
}

void Writer::paragraphFormat(const ParagraphFormat &format, bool first)
{
    // \pard resets every paragraph property, so whatever follows it restates the whole format,
    // list included.
    if (!first && format == m_writtenParagraph)
        return;
    word("pard");
    switch (format.alignment) {
    case Alignment::Left:
        break;
    case Alignment::Centre:
        word("qc");
        break;
    case Alignment::Right:
        word("qr");
        break;
    case Alignment::Justify:
        word("qj");
        break;
    }
    // Zero indents are left out because \pard already means zero; the values are clamped before
    // the test.
    if (const int li = clampIndent(format.leftIndent))
        word("li", li);
    if (const int ri = clampIndent(format.rightIndent))
        word("ri", ri);
    if (const int fi = clampIndent(format.firstLineIndent))
        word("fi", fi);
    // \lang goes only with the first paragraph written.
    if (first)
        word("lang", LanguageChinese);
    if (format.list.style != ListStyle::None)
        listNumbering(format.list);
    m_writtenParagraph = format;
}

// The list as the rich edit control describes it: {\*\pn ...} after \pard. A
// nested item's level follows as \ilvl: other readers take \pnlvlN for a
// heading's number, not a list item.
void Writer::listNumbering(const ListFormat &list)
{
    // \* lets a reader that knows no \pn skip the whole group.
    raw("{");
    put("\\*");
    word("pn");
    if (list.style == ListStyle::Bullet) {
        word("pnlvlblt");
        word("pnf", 0);
        word("pnindent", 0);
        raw("{");
        word("pntxtb");
        word("bullet");
        raw("}}");
    } else {
        word("pnlvlbody");
        word("pnf", 0);
        word("pnindent", 0);
        word("pnstart", clampListStart(list.start));
        word(numberingWord(list.style));
        raw("{");
        word("pntxta");
        literal('.');
        raw("}}");
    }
    // Level 0 writes no \ilvl.
    if (const int level = clampListLevel(list.level))
        word("ilvl", level);
}

// What a reader that knows no lists shows before the item: {\pntext 2.\tab}.
void Writer::listItemText(const ParagraphFormat &format)
{
    const ListFormat &list = format.list;
    // An item continues the count only when its ListFormat equals the previous paragraph's; any
    // other paragraph in between, a plain one included, restarts the count at the list's start.
    // Three equal decimal items starting at 1 are numbered 1, 2, 3.
    m_itemNumber = list == m_previousList ? m_itemNumber + 1 : clampListStart(list.start);
    m_previousList = list;
    if (list.style == ListStyle::None)
        return;
    raw("{");
    word("pntext");
    word("f", 0);
    if (list.style == ListStyle::Bullet)
        word("bullet");
    else
        for (char c : itemNumber(list.style, m_itemNumber))
            literal(c);
    word("tab");
    raw("}");
}

void Writer::charFormat(const CharFormat &format, bool first)
{
    // The clamped values are what gets compared and written, so two formats that clamp alike write
    // nothing new.
    WrittenFormat next{fontIndex(format.font),
                       clampHalfPoints(format.halfPoints),
                       format.bold,
                       format.italic,
                       format.underline,
                       format.strike,
                       colourIndex(format.colour),
                       format.script,
                       clampRaise(format.raise),
                       format.protect};
    WrittenFormat &was = m_written;
    if (next.colour != was.colour)
        word("cf", next.colour);
    if (next.bold != was.bold)
        next.bold ? word("b") : word("b", 0);
    if (next.italic != was.italic)
        next.italic ? word("i") : word("i", 0);
    if (next.underline != was.underline)
        next.underline ? word("ul") : word("ulnone");
    if (next.strike != was.strike)
        next.strike ? word("strike") : word("strike", 0);
    if (next.script != was.script)
        word(next.script == Script::Super ? "super" : next.script == Script::Sub ? "sub" : "nosupersub");
    if (next.raise != was.raise)
        next.raise < 0 ? word("dn", -next.raise) : word("up", next.raise);
    if (next.protect != was.protect)
        next.protect ? word("protect") : word("protect", 0);
    // Font and size are stated on the first run whatever their values, since no earlier \f or \fs
    // in the body fixes them.
    if (first || next.font != was.font)
        word("f", next.font);
    if (first || next.halfPoints != was.halfPoints)
        word("fs", next.halfPoints);
    // Recorded so that the next run writes only its differences.
    was = next;
}

// A picture as hex data in lines of 128 digits; \picw and \pich give the size
// in pixels at 96 dots per inch.
void Writer::picture(const Picture &picture)
{
    // width and height go out as \picwgoal and \pichgoal; divided by 15 they give \picw and \pich
    // in pixels, at least 1, so 1440 gives \picw96. A size of 0 or less writes neither word.
    const int width = clampPictureSize(picture.width);
    const int height = clampPictureSize(picture.height);
    raw("{");
    word("pict");
    word(picture.type == PictureType::Jpeg ? "jpegblip" : "pngblip");
    if (width > 0) {
        word("picw", std::max(1, width / 15));
        word("picwgoal", width);
    }
    if (height > 0) {
        word("pich", std::max(1, height / 15));
        word("pichgoal", height);
    }
    const QByteArray hex = picture.data.toHex();
    // 128 hex digits hold 64 bytes per line, and each line follows a CR LF; empty data writes no
    // lines.
    for (qsizetype i = 0; i < hex.size(); i += 128)
        raw("\r\n" + hex.mid(i, 128));
    raw("}");
}

// A hyperlink as a field: {\field{\*\fldinst{HYPERLINK "target"}}{\fldrslt{text}}}.
void Writer::openLink(const QString &link)
{
    if (link.isEmpty())
        return;
    // A leading '#' marks a link inside the document: it is written as HYPERLINK \l with the '#'
    // dropped. Backslashes and quotes in the target are escaped for the instruction's quoted
    // string.
    QString target = link.startsWith(u'#') ? link.mid(1) : link;
    target.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    raw("{");
    word("field");
    raw("{");
    put("\\*");
    word("fldinst");
    raw("{");
    text(QLatin1String(link.startsWith(u'#') ? "HYPERLINK \\l \"" : "HYPERLINK \"") + target + u'"', true);
    raw("}}{");
    word("fldrslt");
    raw("{");
    // The field stays open until closeLink(); m_formatBeforeLink holds the state to restore then.
    m_openLink = link;
    m_formatBeforeLink = m_written;
}

void Writer::closeLink()
{
    if (m_openLink.isEmpty())
        return;
    // Closes the inner result group, the \fldrslt group and the field.
    raw("}}}");
    m_openLink.clear();
    // Formats set inside the field end with these groups, so the writer's record goes back to the
    // state before the field.
    m_written = m_formatBeforeLink;
}

void Writer::text(const QString &text, bool allowUnicode)
{
    for (qsizetype i = 0; i < text.size();) {
        // Surrogate pairs are joined so that the GBK lookup sees the whole code point; a lone
        // surrogate goes on as one unit.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        character(code, QStringView(text).mid(i, units), allowUnicode);
        i += units;
    }
}

void Writer::character(char32_t code, QStringView units, bool allowUnicode)
{
    static const char hex[] = "0123456789abcdef";
    if (code == u'\t' && allowUnicode) {
        word("tab");
    } else if (code == QChar::LineSeparator || code == u'\n' || code == u'\r' ||
               code == QChar::ParagraphSeparator) {
        if (allowUnicode)
            word("line");
    } else if (code < 0x20 || code == 0x7F) {
        // control characters have no place in the text
    } else if (code < 0x80) {
        const char c = static_cast<char>(code);
        // raw() needs no delimiter here, because the backslash itself ends a preceding control
        // word.
        if (c == '\\' || c == '{' || c == '}')
            raw(QByteArray("\\") + c);
        else
            literal(c);
    } else if (const QByteArray gbk = m_gbk.bytesOf(code); !gbk.isEmpty()) {
        // Each GBK byte goes out as \'xx in lowercase hex: byte 0xB0 gives \'b0.
        for (char byte : gbk) {
            const auto b = static_cast<unsigned char>(byte);
            raw(QByteArray("\\'") + hex[b >> 4] + hex[b & 0xF]);
        }
    } else if (allowUnicode) {
        // Values above 32767 are written as negative numbers; "?" is the fallback.
        for (QChar unit : units)
            raw("\\u" + QByteArray::number(static_cast<qint16>(unit.unicode())) + '?');
    }
}

} // namespace

// collectTables puts this name first, which makes it \f0.
QString defaultFontName()
{
    return QStringLiteral("宋体");
}

// A new Writer per call, so no state carries over between documents.
QByteArray write(const Document &document)
{
    return Writer(document).run();
}

} // namespace orvo::rtf
