/*
 * Tests splitting a large payload into parts sent as separate mails, and putting them back
 * together. planParts computes the part headers, formatPartHeader and parsePartHeader write and
 * strictly read them, groupParts assembles the parts found in a mailbox into complete files,
 * PartJoiner writes a file's parts to a device while checking them, and PartReader exposes one
 * part's byte window of a shared source device. A header ties a part to its file by id, index and
 * count, total size, offset, length and the SHA-256 of the whole payload. The tests check that
 * every field must agree with what planParts would produce, and that each stage refuses
 * inconsistencies instead of repairing them.
 */
#include "netdisk/diskparts.h"
#include "support/testenv.h"

#include <QBuffer>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <functional>

using namespace orvo::netdisk;

namespace {

constexpr qint64 MiB = qint64(1) << 20;
// 32 lowercase hex characters, the id form the parser accepts. Cases below refuse an id one
// character short and one with uppercase letters.
const QByteArray FileId = "0123456789abcdef0123456789abcdef";
// 64 lowercase hex characters, the length of a SHA-256 hex digest. Only the joiner tests compare a
// checksum with real data, and they use sha256Of instead.
const QByteArray Sha = QByteArray(32, '\xab').toHex();

// toHex yields lowercase hex, the form the headers carry.
QByteArray sha256Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A header value with <id> and <sha> standing for valid digits.
QByteArray headerValue(const char *text)
{
    return QByteArray(text).replace("<id>", FileId).replace("<sha>", Sha);
}

// FoundPart is built in aggregate order: header, directory, file name, then the mail reference
// that groupParts reports back.
FoundPart found(const PartHeader &header, int reference, const char *name = "a.bin",
                const char *directory = "文档")
{
    return {header, QString::fromUtf8(directory), QString::fromUtf8(name), reference};
}

} // namespace

TEST(PartHeader, WritesTheDocumentedFieldsAndReadsThemBack)
{
    // 5 MiB in 2 MiB parts gives three parts. The last holds the 1 MiB remainder at offset 4 MiB,
    // which is 4194304 in the expected text.
    const PartHeader last = planParts(5 * MiB, 2 * MiB, FileId, Sha).last();
    EXPECT_EQ(formatPartHeader(last), headerValue("id=<id>; part=3/3; size=5242880; offset=4194304; "
                                                  "length=1048576; sha256=<sha>"));
    // Writing and reading back must reproduce every field of the header, so the two functions
    // agree on the format.
    EXPECT_EQ(parsePartHeader(formatPartHeader(last)), last);

    // Folded by a mail server, a later version's key, a trailing separator.
    const auto folded = parsePartHeader(headerValue("id=<id>;\r\n\tpart=2/3 ;size=5 ; offset=2; length=2;"
                                                    " x-later=1/2=3; sha256=<sha>;"));
    // Folding whitespace, spaces around separators, an unknown key whose value contains "/" and
    // "=", and a trailing ";" are all accepted.
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->index, 2);
    EXPECT_EQ(folded->offset, 2);
    // For part 2 of 3 at offset 2, the common part size is 2, matching its own length.
    EXPECT_EQ(partSizeOf(*folded), 2);
}

