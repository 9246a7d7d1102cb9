/*
 * Describes, checks, plans and reassembles files sent as several mails. Each part carries a
 * one-line header of semicolon-separated key=value fields: formatPartHeader writes it,
 * parsePartHeader reads it, and isWellFormed checks that its numbers agree. planParts cuts a file
 * size into headers, and groupParts sorts the parts found in a mailbox into complete files and
 * leftover parts. PartJoiner writes parts, in order, to a target device, checks sequence and
 * offsets as it goes, and checks the SHA-256 at the end. PartReader presents one byte window of a
 * seekable source as a read-only device. The part size itself is never stored; partSizeOf derives
 * it.
 */
#include "netdisk/diskparts.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace orvo::netdisk {

namespace {

// A header this long is not one we wrote (ours stay under 200 bytes).
constexpr qsizetype MaxHeaderLength = 1024;
// 1 TiB has 13 decimal digits.
constexpr qsizetype MaxNumberDigits = 13;
// 32 hex digits, the 16 bytes newFileId draws.
constexpr qsizetype FileIdDigits = 32;
// 64 hex digits, a SHA-256 digest in hex.
constexpr qsizetype Sha256Digits = 64;

// Exact length, and only lower-case digits, so upper-case hex is rejected.
bool isLowerHex(QByteArrayView text, qsizetype digits)
{
    if (text.size() != digits)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A plain decimal number: digits only, no sign, no leading zero.
std::optional<qint64> parseNumber(QByteArrayView text)
{
    // "0" passes and "07" fails. The digit limit keeps the result well inside qint64.
    if (text.isEmpty() || text.size() > MaxNumberDigits || (text.size() > 1 && text.front() == '0'))
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "3/5" gives index 3 and count 5. Only the count's upper bound is checked here; isWellFormed
// checks the rest.
bool parsePartNumbers(QByteArrayView text, PartHeader &header)
{
    const qsizetype slash = text.indexOf('/');
    if (slash < 0)
        return false;
    const std::optional<qint64> index = parseNumber(text.first(slash));
    const std::optional<qint64> count = parseNumber(text.sliced(slash + 1));
    if (!index || !count || *count > MaxPartCount)
        return false;
    header.index = int(*index);
    header.count = int(*count);
    return true;
}

bool parseSize(QByteArrayView text, qint64 &size)
{
    const std::optional<qint64> number = parseNumber(text);
    if (!number || *number > MaxPayloadSize)
        return false;
    size = *number;
    return true;
}

// Printable ASCII plus tab, CR and LF. Bytes of 0x80 and above are negative as char and fail the
// test.
bool isHeaderText(QByteArrayView value)
{
    return std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 0x20 && c <= 0x7e) || c == '\t' || c == '\r' || c == '\n';
    });
}

// FieldNames must list the names in enum order, because fieldOf returns the matching position as
// the field.
enum Field { Id, Part, Size, Offset, Length, Sha256, FieldCount };
constexpr std::array<const char *, FieldCount> FieldNames = {"id",     "part",   "size",
                                                             "offset", "length", "sha256"};

int fieldOf(QByteArrayView key)
{
    for (int field = 0; field < FieldCount; ++field)
        if (key == QByteArrayView(FieldNames[field]))
            return field;
    return -1;
}

bool parseField(int field, QByteArrayView text, PartHeader &header)
{
    switch (field) {
    case Id:
        // The text is stored even when it is not valid; the false result then rejects the whole
        // header.
        header.fileId = text.toByteArray();
        return isLowerHex(text, FileIdDigits);
    case Part:
        return parsePartNumbers(text, header);
    case Size:
        return parseSize(text, header.totalSize);
    case Offset:
        return parseSize(text, header.offset);
    case Length:
        return parseSize(text, header.length);
    case Sha256:
        header.sha256 = text.toByteArray();
        return isLowerHex(text, Sha256Digits);
    }
    return false;
}

// Ceiling division, which needs partSize > 0: 10 bytes in parts of 3 need 4 parts.
qint64 partsNeeded(qint64 totalSize, qint64 partSize)
{
    return (totalSize + partSize - 1) / partSize;
}

} // namespace

// Gives, for example, "id=…; part=2/3; size=10; offset=4; length=4; sha256=…", in the same key
// order the reader accepts in any order.
QByteArray formatPartHeader(const PartHeader &header)
{
    return "id=" + header.fileId + "; part=" + QByteArray::number(header.index) + '/' +
           QByteArray::number(header.count) + "; size=" + QByteArray::number(header.totalSize) +
           "; offset=" + QByteArray::number(header.offset) + "; length=" + QByteArray::number(header.length) +
           "; sha256=" + header.sha256;
}

