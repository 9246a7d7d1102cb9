// VS_VERSIONINFO is a tree of blocks, each: length, value length, type
// (1 = text, value length in 16-bit units), a UTF-16 key ending in zero,
// padding to 4 bytes, the value, padding, then the child blocks up to the
// block's length. Every read is bounded by the enclosing block.

#include "systools/versioninfo.h"

#include "launcher/peicon.h"
#include "systools/processformat.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace orvo::systools {
namespace {

// The resource type number of version resources, which firstPeResource looks up.
constexpr quint32 ResourceVersion = 16;
// The root is depth 0. A block nested deeper than 4 fails, which ends its parent's child list and
// keeps the recursion bounded.
constexpr int MaxBlockDepth = 4;
// 1 << 31 bytes is 2 GiB; larger files are refused before mapping.
constexpr qsizetype MaxVersionFileBytes = qsizetype(1) << 31;

struct Block {
    QString key;
    QByteArray value;
    bool text = false;
    QList<Block> children;
};

qsizetype align4(qsizetype at)
{
    return (at + 3) & ~qsizetype(3);
}

quint16 u16At(const QByteArray &bytes, qsizetype at)
{
    // The caller must keep at + 2 within bytes; the read needs no alignment.
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

std::optional<Block> parseBlock(const QByteArray &bytes, qsizetype at, qsizetype limit, int depth)
{
    // At least the three 16-bit header words (6 bytes) must fit before limit.
    if (depth > MaxBlockDepth || at + 6 > limit)
        return std::nullopt;
    const qsizetype length = u16At(bytes, at);
    const qsizetype end = at + length;
    // A block under 6 bytes cannot hold its own header. Rejecting it also makes every accepted
    // child advance pos in the loop below.
    if (length < 6 || end > limit)
        return std::nullopt;
    Block block;
    block.text = u16At(bytes, at + 4) == 1;
    qsizetype pos = at + 6;
    // The key ends at its zero unit or at the block's end, and pos is left on the zero.
    for (; pos + 2 <= end; pos += 2) {
        const quint16 unit = u16At(bytes, pos);
        if (unit == 0)
            break;
        block.key.append(QChar(unit));
    }
    // Steps over the zero and pads. With at = 0 and an 11-unit key, the zero sits at 28, so 30
    // rounds up to a value starting at 32.
    pos = align4(pos + 2);
    // Text values count 16-bit units: a text value length of 5 means 10 bytes.
    const qsizetype valueBytes = qsizetype(u16At(bytes, at + 2)) * (block.text ? 2 : 1);
    // Some linkers write wrong value lengths; the value ends with the block.
    block.value = bytes.mid(qMin(pos, end), qMax<qsizetype>(0, qMin(valueBytes, end - pos)));
    // Children start after the declared value size, even when the value was cut short. If that
    // lies past end, the block has no children.
    pos = align4(pos + valueBytes);
    while (pos + 6 <= end) {
        const qsizetype childLength = u16At(bytes, pos);
        auto child = parseBlock(bytes, pos, end, depth + 1);
        // The first damaged child ends the list; the children before it are kept.
        if (!child)
            break;
        block.children.append(std::move(*child));
        // Advances by the child's declared length, padded to 4 bytes.
        pos = align4(pos + childLength);
    }
    return block;
}

QString textOf(const QByteArray &utf16)
{
    QString text;
    // A trailing odd byte is ignored, and the text ends at the first zero unit.
    for (qsizetype at = 0; at + 2 <= utf16.size(); at += 2) {
        const quint16 unit = u16At(utf16, at);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

const Block *child(const Block &parent, const QString &key)
{
    // Keys match case-insensitively, and the first match wins.
    for (const Block &block : parent.children)
        if (block.key.compare(key, Qt::CaseInsensitive) == 0)
            return &block;
    return nullptr;
}

// The first translation entry as the key of its string table.
std::optional<QString> translationKey(const Block &root)
{
    const Block *vars = child(root, QStringLiteral("VarFileInfo"));
    const Block *translation = vars ? child(*vars, QStringLiteral("Translation")) : nullptr;
    if (!translation || translation->value.size() < 4)
        return std::nullopt;
    // Only the first 4 bytes, the first translation entry, are read; any later entries are
    // ignored.
    return stringTableKey(qFromLittleEndian<quint32>(translation->value.constData()));
}

} // namespace

QString stringTableKey(quint32 translation)
{
    const QString digits = hex8(translation);
    // Swaps the halves of the eight digits, so the language comes first: 0x04E40409 gives
    // 040904E4.
    return digits.right(4) + digits.left(4);
}

QString versionStringQuery(const QString &tableKey, const QString &name)
{
    // For example, 040904E4 and FileVersion give \StringFileInfo\040904E4\FileVersion.
    return QStringLiteral("\\StringFileInfo\\") + tableKey + u'\\' + name;
}

std::optional<VersionResource> parseVersionBlock(const QByteArray &bytes)
{
    const auto root = parseBlock(bytes, 0, bytes.size(), 0);
    if (!root)
        return std::nullopt;
    const auto key = translationKey(*root);
    if (!key)
        return std::nullopt;
    // A block whose string table does not match the key still yields the key, with no strings.
    VersionResource resource{*key, {}};
    const Block *stringInfo = child(*root, QStringLiteral("StringFileInfo"));
    const Block *table = stringInfo ? child(*stringInfo, *key) : nullptr;
    if (!table)
        return resource;
    for (const Block &entry : table->children) {
        // Each value is read as UTF-16 whatever its text flag says; empty values are left out.
        const QString value = textOf(entry.value);
        if (!value.isEmpty())
            resource.strings.insert(entry.key, value);
    }
    return resource;
}

QStringList versionLines(const QHash<QString, QString> &strings)
{
    QStringList lines;
    for (const VersionLabel &label : VersionLabels) {
        // Looked up by exact key, unlike child(); labels without a value are skipped.
        const QString value = strings.value(QString::fromLatin1(label.key));
        if (!value.isEmpty())
            lines.append(versionLine(QString::fromUtf8(label.label), value));
    }
    return lines;
}

std::optional<VersionResource> peVersionOfFile(const QString &path)
{
    QFile file(path);
    // peek does not consume bytes. Any file that is not a regular file, is too large, cannot be
    // opened or does not start with "MZ" yields nothing.
    if (!QFileInfo(path).isFile() || file.size() > MaxVersionFileBytes || !file.open(QIODevice::ReadOnly) ||
        file.peek(2) != "MZ")
        return std::nullopt;
    // Mapped, not read: only the headers and the resource pages are touched.
    const uchar *mapped = file.map(0, file.size());
    // fromRawData does not copy the bytes, so image is valid only while file keeps its mapping. If
    // mapping fails, the whole file is read instead.
    const QByteArray image =
        mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), file.size())
               : file.readAll();
    const auto block = launcher::firstPeResource(image, ResourceVersion);
    if (!block)
        return std::nullopt;
    // QByteArray(pointer, size) copies the block, so nothing parsed refers into the mapping, which
    // QFile releases when file is destroyed.
    return parseVersionBlock(QByteArray(block->constData(), block->size()));
}

} // namespace orvo::systools