TEST(PartHeader, RefusesMalformedAndInconsistentValues)
{
    // Each value breaks exactly one rule. These include a short, uppercase or non-hex id or
    // checksum; an index outside 1..count; a single-part plan; a count without a slash; signs,
    // leading zeros or spaces inside numbers; a count or size over the limits; an overflowing
    // size; an offset or length that does not fit the plan; a trailing token with no "=", an empty
    // key, and non-ASCII bytes in a value.
    const char *refused[] = {
        "",
        "id=<id>; part=2/3; size=5; offset=2; length=2",                       // no checksum
        "id=<id>; part=2/3; size=5; size=5; offset=2; length=2; sha256=<sha>", // duplicated key
        "id=0123456789abcdef0123456789abcde; part=2/3; size=5; offset=2; length=2; sha256=<sha>",
        "id=0123456789ABCDEF0123456789abcdef; part=2/3; size=5; offset=2; length=2; sha256=<sha>",
        "id=<id>; part=2/3; size=5; offset=2; length=2; sha256=<id>0123456789abcdef0123456789abcdeg",
        "id=<id>; part=2/3; size=5; offset=2; length=2; sha256=<sha>0",
        "id=<id>; part=0/3; size=5; offset=0; length=2; sha256=<sha>",
        "id=<id>; part=4/3; size=5; offset=6; length=2; sha256=<sha>",
        "id=<id>; part=1/1; size=5; offset=0; length=5; sha256=<sha>",
        "id=<id>; part=3; size=5; offset=4; length=1; sha256=<sha>",
        "id=<id>; part=-1/3; size=5; offset=2; length=2; sha256=<sha>",
        "id=<id>; part=02/3; size=5; offset=2; length=2; sha256=<sha>",
        "id=<id>; part=2 /3; size=5; offset=2; length=2; sha256=<sha>",
        "id=<id>; part=2/100001; size=200002; offset=2; length=2; sha256=<sha>",
        "id=<id>; part=2/2; size=1099511627778; offset=1099511627777; length=1; sha256=<sha>", // > 1 TiB
        "id=<id>; part=2/3; size=99999999999999999999; offset=2; length=2; sha256=<sha>",
        "id=<id>; part=2/3; size=5; offset=3; length=2; sha256=<sha>",  // not where part 2 starts
        "id=<id>; part=2/3; size=5; offset=2; length=0; sha256=<sha>",  // empty part
        "id=<id>; part=1/3; size=10; offset=0; length=5; sha256=<sha>", // 10 bytes make 2 parts of 5
        "id=<id>; part=3/3; size=7; offset=4; length=3; sha256=<sha>",  // last part longer than the others
        "id=<id>; part=3/3; size=6; offset=4; length=3; sha256=<sha>",  // beyond the size
        "id=<id>; part=2/3; size=5; offset=2; length=2; sha256=<sha>; junk",
        "id=<id>; part=2/3; size=5; offset=2; length=2; =1; sha256=<sha>",
        "id=<id>; part=2/3; size=5; offset=2; length=2; sha256=<sha>; name=\xe6\x96\x87",
    };
    // Streaming the value names the case that was wrongly accepted.
    for (const char *value : refused)
        EXPECT_FALSE(parsePartHeader(headerValue(value))) << value;

    // The pad key alone would be ignored as unknown. Refusing it once 1000 bytes follow shows the
    // header has an overall length limit.
    const QByteArray padded =
        headerValue("id=<id>; part=2/3; size=5; offset=2; length=2; sha256=<sha>; pad=") +
        QByteArray(1000, 'x');
    EXPECT_FALSE(parsePartHeader(padded));
}

TEST(PartPlan, SplitsOnlyWhatExceedsThePartSize)
{
    // A count of 0 means planParts returns no parts, either because the payload fits in one mail
    // or because it exceeds MaxPayloadSize.
    const struct {
        qint64 total, partSize;
        int count;
        qint64 lastLength;
    } plans[] = {
        {4 * MiB, 2 * MiB, 2, 2 * MiB},        // exact multiple
        {4 * MiB + 1, 2 * MiB, 3, 1},          // one byte over
        {2 * MiB, 2 * MiB, 0, 0},              // fits one mail
        {3 * MiB, 1000, 3, MiB},               // below the minimum: 1 MiB parts
        {MiB, 1, 0, 0},                        // fits one mail of the minimum size
        {MaxPayloadSize + 1, 2 * MiB, 0, 0},   // refused
        {MaxPayloadSize, MiB, MaxPartCount, 0} // raised to stay within the count
    };
    for (const auto &p : plans) {
        const QList<PartHeader> parts = planParts(p.total, p.partSize, FileId, Sha);
        ASSERT_EQ(parts.size(), p.count) << p.total << " " << p.partSize;
        qint64 next = 0;
        for (const PartHeader &part : parts) {
            ASSERT_TRUE(isWellFormed(part));
            // Parts must be contiguous from offset 0, each starting where the previous one ended.
            ASSERT_EQ(part.offset, next);
            next += part.length;
        }
        // An empty plan has no sum to compare with the total.
        if (p.count == 0)
            continue;
        EXPECT_EQ(next, p.total);
        // A lastLength of 0 leaves the last part unchecked. In the MaxPartCount case the raised
        // part size decides that length.
        if (p.lastLength > 0) {
            EXPECT_EQ(parts.last().length, p.lastLength);
        }
    }

    // A fresh id must be usable as a header's id field, and two calls must give different ids.
    const QByteArray id = newFileId();
    EXPECT_TRUE(parsePartHeader("id=" + id + "; part=1/2; size=2; offset=0; length=1; sha256=" + Sha))
        << id.data();
    EXPECT_NE(newFileId(), id);
}

