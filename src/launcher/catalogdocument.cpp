/*
 * Holds a catalogue as elements in one flat vector, linked by first-child, last-child and
 * next-sibling indices. Element names are interned as integer ids into a shared name list. Every
 * lookup and change goes through resolve(), which walks a "/"-joined path one component at a time,
 * taking the first child of each name. Reading fills the same vector through CatalogReader.
 * Writing goes through toBytes() and an atomic file write, and save() refuses an empty document.
 */
#include "launcher/catalogdocument.h"

#include "core/atomicfile.h"

#include <QFile>
#include <QFileInfo>

namespace orvo::launcher {

void CatalogDocument::clear()
{
    m_nodes.clear();
    m_names.clear();
    m_nameIds.clear();
    // -1 marks the empty document: isEmpty() and resolve() both test it.
    m_root = -1;
    // Documents made by create(), or left by a failed load, end their last line with CR LF.
    m_lineBreakAtEnd = true;
}

void CatalogDocument::create(const QString &rootName)
{
    clear();
    m_root = appendNode(-1, internName(rootName), QString());
}

Status CatalogDocument::load(const QString &file)
{
    clear();
    // Only regular files: a pipe or device in its place must not block or
    // stream forever.
    QFile in(file);
    if (!QFileInfo(file).isFile() || !in.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("无法读取文件: ") + file);
    // Reading one byte past the limit is enough to tell an oversized file apart without reading
    // all of it.
    const QByteArray bytes = in.read(MaxFileBytes + 1);
    if (bytes.size() > MaxFileBytes)
        return failure(QStringLiteral("文件太大: ") + file);
    return parse(bytes);
}

int CatalogDocument::internName(QStringView name)
{
    // Looked up through a non-owning QString: no allocation for a name that
    // is already known, which is nearly every name of a large file.
    const QString key = QString::fromRawData(name.data(), name.size());
    const auto found = m_nameIds.constFind(key);
    if (found != m_nameIds.cend())
        return *found;
    m_names.append(name.toString());
    // The key is the owning copy stored in m_names, not the raw-data wrapper, so it stays valid
    // after the file text is gone.
    m_nameIds.insert(m_names.last(), int(m_names.size() - 1));
    // Ids are indices into m_names, which only grows until clear(). Renaming adds a name but never
    // removes the old one.
    return int(m_names.size() - 1);
}

int CatalogDocument::appendNode(int parent, int name, QString text)
{
    Node node;
    node.name = name;
    node.text = std::move(text);
    m_nodes.push_back(std::move(node));
    const int index = int(m_nodes.size() - 1);
    if (parent >= 0) {
        Node &p = m_nodes[parent];
        // lastChild makes appending O(1): the new node is linked after the previous last child, or
        // becomes the first child.
        if (p.lastChild >= 0)
            m_nodes[p.lastChild].next = index;
        else
            p.firstChild = index;
        p.lastChild = index;
    }
    return index;
}

int CatalogDocument::findChild(int parent, int name) const
{
    // The scan follows the sibling chain in document order and returns the first match, so later
    // duplicates are never reached by a path.
    for (int c = m_nodes[parent].firstChild; c >= 0; c = m_nodes[c].next)
        if (m_nodes[c].name == name)
            return c;
    return -1;
}

int CatalogDocument::resolve(const QString &path, int *parent, int *depth) const
{
    if (m_root < 0)
        return -1;
    QStringView rest(path);
    // Only one trailing "/" is dropped. "a//" still ends in an empty component.
    if (rest.endsWith(u'/'))
        rest.chop(1);
    // UTF-16 keeps every character whole, so a "/" here is always a character
    // of its own, never a byte inside a double-byte character.
    int node = -1;
    int above = -1;
    int level = -1;
    for (QStringView component : rest.split(u'/')) {
        ++level;
        const int id = nameId(component);
        // A component that was never interned cannot match any node, so the walk stops without
        // scanning children.
        if (id < 0)
            return -1;
        above = node;
        // The first component must name the root itself. For "所有分类/常用工具" this gives depth 1, and
        // the parent is the root.
        node = node < 0 ? (m_nodes[m_root].name == id ? m_root : -1) : findChild(node, id);
        if (node < 0)
            return -1;
    }
    if (parent)
        *parent = above;
    if (depth)
        *depth = level;
    return node;
}

QStringList CatalogDocument::childNames(const QString &path) const
{
    QStringList names;
    const int node = resolve(path);
    if (node < 0)
        return names;
    for (int c = m_nodes[node].firstChild; c >= 0; c = m_nodes[c].next)
        names.append(m_names[m_nodes[c].name]);
    return names;
}

QString CatalogDocument::text(const QString &path) const
{
    const int node = resolve(path);
    return node < 0 ? QString() : m_nodes[node].text;
}

bool CatalogDocument::isStorableName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'?') || name.startsWith(u'!') ||
        name.endsWith(u'/'))
        return false;
    for (QChar c : name)
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            return false;
    return true;
}

bool CatalogDocument::insert(const QString &parentPath, const QString &name, const QString &text)
{
    if (!isStorableName(name))
        return false;
    int depth = 0;
    const int parent = resolve(parentPath, nullptr, &depth);
    // A child sits one level below its parent. Refusing at MaxDepth keeps every written nesting
    // below the depth the reader accepts, and the element cap matches the reader's too.
    if (parent < 0 || depth + 1 >= MaxDepth || m_nodes.size() >= size_t(MaxElements))
        return false;
    appendNode(parent, internName(name), text);
    return true;
}

bool CatalogDocument::rename(const QString &path, const QString &newName)
{
    if (!isStorableName(newName))
        return false;
    const int node = resolve(path);
    if (node < 0)
        return false;
    // Only the name id changes, so the node keeps its text and children. A sibling may already
    // have the new name; paths then reach whichever comes first.
    m_nodes[node].name = internName(newName);
    return true;
}

bool CatalogDocument::setText(const QString &path, const QString &text)
{
    const int node = resolve(path);
    if (node < 0)
        return false;
    m_nodes[node].text = text;
    return true;
}

bool CatalogDocument::remove(const QString &path)
{
    int parent = -1;
    const int node = resolve(path, &parent);
    // A resolved node other than the root always has a parent, so the parent index below is valid.
    if (node < 0 || node == m_root)
        return false;
    // Unlink only; the subtree's entries stay unreachable in the array until
    // the next load, which is at most one routine away.
    Node &p = m_nodes[parent];
    int before = -1;
    // The node was found under this parent, so the walk reaches it and stops. before ends as its
    // previous sibling, or -1 when it is the first child.
    for (int c = p.firstChild; c != node; c = m_nodes[c].next)
        before = c;
    const int after = m_nodes[node].next;
    if (before < 0)
        p.firstChild = after;
    else
        m_nodes[before].next = after;
    // When the last child is removed, its previous sibling becomes the last child, or -1 when none
    // is left.
    if (p.lastChild == node)
        p.lastChild = before;
    m_nodes[node].next = -1;
    return true;
}

Status CatalogDocument::save(const QString &file) const
{
    if (isEmpty())
        return failure(QStringLiteral("没有可保存的内容"));
    return writeFileAtomically(file, toBytes());
}

} // namespace orvo::launcher