// Items are split at ";" and trimmed, and empty items are skipped, so a trailing ";" is harmless.
// Unknown keys are ignored. A missing "=" or an empty key, a repeated known key, a bad value, or
// any of the six keys left out rejects the header.
std::optional<PartHeader> parsePartHeader(QByteArrayView value)
{
    if (value.size() > MaxHeaderLength || !isHeaderText(value))
        return std::nullopt;
    PartHeader header;
    std::array<bool, FieldCount> seen{};
    while (!value.isEmpty()) {
        const qsizetype end = value.indexOf(';');
        const QByteArrayView item = (end < 0 ? value : value.first(end)).trimmed();
        value = end < 0 ? QByteArrayView() : value.sliced(end + 1);
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        if (equals <= 0)
            return std::nullopt;
        const int field = fieldOf(item.first(equals).trimmed());
        if (field < 0)
            continue; // a later version's addition
        if (seen[field] || !parseField(field, item.sliced(equals + 1).trimmed(), header))
            return std::nullopt;
        seen[field] = true;
    }
    if (!std::all_of(seen.begin(), seen.end(), [](bool s) { return s; }) || !isWellFormed(header))
        return std::nullopt;
    return header;
}

// A non-last part's length is the part size. The last part sits at (count-1)*partSize, so its
// offset gives the size back: a 10-byte file in 4-byte parts has count 3, and its last part at
// offset 8 gives 8/2=4.
qint64 partSizeOf(const PartHeader &header)
{
    if (header.count < MinPartCount)
        return 0;
    if (header.index < header.count)
        return header.length;
    return header.offset / (header.count - 1);
}

bool isWellFormed(const PartHeader &header)
{
    if (!isLowerHex(header.fileId, FileIdDigits) || !isLowerHex(header.sha256, Sha256Digits))
        return false;
    if (header.count < MinPartCount || header.count > MaxPartCount || header.index < 1 ||
        header.index > header.count)
        return false;
    // Written as length > totalSize - offset so the check cannot overflow the way offset+length
    // could.
    if (header.totalSize < 0 || header.totalSize > MaxPayloadSize || header.offset < 0 ||
        header.length <= 0 || header.offset > header.totalSize ||
        header.length > header.totalSize - header.offset)
        return false;
    const qint64 partSize = partSizeOf(header);
    // With 10 bytes in 4-byte parts, part 2 must start at (2-1)*4=4, and ceil(10/4) must equal the
    // count, 3. The last part at offset 8 has 8%2=0 and length 2≤4, and it ends at 10.
    if (header.index < header.count)
        return header.offset == (header.index - 1) * partSize &&
               partsNeeded(header.totalSize, partSize) == header.count;
    return header.offset % (header.count - 1) == 0 && partSize > 0 && header.length <= partSize &&
           header.offset + header.length == header.totalSize;
}

QList<PartHeader> planParts(qint64 totalSize, qint64 partSize, const QByteArray &fileId,
                            const QByteArray &sha256)
{
    // A file that fits in one part gets no plan at all, meaning it is sent in a single mail.
    partSize = std::max(partSize, MinPartSize);
    if (totalSize <= partSize || totalSize > MaxPayloadSize)
        return {};
    // partsNeeded(totalSize, MaxPartCount) is the smallest part size that keeps the count within
    // MaxPartCount, so the part size is raised to at least that.
    partSize = std::max(partSize, partsNeeded(totalSize, MaxPartCount));
    const int count = int(partsNeeded(totalSize, partSize));
    QList<PartHeader> parts;
    parts.reserve(count);
    for (int index = 1; index <= count; ++index) {
        const qint64 offset = (index - 1) * partSize;
        parts.append(
            {fileId, index, count, totalSize, offset, std::min(partSize, totalSize - offset), sha256});
    }
    return parts;
}

// 128 bits from the system generator, given as 32 lower-case hex digits, which is exactly what
// isLowerHex accepts for an id.
QByteArray newFileId()
{
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words)).toHex();
}

namespace {

// What the parts of one file share.
struct GroupKey {
    // Parts join only when every field matches, so the same id under another directory or file
    // name forms a separate group.
    QByteArray fileId;
    int count;
    qint64 totalSize;
    qint64 partSize;
    QByteArray sha256;
    QString directory;
    QString fileName;
    bool operator==(const GroupKey &) const = default;
};

size_t qHash(const GroupKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.fileId, key.count, key.totalSize, key.partSize, key.sha256, key.directory,
                      key.fileName);
}