TEST(PartGrouping, ListsCompleteFilesWithTheirPartsInOrder)
{
    const QList<PartHeader> a = planParts(3 * MiB, MiB, FileId, Sha);
    const QList<PartHeader> b = planParts(5 * MiB, 2 * MiB, newFileId(), Sha);
    // Interleaved and out of order, part a2 sent twice by a retried upload.
    const PartGrouping grouping =
        groupParts({found(b[2], 10, "b.bin"), found(a[2], 11), found(a[1], 12), found(b[0], 13, "b.bin"),
                    found(a[1], 14), found(a[0], 15), found(b[1], 16, "b.bin")});
    // Only the two complete files are listed. b.bin, whose part was found first, comes first.
    ASSERT_EQ(grouping.files.size(), 2);
    const PartedFile &first = grouping.files[0];
    EXPECT_EQ(first.fileName, QStringLiteral("b.bin"));
    // Parts are listed as mail references sorted by part index, not by the order they were found:
    // part 1 is 13, part 2 is 16, part 3 is 10.
    EXPECT_EQ(first.parts, (QList<int>{13, 16, 10}));
    EXPECT_EQ(first.totalSize, 5 * MiB);
    const PartedFile &second = grouping.files[1];
    EXPECT_EQ(second.directory, QString::fromUtf8("文档"));
    EXPECT_EQ(second.fileId, FileId);
    EXPECT_EQ(second.sha256, Sha);
    EXPECT_EQ(second.parts, (QList<int>{15, 12, 11}));
    // Of the two copies of a's part 2 (references 12 and 14), the first found is used and the
    // later one is reported as orphaned.
    EXPECT_EQ(grouping.orphanedParts, QList<int>{14});
}

TEST(PartGrouping, OrphansIncompleteAndInconsistentGroups)
{
    const QList<PartHeader> a = planParts(3 * MiB, MiB, FileId, Sha);
    PartHeader otherSha = a[1];
    otherSha.sha256 = QByteArray(32, '\x01').toHex();
    const PartHeader otherPlan = planParts(3 * MiB, 2 * MiB, FileId, Sha)[1]; // same id, other part size
    // Any inconsistency rejects the whole group. Every part found, including the good ones, must
    // come back in orphanedParts in input order.
    const struct {
        const char *name;
        QList<FoundPart> parts;
    } cases[] = {
        {"one part lost", {found(a[0], 1), found(a[2], 3)}},
        {"mismatched checksum", {found(a[0], 1), found(otherSha, 2), found(a[2], 3)}},
        {"mismatched count", {found(a[0], 1), found(otherPlan, 2), found(a[2], 3)}},
        {"another name", {found(a[0], 1), found(a[1], 2, "b.bin"), found(a[2], 3)}},
        {"another directory", {found(a[0], 1), found(a[1], 2, "a.bin", "其他"), found(a[2], 3)}},
        {"unreadable header", {found(a[0], 1), {std::nullopt, {}, {}, 2}, found(a[2], 3)}},
    };
    for (const auto &c : cases) {
        const PartGrouping grouping = groupParts(c.parts);
        QList<int> all;
        for (const FoundPart &part : c.parts)
            all.append(part.reference);
        EXPECT_TRUE(grouping.files.isEmpty()) << c.name;
        EXPECT_EQ(grouping.orphanedParts, all) << c.name;
    }
}

