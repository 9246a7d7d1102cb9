#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QIODevice>
#include <QList>
#include <QString>

#include <optional>

namespace orvo::netdisk {

// A file larger than the account's part size is sent as numbered part mails,
// each carrying this header; a file that fits one mail carries none.
inline constexpr char PartHeaderName[] = "X-Orvo-Part";

inline constexpr int MinPartCount = 2;
inline constexpr int MaxPartCount = 100000;
inline constexpr qint64 MaxPayloadSize = qint64(1) << 40; // 1 TiB
inline constexpr qint64 MinPartSize = qint64(1) << 20;    // 1 MiB
inline constexpr qint64 DefaultPartSize = qint64(20) << 20;

// One part of a parted file. Every part but the last is exactly one part
// size long and the last is not longer, so a header checks on its own: its
// offset is (index - 1) part sizes and its length follows from the whole
// size. The value written is ASCII:
//   id=<32 hex>; part=<index>/<count>; size=<whole size>; offset=<offset>;
//   length=<length>; sha256=<64 hex of the whole payload>
struct PartHeader {
    QByteArray fileId; // 32 lowercase hex digits, the same in every part
    int index = 0;     // 1..count
    int count = 0;
    qint64 totalSize = 0;
    qint64 offset = 0;
    qint64 length = 0;
    QByteArray sha256; // 64 lowercase hex digits
    bool operator==(const PartHeader &) const = default;
};

QByteArray formatPartHeader(const PartHeader &header);
// The header of a mail (which anyone can send): nullopt unless every field is
// present once, within bounds, and the part sits where a plan would put it.
std::optional<PartHeader> parsePartHeader(QByteArrayView value);
// Whether the header's fields agree with each other and with the bounds.
bool isWellFormed(const PartHeader &header);
// The part size the header was planned with.
qint64 partSizeOf(const PartHeader &header);

// The parts of a payload of totalSize bytes. Empty when it fits one mail
// (totalSize <= partSize) and when it is beyond MaxPayloadSize, which the
// sender refuses first. A part size below MinPartSize is raised to it, and
// one that would need more than MaxPartCount parts is raised until it does not.
QList<PartHeader> planParts(qint64 totalSize, qint64 partSize, const QByteArray &fileId,
                            const QByteArray &sha256);
// A new random file id: 32 lowercase hex digits.
QByteArray newFileId();

// A part mail found in the mailbox listing. reference is the caller's own
// (an index into its listing) and is handed back untouched.
struct FoundPart {
    std::optional<PartHeader> header; // nullopt: the mail's part header could not be read
    QString directory;
    QString fileName;
    int reference = 0;
};

// A file all of whose parts are present, listed as one file.
struct PartedFile {
    QString directory;
    QString fileName;
    QByteArray fileId;
    QByteArray sha256;
    qint64 totalSize = 0;
    QList<int> parts; // the references of parts 1..count, in order
};

struct PartGrouping {
    QList<PartedFile> files;  // in the order of each file's first mail found
    QList<int> orphanedParts; // references, in the order found
};

// Groups part mails into files: a file is complete when parts 1..count of
// one id all agree on count, size, checksum, part size, directory and name.
// A part sent twice (a retried upload) is kept once and its copy is orphaned;
// parts of incomplete groups and unreadable headers are orphaned.
PartGrouping groupParts(const QList<FoundPart> &found);

// The codes of the joiner's errors; the first (0) is success.
enum class JoinOutcome { Joined, MissingPart, DamagedPart, ChecksumMismatch, WriteFailed };

// Writes the parts of one file into a device in order, as their bytes
// arrive, checking each against its header and the whole against its size
// and checksum. After the first error every call returns that error.
class PartJoiner {
public:
    explicit PartJoiner(QIODevice &target) : m_target(target) {}

    // Starts the next part: it must be the part expected next, with the
    // header of the file's other parts.
    Status beginPart(const PartHeader &header);
    Status append(QByteArrayView chunk);
    // Ends the current part, which must then be complete.
    Status endPart();
    // Confirms that every part arrived and that the whole matches its checksum.
    Status finish();

    qint64 written() const { return m_written; }

private:
    Status fail(JoinOutcome outcome, QString message);
    Status partLost(JoinOutcome outcome, int index, int count);
    bool sameFile(const PartHeader &header) const;

    QIODevice &m_target;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    std::optional<PartHeader> m_first;
    std::optional<PartHeader> m_current;
    int m_partsDone = 0;
    qint64 m_written = 0;
    qint64 m_partWritten = 0;
    std::optional<Error> m_error;
};

// The bytes [offset, offset + length) of a seekable device as a read-only
// device of their own, read piece by piece, so that a part can be attached
// without a copy. The source must stay open while this is read; it is
// sought before every read, so other readers may share it.
class PartReader : public QIODevice {
public:
    PartReader(QIODevice &source, qint64 offset, qint64 length);
    PartReader(QIODevice &source, const PartHeader &part) : PartReader(source, part.offset, part.length) {}

    // Opens read-only; refuses a sequential or closed source and a window
    // beyond its end.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_length; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &m_source;
    qint64 m_offset;
    qint64 m_length;
    qint64 m_position = 0;
};

} // namespace orvo::netdisk
