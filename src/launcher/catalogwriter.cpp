// Writes a CatalogDocument as catalogue file text: the gb2312 declaration,
// GBK, CR LF line ends, one tab per depth, empty elements self-closing,
// leaves on one line, and the five escapes with "&quote;" for the double quote.
// The last line ends with CR LF only when the loaded file's did.

#include "core/gbk.h"
#include "launcher/catalogdocument.h"

namespace orvo::launcher {

namespace {

void appendEscaped(QString &out, const QString &text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'\'':
            out += u"&apos;";
            break;
        case u'"':
            out += u"&quote;";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

class CatalogWriter {
public:
    explicit CatalogWriter(const CatalogDocument &doc) : m_doc(doc) {}

    QString run()
    {
        m_out = QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n");
        // Depth-first with an explicit stack: documents of any depth.
        struct Frame {
            int node;
            int nextChild;
        };
        std::vector<Frame> stack;
        if (openElement(m_doc.m_root, 0))
            stack.push_back({m_doc.m_root, m_doc.m_nodes[m_doc.m_root].firstChild});
        while (!stack.empty()) {
            Frame &top = stack.back();
            const int depth = int(stack.size());
            if (top.nextChild < 0) {
                closeElement(top.node, depth - 1);
                stack.pop_back();
                continue;
            }
            const int child = top.nextChild;
            top.nextChild = m_doc.m_nodes[child].next;
            if (openElement(child, depth))
                stack.push_back({child, m_doc.m_nodes[child].firstChild});
        }
        return m_out;
    }

private:
    const QString &name(int node) const { return m_doc.m_names[m_doc.m_nodes[node].name]; }

    void indent(int depth) { m_out.append(QString(depth, u'\t')); }

    // Writes the start of an element; true when it has children to follow.
    bool openElement(int node, int depth)
    {
        const auto &n = m_doc.m_nodes[node];
        indent(depth);
        m_out += u'<';
        appendEscaped(m_out, name(node));
        if (n.firstChild < 0 && n.text.isEmpty()) {
            m_out += u"/>\r\n";
            return false;
        }
        m_out += u'>';
        appendEscaped(m_out, n.text);
        if (n.firstChild < 0) {
            m_out += u"</";
            appendEscaped(m_out, name(node));
            m_out += u">\r\n";
            return false;
        }
        m_out += u"\r\n";
        return true;
    }

    void closeElement(int node, int depth)
    {
        indent(depth);
        m_out += u"</";
        appendEscaped(m_out, name(node));
        m_out += u">\r\n";
    }

    const CatalogDocument &m_doc;
    QString m_out;
};

QByteArray CatalogDocument::toBytes() const
{
    if (isEmpty())
        return {};
    QString text = CatalogWriter(*this).run();
    if (!m_lineBreakAtEnd)
        text.chop(2);
    return gbk::encode(text);
}

} // namespace orvo::launcher
