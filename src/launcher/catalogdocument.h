#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace orvo::launcher {

// A small XML element tree for the launch catalogues: elements with a name, a
// text and children, addressed by "/"-joined name paths. Attributes are read
// and dropped; the catalogues never use them.
//
// Paths: the first component names the root, each further one the first child
// of that name. One "/" at the very end is ignored ("所有分类/" is the root);
// any other empty component matches nothing. Names compare exactly.
//
// Elements live in one flat array linked by indices, so nothing here recurses
// over the depth of a document: a hostile file cannot overflow the stack.
class CatalogDocument {
public:
    // Larger files count as unreadable: no catalogue comes near this.
    static constexpr qsizetype MaxFileBytes = 64 * 1024 * 1024;
    // Deeper nesting counts as unreadable and is refused by insert, so every
    // document this class writes reads back. Catalogues are four levels deep.
    static constexpr int MaxDepth = 1000;
    // More elements count as unreadable too: a real catalogue of the largest
    // file size holds well under a million, while a file made of nothing but
    // "<a/>" would otherwise take gigabytes.
    static constexpr int MaxElements = 4'000'000;

    // Replaces the document by the file's content. On failure (missing file,
    // not readable as XML) the document is empty.
    Status load(const QString &file);
    Status parse(const QByteArray &bytes);
    // Replaces the document by a single root element.
    void create(const QString &rootName);
    bool isEmpty() const { return m_root < 0; }

    QStringList childNames(const QString &path) const;
    // Empty when the path does not resolve.
    QString text(const QString &path) const;
    bool contains(const QString &path) const { return resolve(path) >= 0; }

    // Each returns false and changes nothing when refused: a name the file
    // cannot carry (see isStorableName), or a path that does not resolve.
    bool insert(const QString &parentPath, const QString &name, const QString &text);
    bool rename(const QString &path, const QString &newName);
    bool setText(const QString &path, const QString &text);
    // The root cannot be removed.
    bool remove(const QString &path);

    // The whole file text; empty for an empty document. The last line ends
    // with CR LF unless the loaded file's did not: a load and a save give back
    // the file's own bytes.
    QByteArray toBytes() const;
    // Writes toBytes() atomically; does nothing (and fails) for an empty
    // document, so a failed load never wipes a file.
    Status save(const QString &file) const;

    // Non-empty, and written out and read back as the same name: no blank,
    // tab or line break (a blank ends the name in a start tag), and no "/",
    // "?" or "!" at the start or "/" at the end (those would read as another
    // kind of tag). A "/" inside is allowed; such an element is never reached
    // by a path.
    static bool isStorableName(const QString &name);

private:
    friend class CatalogReader;
    friend class CatalogWriter;

    struct Node {
        QString text;
        int name = -1;
        int firstChild = -1;
        int lastChild = -1;
        int next = -1;
    };

    int resolve(const QString &path, int *parent = nullptr, int *depth = nullptr) const;
    int findChild(int parent, int name) const;
    int nameId(QStringView name) const
    {
        return m_nameIds.value(QString::fromRawData(name.data(), name.size()), -1);
    }
    int internName(QStringView name);
    int appendNode(int parent, int name, QString text);
    void clear();

    std::vector<Node> m_nodes;
    QStringList m_names;
    QHash<QString, int> m_nameIds;
    int m_root = -1;
    bool m_lineBreakAtEnd = true;
};

} // namespace orvo::launcher
