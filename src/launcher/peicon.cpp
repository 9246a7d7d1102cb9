// Reads icons from PE/COFF images after the published layout: DOS header with
// the offset of the PE signature at 0x3C, COFF file header, optional header
// (PE32 or PE32+) with the data directories, section table, and the resource
// directory tree type / name / language. Every read is bounds-checked; the
// tree is walked to its fixed three levels only, so no file can make it loop.

#include "launcher/peicon.h"

#include "core/atomicfile.h"
#include "launcher/littleendian.h"
#include <QFile>
#include <QFileInfo>

#include <QtEndian>

#include <optional>
#include <vector>

namespace orvo::launcher {

namespace {

constexpr quint32 ResourceIcon = 3;
constexpr quint32 ResourceGroupIcon = 14;
constexpr quint32 SubdirectoryFlag = 0x80000000u;

class ImageReader {
public:
    explicit ImageReader(const QByteArray &bytes) : m_bytes(bytes) {}

    std::optional<quint16> u16(qint64 at) const
    {
        if (at < 0 || at + 2 > m_bytes.size())
            return std::nullopt;
        return qFromLittleEndian<quint16>(m_bytes.constData() + at);
    }
    std::optional<quint32> u32(qint64 at) const
    {
        if (at < 0 || at + 4 > m_bytes.size())
            return std::nullopt;
        return qFromLittleEndian<quint32>(m_bytes.constData() + at);
    }
    std::optional<QByteArray> slice(qint64 at, qint64 size) const
    {
        if (at < 0 || size < 0 || at + size > m_bytes.size())
            return std::nullopt;
        return m_bytes.mid(at, size);
    }

private:
    const QByteArray &m_bytes;
};

struct Section {
    quint32 virtualAddress;
    quint32 virtualSize;
    quint32 rawSize;
    quint32 rawOffset;
};

struct DataEntry {
    quint32 rva;
    quint32 size;
};

class PeResources {
public:
    explicit PeResources(const QByteArray &bytes) : m_in(bytes) {}

    std::optional<QString> open()
    {
        if (!m_in.u16(0) || *m_in.u16(0) != 0x5A4D) // "MZ"
            return QStringLiteral("不是 Windows 程序文件");
        const auto peOffset = m_in.u32(0x3C);
        if (!peOffset || m_in.u32(*peOffset) != 0x00004550u) // "PE\0\0"
            return QStringLiteral("不是 Windows 程序文件");
        const qint64 coff = qint64(*peOffset) + 4;
        const auto sectionCount = m_in.u16(coff + 2);
        const auto optionalSize = m_in.u16(coff + 16);
        const auto magic = m_in.u16(coff + 20);
        if (!sectionCount || !optionalSize || !magic)
            return QStringLiteral("文件不完整");
        const qint64 optional = coff + 20;
        const bool pe32Plus = *magic == 0x20B;
        if (*magic != 0x10B && !pe32Plus)
            return QStringLiteral("未知的可选头");
        const qint64 directoryCountAt = optional + (pe32Plus ? 108 : 92);
        const qint64 resourceDirectoryAt = optional + (pe32Plus ? 112 : 96) + 2 * 8;
        const auto directoryCount = m_in.u32(directoryCountAt);
        if (!directoryCount || *directoryCount < 3 || resourceDirectoryAt + 8 > optional + *optionalSize)
            return QStringLiteral("没有资源");
        const auto resourceRva = m_in.u32(resourceDirectoryAt);
        if (!resourceRva || *resourceRva == 0)
            return QStringLiteral("没有资源");
        if (!readSections(optional + *optionalSize, *sectionCount))
            return QStringLiteral("文件不完整");
        const auto base = fileOffset(*resourceRva);
        if (!base)
            return QStringLiteral("资源不在文件中");
        m_resourceBase = *base;
        return std::nullopt;
    }

    // The data of the first entry at every level below the type, or of the
    // entry with the given number at the name level.
    std::optional<DataEntry> find(quint32 type, std::optional<quint32> number) const
    {
        const auto typeDir = subdirectory(m_resourceBase, type);
        if (!typeDir)
            return std::nullopt;
        const auto nameEntry = number ? entryWithId(*typeDir, *number) : firstEntry(*typeDir);
        if (!nameEntry)
            return std::nullopt;
        quint32 target = *nameEntry;
        if (target & SubdirectoryFlag) { // the language level
            const auto language = firstEntry(m_resourceBase + (target & ~SubdirectoryFlag));
            if (!language || (*language & SubdirectoryFlag))
                return std::nullopt;
            target = *language;
        }
        const auto rva = m_in.u32(m_resourceBase + target);
        const auto size = m_in.u32(m_resourceBase + target + 4);
        if (!rva || !size)
            return std::nullopt;
        return DataEntry{*rva, *size};
    }

    std::optional<QByteArray> read(const DataEntry &entry) const
    {
        const auto offset = fileOffset(entry.rva);
        if (!offset)
            return std::nullopt;
        return m_in.slice(*offset, entry.size);
    }

private:
    bool readSections(qint64 at, int count)
    {
        for (int i = 0; i < count; ++i, at += 40) {
            const auto vsize = m_in.u32(at + 8), va = m_in.u32(at + 12), raw = m_in.u32(at + 16),
                       ptr = m_in.u32(at + 20);
            if (!vsize || !va || !raw || !ptr)
                return false;
            m_sections.push_back({*va, *vsize, *raw, *ptr});
        }
        return true;
    }