GroupKey keyOf(const FoundPart &part)
{
    const PartHeader &h = *part.header;
    return {h.fileId, h.count, h.totalSize, partSizeOf(h), h.sha256, part.directory, part.fileName};
}

// The positions in found of each group's parts, groups in the order of their first part.
QList<QList<qsizetype>> groupsOf(const QList<FoundPart> &found, QList<qsizetype> &unreadable)
{
    QHash<GroupKey, qsizetype> groupOfKey;
    QList<QList<qsizetype>> groups;
    for (qsizetype i = 0; i < found.size(); ++i) {
        // A missing or malformed header sends the part's position to the unreadable list, and the
        // part joins no group.
        if (!found[i].header || !isWellFormed(*found[i].header)) {
            unreadable.append(i);
            continue;
        }
        const GroupKey key = keyOf(found[i]);
        auto slot = groupOfKey.constFind(key);
        if (slot == groupOfKey.cend()) {
            slot = groupOfKey.insert(key, groups.size());
            groups.emplaceBack();
        }
        groups[*slot].append(i);
    }
    return groups;
}

} // namespace

PartGrouping groupParts(const QList<FoundPart> &found)
{
    QList<qsizetype> orphaned;
    PartGrouping grouping;
    for (QList<qsizetype> &members : groupsOf(found, orphaned)) {
        // Members are in the order found, so after a stable sort the first
        // copy of each part leads its duplicates.
        std::stable_sort(members.begin(), members.end(), [&](qsizetype a, qsizetype b) {
            // Sorting by index only. In a complete group, every index from 1 to count is present,
            // because isWellFormed keeps indexes in that range.
            return found[a].header->index < found[b].header->index;
        });
        QList<qsizetype> kept;
        QList<qsizetype> copies;
        for (qsizetype member : members) {
            // After sorting, a copy comes right after the part it repeats, so comparing with the
            // last kept part is enough to find it.
            const bool repeat =
                !kept.isEmpty() && found[kept.last()].header->index == found[member].header->index;
            (repeat ? copies : kept).append(member);
        }
        const FoundPart &first = found[members.first()];
        // Fewer distinct indexes than the count means a part is missing, and the whole group,
        // copies included, is orphaned. Indexes 1,2,2,3 of 3 give one file plus one orphaned copy
        // of 2.
        if (kept.size() != first.header->count) {
            orphaned.append(members);
            continue;
        }
        orphaned.append(copies);
        PartedFile file{first.directory,      first.fileName,          first.header->fileId,
                        first.header->sha256, first.header->totalSize, {}};
        for (qsizetype member : kept)
            file.parts.append(found[member].reference);
        grouping.files.append(file);
    }
    // Sorting the positions returns the orphans in the order they were found, whatever group they
    // came from.
    std::sort(orphaned.begin(), orphaned.end());
    for (qsizetype position : orphaned)
        grouping.orphanedParts.append(found[position].reference);
    return grouping;
}

// The first failure is kept, and every later call returns it unchanged.
Status PartJoiner::fail(JoinOutcome outcome, QString message)
{
    m_error = failure(outcome, std::move(message));
    return *m_error;
}

Status PartJoiner::partLost(JoinOutcome outcome, int index, int count)
{
    return fail(outcome, QStringLiteral("分卷 %1/%2 缺失或已损坏, 未保存文件").arg(index).arg(count));
}

bool PartJoiner::sameFile(const PartHeader &header) const
{
    // The part size is compared through partSizeOf, so a last part must imply the same size as the
    // first part does.
    return header.fileId == m_first->fileId && header.count == m_first->count &&
           header.totalSize == m_first->totalSize && header.sha256 == m_first->sha256 &&
           partSizeOf(header) == partSizeOf(*m_first);
}

// Ends any open part first. The next part must be well formed, belong to the first part's file,
// carry index m_partsDone+1, and start where the bytes written so far end.
Status PartJoiner::beginPart(const PartHeader &header)
{
    if (m_error)
        return *m_error;
    if (m_current)
        ORVO_TRY_STATUS(endPart());
    const int expected = m_partsDone + 1;
    if (!isWellFormed(header) || (m_first && !sameFile(header)))
        return partLost(JoinOutcome::DamagedPart, expected, m_first ? m_first->count : header.count);
    if (header.index != expected)
        return partLost(JoinOutcome::MissingPart, expected, header.count);
    if (header.offset != m_written)
        return partLost(JoinOutcome::DamagedPart, expected, header.count);
    if (!m_first)
        m_first = header;
    m_current = header;
    m_partWritten = 0;
    return success();
}