namespace {

// order lists part indexes starting at 1, change may alter a part's bytes before they are fed, and
// message is a substring that the failure's error text must contain.
struct JoinCase {
    const char *name;
    QList<int> order; // part indexes as fed
    std::function<void(int index, QByteArray &bytes)> change;
    JoinOutcome outcome;
    const char *message;
};

// Feeds the parts in 64 KiB pieces, carrying on past errors as a careless caller would.
orvo::Status join(PartJoiner &joiner, const QList<PartHeader> &plan, const QByteArray &payload,
                  const JoinCase &c)
{
    for (int index : c.order) {
        // plan is indexed from 0, so part index 1 is plan[0].
        const PartHeader &part = plan[index - 1];
        QByteArray bytes = payload.mid(part.offset, part.length);
        if (c.change)
            c.change(index, bytes);
        std::ignore = joiner.beginPart(part); // the last call reports every error
        // A 1 MiB part arrives in 16 appends of 64 KiB, so length and checksum checks must span
        // many append calls.
        for (qsizetype at = 0; at < bytes.size(); at += 64 * 1024)
            std::ignore = joiner.append(
                QByteArrayView(bytes).sliced(at, std::min<qsizetype>(64 * 1024, bytes.size() - at)));
        std::ignore = joiner.endPart();
    }
    // finish gives the status these cases compare. Every earlier return value was ignored.
    return joiner.finish();
}

} // namespace

TEST(PartJoiner, JoinsPartsInOrderAndRefusesAnythingElse)
{
    // 3 MiB + 100 bytes in 1 MiB parts makes four parts, the last one 100 bytes long.
    const QByteArray payload = orvo::test::randomBytes(3 * MiB + 100, 7);
    // The checksum is the real payload's, so only the changes made by a case can make it mismatch.
    const QList<PartHeader> plan = planParts(payload.size(), MiB, FileId, sha256Of(payload));
    ASSERT_EQ(plan.size(), 4);
    // Dropping one byte of part 2 makes its length wrong, which is reported as DamagedPart.
    const auto chop = [](int index, QByteArray &bytes) {
        if (index == 2)
            bytes.chop(1);
    };
    const auto extend = [](int index, QByteArray &bytes) {
        if (index == 2)
            bytes.append('x');
    };
    // Flipping a bit keeps every length right, so only the whole-file SHA-256 check at finish can
    // catch it.
    const auto flip = [](int index, QByteArray &bytes) {
        if (index == 3)
            bytes[1000] = char(bytes[1000] ^ 1);
    };
    // With "part twice", the repeat of part 2 arrives where part 3 is expected, so part 3 is
    // reported missing. In "wrong order", the message also says the file was not saved.
    const JoinCase cases[] = {
        {"good", {1, 2, 3, 4}, {}, JoinOutcome::Joined, ""},
        {"wrong order", {2, 1, 3, 4}, {}, JoinOutcome::MissingPart, "分卷 1/4 缺失或已损坏, 未保存文件"},
        {"short part", {1, 2, 3, 4}, chop, JoinOutcome::DamagedPart, "分卷 2/4 缺失或已损坏"},
        {"long part", {1, 2, 3, 4}, extend, JoinOutcome::DamagedPart, "分卷 2/4 缺失或已损坏"},
        {"flipped byte", {1, 2, 3, 4}, flip, JoinOutcome::ChecksumMismatch, "校验和不符"},
        {"part twice", {1, 2, 2, 3, 4}, {}, JoinOutcome::MissingPart, "分卷 3/4 缺失或已损坏"},
        {"missing last part", {1, 2, 3}, {}, JoinOutcome::MissingPart, "分卷 4/4 缺失或已损坏"},
        {"nothing", {}, {}, JoinOutcome::MissingPart, "没有收到任何分卷"},
    };
    for (const JoinCase &c : cases) {
        QBuffer target;
        target.open(QIODevice::WriteOnly);
        PartJoiner joiner(target);
        const orvo::Status joined = join(joiner, plan, payload, c);
        // A successful status yields Joined as its code, so the good case is compared the same way
        // as the failures.
        EXPECT_EQ(joined.code<JoinOutcome>(), c.outcome) << c.name;
        if (joined.ok()) {
            // Only a successful join has its written bytes checked. The failures are checked by
            // message only.
            EXPECT_TRUE(target.data() == payload);
        } else {
            EXPECT_TRUE(joined.error().contains(QString::fromUtf8(c.message)))
                << c.name << ": " << joined.error().toStdString();
        }
    }
}