    std::optional<qint64> fileOffset(quint32 rva) const
    {
        for (const Section &s : m_sections) {
            const quint64 extent = qMax(s.virtualSize, s.rawSize);
            if (rva >= s.virtualAddress && rva < quint64(s.virtualAddress) + extent) {
                const quint32 within = rva - s.virtualAddress;
                if (within >= s.rawSize) // zero-filled in memory, absent from the file
                    return std::nullopt;
                return qint64(s.rawOffset) + within;
            }
        }
        return std::nullopt;
    }

    // Entries of a directory: named ones first, then numbered ones; each is a
    // name-or-number word and a target word.
    int entryCount(qint64 dir) const
    {
        const auto named = m_in.u16(dir + 12), numbered = m_in.u16(dir + 14);
        return named && numbered ? *named + *numbered : 0;
    }

    std::optional<quint32> firstEntry(qint64 dir) const
    {
        if (entryCount(dir) == 0)
            return std::nullopt;
        return m_in.u32(dir + 16 + 4);
    }

    std::optional<quint32> entryWithId(qint64 dir, quint32 id) const
    {
        const int count = entryCount(dir);
        for (int i = 0; i < count; ++i) {
            const auto name = m_in.u32(dir + 16 + qint64(i) * 8);
            if (!name)
                return std::nullopt;
            if (*name == id)
                return m_in.u32(dir + 16 + qint64(i) * 8 + 4);
        }
        return std::nullopt;
    }

    std::optional<qint64> subdirectory(qint64 dir, quint32 id) const
    {
        const auto target = entryWithId(dir, id);
        if (!target || !(*target & SubdirectoryFlag))
            return std::nullopt;
        return m_resourceBase + (*target & ~SubdirectoryFlag);
    }

    ImageReader m_in;
    std::vector<Section> m_sections;
    qint64 m_resourceBase = 0;
};

struct IconImage {
    QByteArray header; // width, height, colour count, reserved, planes, bit count
    QByteArray data;
};

using le::put16;
using le::put32;

// ICONDIR, one 16-byte ICONDIRENTRY per picture, then the pictures.
QByteArray icoFile(const std::vector<IconImage> &images)
{
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, quint16(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const IconImage &image : images) {
        out.append(image.header);
        put32(out, quint32(image.data.size()));
        put32(out, offset);
        offset += quint32(image.data.size());
    }
    for (const IconImage &image : images)
        out.append(image.data);
    return out;
}

} // namespace

Result<QByteArray> firstPeIconAsIco(const QByteArray &bytes)
{
    PeResources resources(bytes);
    if (const auto problem = resources.open())
        return failure(*problem);
    const auto groupEntry = resources.find(ResourceGroupIcon, std::nullopt);
    const auto group = groupEntry ? resources.read(*groupEntry) : std::nullopt;
    if (!group)
        return failure(QStringLiteral("没有图标"));
    // GRPICONDIR: reserved, type, count; then 14-byte entries whose last word
    // is the number of the RT_ICON resource holding the picture.
    const ImageReader in(*group);
    const int count = qMin(int(in.u16(4).value_or(0)), MaxIconImagesPerGroup);
    std::vector<IconImage> images;
    qint64 icoBytes = 6;
    for (int i = 0; i < count; ++i) {
        const qint64 entry = 6 + qint64(i) * 14;
        const auto header = in.slice(entry, 8);
        const auto id = in.u16(entry + 12);
        if (!header || !id)
            break;
        // The size is checked before the picture is copied out of the file.
        const auto iconEntry = resources.find(ResourceIcon, *id);
        if (!iconEntry || icoBytes + 16 + qint64(iconEntry->size) > MaxIconFileBytes)
            continue;
        if (const auto data = resources.read(*iconEntry)) {
            images.push_back({*header, *data});
            icoBytes += 16 + data->size();
        }
    }
    if (images.empty())
        return failure(QStringLiteral("没有图标"));
    return icoFile(images);
}

Result<QByteArray> firstPeResource(const QByteArray &bytes, quint32 type)
{
    PeResources resources(bytes);
    if (const auto problem = resources.open())
        return failure(*problem);
    const auto entry = resources.find(type, std::nullopt);
    const auto data = entry ? resources.read(*entry) : std::nullopt;
    if (!data)
        return failure(QStringLiteral("没有该资源"));
    return *data;
}

Result<QByteArray> FirstPeIconFromFile(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("无法读取文件: ") + path);
    // Mapped, not read: executables can be large and only a few pages matter.
    if (uchar *mapped = file.map(0, file.size())) {
        // The result is built afresh, so it owns its bytes after the unmapping.
        return firstPeIconAsIco(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), file.size()));
    }
    // A file that cannot be mapped is read, within the common bound.
    ORVO_TRY(bytes, readWholeFile(path));
    return firstPeIconAsIco(*bytes);
}

} // namespace orvo::launcher