Status PartJoiner::append(QByteArrayView chunk)
{
    if (m_error)
        return *m_error;
    if (!m_current)
        return partLost(JoinOutcome::MissingPart, m_partsDone + 1, m_first ? m_first->count : 0);
    // A chunk may not run past the part's declared length.
    if (chunk.size() > m_current->length - m_partWritten)
        return partLost(JoinOutcome::DamagedPart, m_current->index, m_current->count);
    if (m_target.write(chunk.data(), chunk.size()) != chunk.size())
        return fail(JoinOutcome::WriteFailed, QStringLiteral("无法写入文件: %1").arg(m_target.errorString()));
    // The hash covers every byte in the order it was written, which finish checks against the
    // first header's digest.
    m_hash.addData(chunk);
    m_partWritten += chunk.size();
    m_written += chunk.size();
    return success();
}

Status PartJoiner::endPart()
{
    if (m_error)
        return *m_error;
    if (!m_current)
        return partLost(JoinOutcome::MissingPart, m_partsDone + 1, m_first ? m_first->count : 0);
    // A part must end with exactly its declared length written.
    if (m_partWritten != m_current->length)
        return partLost(JoinOutcome::DamagedPart, m_current->index, m_current->count);
    m_current.reset();
    ++m_partsDone;
    return success();
}

Status PartJoiner::finish()
{
    if (m_error)
        return *m_error;
    if (m_current)
        ORVO_TRY_STATUS(endPart());
    if (!m_first)
        return fail(JoinOutcome::MissingPart, QStringLiteral("没有收到任何分卷, 未保存文件"));
    // All count parts and exactly totalSize bytes must have arrived. The finish reports the first
    // part that never came.
    if (m_partsDone != m_first->count || m_written != m_first->totalSize)
        return partLost(JoinOutcome::MissingPart, m_partsDone + 1, m_first->count);
    // toHex yields lower-case digits, matching the lower-case form isWellFormed requires of
    // sha256.
    if (m_hash.result().toHex() != m_first->sha256)
        return fail(JoinOutcome::ChecksumMismatch,
                    QStringLiteral("合并后的文件与校验和不符, 已损坏, 未保存文件"));
    return success();
}

// A negative offset or length is treated as 0.
PartReader::PartReader(QIODevice &source, qint64 offset, qint64 length)
    : m_source(source), m_offset(std::max<qint64>(offset, 0)), m_length(std::max<qint64>(length, 0))
{
}

bool PartReader::open(OpenMode mode)
{
    // Only ReadOnly, optionally with Unbuffered, is accepted.
    if ((mode & ~(ReadOnly | Unbuffered)) != 0 || !(mode & ReadOnly)) {
        setErrorString(QStringLiteral("分卷只能读取"));
        return false;
    }
    // The source must be readable and seekable, and it must still hold the whole window: size -
    // offset ≥ length.
    if (!m_source.isReadable() || m_source.isSequential() || m_source.size() - m_offset < m_length) {
        setErrorString(QStringLiteral("文件已改变或无法读取"));
        return false;
    }
    m_position = 0;
    // Unbuffered: every read goes to the source at the position asked.
    return QIODevice::open(ReadOnly | Unbuffered);
}

bool PartReader::seek(qint64 position)
{
    // The position is kept within 0..length, and the base class is told first, so both agree on
    // where reading resumes.
    if (position < 0 || position > m_length || !QIODevice::seek(position))
        return false;
    m_position = position;
    return true;
}

qint64 PartReader::readData(char *data, qint64 maxSize)
{
    const qint64 wanted = std::min(maxSize, m_length - m_position);
    if (wanted <= 0)
        return 0;
    // Seeks the source before every read, so other reads of the same source between calls cannot
    // shift the window.
    if (!m_source.seek(m_offset + m_position))
        return -1;
    const qint64 read = m_source.read(data, wanted);
    // The source ending inside the window is an error, never a short part.
    if (read <= 0)
        return -1;
    // At the window's end, wanted becomes 0 and readData reports 0, the end of the part.
    m_position += read;
    return read;
}

} // namespace orvo::netdisk