TEST(PartJoiner, RefusesAPartOfAnotherFileAndAFailedWrite)
{
    const QByteArray payload = orvo::test::randomBytes(2 * MiB + 1, 8);
    const QList<PartHeader> plan = planParts(payload.size(), MiB, FileId, sha256Of(payload));
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    PartJoiner joiner(target);
    ASSERT_TRUE(joiner.beginPart(plan[0]).ok());
    ASSERT_TRUE(joiner.append(payload.first(MiB)).ok());
    PartHeader stranger = plan[1];
    stranger.fileId = newFileId();
    // A part whose file id differs from the one already begun is refused as damaged.
    EXPECT_TRUE(joiner.beginPart(stranger).failedWith(JoinOutcome::DamagedPart));
    EXPECT_TRUE(joiner.finish().failedWith(JoinOutcome::DamagedPart)); // the first error stays

    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // A device opened read-only makes the first write fail, and append reports it as WriteFailed.
    PartJoiner refused(readOnly);
    ASSERT_TRUE(refused.beginPart(plan[0]).ok());
    EXPECT_TRUE(refused.append(payload.first(10)).failedWith(JoinOutcome::WriteFailed));
}

namespace {

// A QBuffer that reports itself as sequential, used to show that PartReader refuses sources it
// cannot seek.
class SequentialBuffer : public QBuffer {
public:
    bool isSequential() const override { return true; }
};

} // namespace

TEST(PartReader, ReadsOnlyItsWindowOfTheSource)
{
    QByteArray bytes = orvo::test::randomBytes(1000, 9);
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    // reader covers source bytes 100 to 399. other covers the whole source, and both share its
    // position.
    PartReader reader(source, 100, 300);
    PartReader other(source, 0, 1000);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(reader.size(), 300);

    // Read in pieces while another reader moves the shared source.
    QByteArray read;
    // Reads of 7 bytes are interleaved with the other reader's reads of 13. reader's bytes still
    // come out right, so each reader keeps its own position instead of relying on the source's.
    while (!reader.atEnd()) {
        read += reader.read(7);
        std::ignore = other.read(13); // moves the source only
    }
    EXPECT_TRUE(read == bytes.mid(100, 300));
    // Positions are relative to the window: seek(250) lands on source byte 350, and only 50 bytes
    // remain for a 100-byte read.
    EXPECT_TRUE(reader.seek(250));
    EXPECT_TRUE(reader.read(100) == bytes.mid(350, 50));
    // 300 is the window's end, so 301 is past it and the seek fails.
    EXPECT_FALSE(reader.seek(301));
    // PartReader is read-only, and write reports -1.
    EXPECT_EQ(reader.write("x", 1), -1);

    // The source shrinking under the reader is an error, never a short window.
    ASSERT_TRUE(reader.seek(0));
    // Truncating the array the QBuffer wraps shrinks the source to 200 bytes, leaving only 100 of
    // the window's 300.
    bytes.truncate(200);
    char buffer[300];
    qint64 total = 0;
    for (qint64 got; (got = reader.read(buffer, sizeof buffer)) > 0;)
        total += got;
    // The reads stop short while atEnd stays false, so a cut window is told apart from one read to
    // its end.
    EXPECT_LT(total, 300);
    EXPECT_FALSE(reader.atEnd());
}

TEST(PartReader, OpensOnlyReadOnlyOverAWindowTheSourceHolds)
{
    QByteArray bytes(1000, 'a');
    QBuffer source(&bytes);
    // A closed source is refused before any window check.
    EXPECT_FALSE(PartReader(source, 0, 10).open(QIODevice::ReadOnly)); // source closed
    source.open(QIODevice::ReadOnly);
    // 900 + 101 ends one byte past the 1000-byte source.
    EXPECT_FALSE(PartReader(source, 900, 101).open(QIODevice::ReadOnly));
    EXPECT_FALSE(PartReader(source, 0, 10).open(QIODevice::ReadWrite));
    // A window that ends exactly at the source's end is accepted.
    EXPECT_TRUE(PartReader(source, 900, 100).open(QIODevice::ReadOnly));

    SequentialBuffer sequential;
    sequential.setData(bytes);
    sequential.open(QIODevice::ReadOnly);
    EXPECT_FALSE(PartReader(sequential, 0, 10).open(QIODevice::ReadOnly));
}
