/*
 * Tests the sealed stream format through in-memory buffers. seal writes a 73-byte header and then
 * the input in chunks of SealChunkSize, each carrying 21 bytes of length and tag, ending with a
 * short or empty chunk that marks the end. The helpers wrap seal and unseal around QBuffer pairs
 * and pull out the result's outcome. The tests trace the exact sealed size, the fresh salt, and
 * how key-derivation limits in the header are bounded before use. They also check which changed or
 * cut bytes give Damaged, WrongPassphrase or Truncated, and how progress, cancelling and device
 * failures are reported.
 */
#include "netdisk/sealedstream.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::netdisk;

namespace {

const QString Passphrase = QStringLiteral("correct horse");
// Header size, which is also the offset of the first chunk: sealedSize(0) is 73 + 21 = 94, the
// header plus one empty chunk.
constexpr qsizetype HeaderBytes = 73;
constexpr qsizetype ChunkOverhead = 4 + 17; // length and tag+MAC
constexpr qsizetype Chunk = SealChunkSize;

// Bytes that differ from chunk to chunk, so a swapped or repeated chunk shows.
QByteArray pattern(qsizetype size)
{
    // Left uninitialised because every byte is written below.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

// Seals from one buffer into another. The params default to SealParams::minimum(), not to
// SealParams{}, whose higher values are checked in a test below.
Result<QByteArray> sealBytes(const QByteArray &plain, const QString &passphrase = Passphrase,
                             SealParams params = SealParams::minimum(), const SealProgress &progress = {})
{
    QBuffer in;
    in.setData(plain);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ORVO_TRY_STATUS(seal(in, out, passphrase, progress, params));
    return out.data();
}

Result<QByteArray> unsealBytes(const QByteArray &sealed, const QString &passphrase = Passphrase,
                               const SealProgress &progress = {})
{
    QBuffer in;
    in.setData(sealed);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ORVO_TRY_STATUS(unseal(in, out, passphrase, progress));
    return out.data();
}

// Only the outcome code, for tests that do not need the message.
SealOutcome unsealOutcome(const QByteArray &sealed, const QString &passphrase = Passphrase)
{
    return unsealBytes(sealed, passphrase).code<SealOutcome>();
}

// Flags a failed seal in the calling test and then returns an empty array through valueOr.
QByteArray sealed(const QByteArray &plain, SealParams params = SealParams::minimum())
{
    const auto result = sealBytes(plain, Passphrase, params);
    EXPECT_TRUE(result.ok()) << result.error().toStdString();
    return result.valueOr({});
}

// Overwrites the header's little-endian opsLimit at offset 9 and memLimitKiB at offset 13 of a
// copy. unseal then meets limits the file was not sealed with.
QByteArray withParams(QByteArray bytes, quint32 opsLimit, quint32 memLimitKiB)
{
    qToLittleEndian<quint32>(opsLimit, bytes.data() + 9);
    qToLittleEndian<quint32>(memLimitKiB, bytes.data() + 13);
    return bytes;
}

} // namespace

TEST(SealedStream, RoundTripsAtChunkEdgesWithTheExactSize)
{
    // Sizes on both sides of a chunk edge, the empty and one-byte cases included, and one of
    // several chunks with a tail.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), Chunk - 1, Chunk, Chunk + 1, 2 * Chunk,
                                 qsizetype(3 * 1024 * 1024 + 123)}) {
        SCOPED_TRACE(size);
        const QByteArray plain = pattern(size);
        const QByteArray bytes = sealed(plain);
        EXPECT_EQ(bytes.size(), sealedSize(size));
        EXPECT_TRUE(isSealed(bytes));
        const auto back = unsealBytes(bytes);
        ASSERT_TRUE(back.ok()) << back.error().toStdString();
        EXPECT_EQ(*back, plain);
    }
    EXPECT_EQ(sealedSize(0), HeaderBytes + ChunkOverhead);
    // A whole chunk of input is followed by an empty closing chunk: 73 + Chunk + 2 * 21.
    EXPECT_EQ(sealedSize(Chunk), HeaderBytes + Chunk + 2 * ChunkOverhead);
    // A short or lower-case magic is not taken for a sealed file.
    EXPECT_FALSE(isSealed("ORVOSEA"));
    EXPECT_FALSE(isSealed("orvoseal"));
}

TEST(SealedStream, KeyComesFromThePassphraseAndAFreshSalt)
{
    const QString chinese = QStringLiteral("我的口令 ✓ 网络硬盘");
    const QByteArray plain = pattern(1000);
    const auto bytes = sealBytes(plain, chinese);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(unsealBytes(*bytes, chinese).valueOr({}), plain);

    const auto wrong = unsealBytes(*bytes, QStringLiteral("我的口令 ✓ 网络硬碟"));
    EXPECT_TRUE(wrong.failedWith(SealOutcome::WrongPassphrase));
    EXPECT_EQ(wrong.error(), QStringLiteral("口令不对, 无法解密此文件"));
    // An empty passphrase is refused the same way, not as damage.
    EXPECT_EQ(unsealOutcome(*bytes, QString()), SealOutcome::WrongPassphrase);

    // The same content and passphrase never seal to the same bytes.
    EXPECT_NE(sealBytes(plain, chinese).valueOr({}).mid(17), bytes->mid(17));
}

TEST(SealedStream, DefaultParametersAreWrittenAndOutOfRangeOnesBroughtIntoRange)
{
    const QByteArray plain = pattern(Chunk + 5);
    const QByteArray bytes = sealed(plain, SealParams{});
    // SealParams{} writes 3 passes and 32 MiB of memory.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 9), 3u);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 13), 32u * 1024);
    EXPECT_EQ(unsealBytes(bytes).valueOr({}), plain);

    // Limits below the minimum are raised to it rather than refused, and the file still opens.
    const QByteArray cheap = sealed(plain, SealParams{0, 1});
    const SealParams low = SealParams::minimum();
    EXPECT_EQ(qFromLittleEndian<quint32>(cheap.constData() + 9), low.opsLimit);
    EXPECT_EQ(qFromLittleEndian<quint32>(cheap.constData() + 13), low.memLimitKiB);
    EXPECT_EQ(unsealBytes(cheap).valueOr({}), plain);
}

TEST(SealedStream, AChangedByteAnywhereIsRefused)
{
    // Three chunks: two full, one short.
    const QByteArray bytes = sealed(pattern(2 * Chunk + 100));
    // Start of the second chunk: the header, then the first chunk's 21 bytes of overhead and its
    // Chunk bytes of data.
    const qsizetype secondChunk = HeaderBytes + ChunkOverhead + Chunk;
    const struct {
        const char *where;
        qsizetype at;
        SealOutcome expected;
    } cases[] = {
        {"magic", 0, SealOutcome::Damaged},
        {"version", 8, SealOutcome::Damaged},
        {"passes", 9, SealOutcome::WrongPassphrase}, // 1 -> 3: in range, so another key
        {"salt", 20, SealOutcome::WrongPassphrase},
        {"key check", 40, SealOutcome::WrongPassphrase},
        {"stream header", 60, SealOutcome::Damaged},
        {"length, low byte", HeaderBytes, SealOutcome::Damaged},
        {"length, high byte", HeaderBytes + 3, SealOutcome::Damaged},
        {"first ciphertext", HeaderBytes + 4 + 1000, SealOutcome::Damaged},
        {"second ciphertext", secondChunk + 4 + 5, SealOutcome::Damaged},
        {"last MAC", bytes.size() - 1, SealOutcome::Damaged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        QByteArray changed = bytes;
        // XOR 0x01 would turn passes 1 into 0, which is refused as Damaged. XOR 0x02 gives 3,
        // still in range, so a key is derived and the key check reports WrongPassphrase.
        changed[c.at] = char(changed[c.at] ^ (c.at == 9 ? 0x02 : 0x01));
        const auto result = unsealBytes(changed);
        EXPECT_TRUE(result.failedWith(c.expected)) << int(result.code<SealOutcome>());
    }
    // With the header intact and every later byte replaced, the chunks fail and the error is the
    // one for damage.
    EXPECT_EQ(unsealBytes(bytes.left(HeaderBytes) + QByteArray(bytes.size() - HeaderBytes, 'x')).error(),
              QStringLiteral("文件已被改动或损坏, 无法解密"));

    // Whole chunks swapped: each authenticates alone, not in that order.
    QByteArray swapped = bytes;
    const qsizetype firstChunk = HeaderBytes;
    // Both chunks are full, Chunk + 21 bytes each, so they swap in place without moving anything
    // after them.
    swapped.replace(firstChunk, secondChunk - firstChunk, bytes.mid(secondChunk, secondChunk - firstChunk));
    swapped.replace(secondChunk, secondChunk - firstChunk, bytes.mid(firstChunk, secondChunk - firstChunk));
    EXPECT_EQ(unsealOutcome(swapped), SealOutcome::Damaged);
}

TEST(SealedStream, ACutStreamIsTruncatedAndExtraBytesAreRefused)
{
    const QByteArray bytes = sealed(pattern(Chunk + 100));
    const qsizetype finalChunk = HeaderBytes + ChunkOverhead + Chunk;
    // Cuts inside the header, in a length field, inside data and just before the end: each prefix
    // is Truncated, the empty one included.
    for (const qsizetype cut : {qsizetype(0), qsizetype(5), qsizetype(30), HeaderBytes, HeaderBytes + 2,
                                HeaderBytes + 4 + 100, finalChunk, finalChunk + 3, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        const auto result = unsealBytes(bytes.left(cut));
        EXPECT_TRUE(result.failedWith(SealOutcome::Truncated)) << int(result.code<SealOutcome>());
        // A cut at the start of the last chunk leaves every earlier chunk valid and gets the
        // message for an incomplete file.
        if (cut == finalChunk) {
            EXPECT_EQ(result.error(), QStringLiteral("文件不完整, 无法解密"));
        }
    }

    // A plaintext of whole chunks ends with an empty chunk; without it the
    // stream reads as complete data, and must not be taken for it.
    const QByteArray whole = sealed(pattern(Chunk));
    // Drops the 21-byte empty closing chunk, leaving one full chunk that must not read as the
    // whole file.
    EXPECT_EQ(unsealOutcome(whole.left(whole.size() - ChunkOverhead)), SealOutcome::Truncated);

    // One extra byte, or the chunks sent twice, after the end is Damaged, not ignored.
    EXPECT_EQ(unsealOutcome(bytes + '\0'), SealOutcome::Damaged);
    EXPECT_EQ(unsealOutcome(bytes + bytes.mid(HeaderBytes)), SealOutcome::Damaged);
    // Text that is not sealed at all is Damaged, while an empty prefix above counts as Truncated.
    EXPECT_EQ(unsealOutcome(QByteArray("not sealed at all, just some text")), SealOutcome::Damaged);
}

TEST(SealedStream, HeaderLimitsAreCheckedBeforeTheKeyIsDerived)
{
    const QByteArray bytes = sealed(pattern(10));
    const SealParams low = SealParams::minimum();
    const SealParams high = SealParams::maximum();
    // Out of range: refused at once (deriving with most of these would take
    // hours or more memory than the machine has, so the test would not end).
    const struct {
        quint32 ops;
        quint32 memKiB;
    } refused[] = {
        {0, low.memLimitKiB},
        {high.opsLimit + 1, low.memLimitKiB},
        {0xffffffff, 0xffffffff},
        {low.opsLimit, 0},
        {low.opsLimit, low.memLimitKiB - 1},
        {low.opsLimit, high.memLimitKiB + 1},
        {high.opsLimit, 0xffffffff},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(testing::Message() << r.ops << " " << r.memKiB);
        // Each of these is refused as Damaged before any derivation is tried.
        EXPECT_EQ(unsealOutcome(withParams(bytes, r.ops, r.memKiB)), SealOutcome::Damaged);
    }
    // At the limits: derived, and so told apart by the key check.
    EXPECT_EQ(unsealOutcome(withParams(bytes, high.opsLimit, low.memLimitKiB)), SealOutcome::WrongPassphrase);
    EXPECT_EQ(unsealOutcome(withParams(bytes, low.opsLimit, high.memLimitKiB)), SealOutcome::WrongPassphrase);
    // The maximum is 10 passes and 256 MiB.
    EXPECT_EQ(high, (SealParams{10, 256 * 1024}));
}

TEST(SealedStream, ProgressCountsTheInputAndCanCancel)
{
    const QByteArray plain = pattern(2 * Chunk + 7);
    QList<qint64> sealing;
    const auto bytes = sealBytes(plain, Passphrase, SealParams::minimum(), [&](qint64 done) {
        sealing.append(done);
        return true;
    });
    ASSERT_TRUE(bytes.ok());
    // Sealing reports the plain bytes read so far, once per chunk: Chunk, 2 * Chunk, then the
    // total.
    EXPECT_EQ(sealing, (QList<qint64>{Chunk, 2 * Chunk, plain.size()}));

    QList<qint64> unsealing;
    ASSERT_TRUE(unsealBytes(*bytes, Passphrase, [&](qint64 done) {
                    unsealing.append(done);
                    return true;
                }).ok());
    // Unsealing also reports once per chunk but counts sealed bytes, so the last report equals the
    // sealed size.
    ASSERT_EQ(unsealing.size(), 3);
    EXPECT_EQ(unsealing.last(), bytes->size());

    int calls = 0;
    // Says go on at the first report and stop at the second.
    const auto stop = [&](qint64) { return ++calls < 2; };
    EXPECT_TRUE(sealBytes(plain, Passphrase, SealParams::minimum(), stop).failedWith(SealOutcome::Cancelled));
    // No third report comes after the stop.
    EXPECT_EQ(calls, 2);
    // Reset so the unseal count starts from zero.
    calls = 0;
    EXPECT_TRUE(unsealBytes(*bytes, Passphrase, stop).failedWith(SealOutcome::Cancelled));
    EXPECT_EQ(calls, 2);
}

TEST(SealedStream, DeviceFailuresAreReported)
{
    // Never opened, so reading from it fails.
    QBuffer closed;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(seal(closed, out, Passphrase, {}, SealParams::minimum()).failedWith(SealOutcome::ReadFailed));

    QBuffer in;
    in.setData(pattern(10));
    in.open(QIODevice::ReadOnly);
    QBuffer readOnly;
    // Open for reading only, so every write to it fails.
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_TRUE(
        seal(in, readOnly, Passphrase, {}, SealParams::minimum()).failedWith(SealOutcome::WriteFailed));

    QBuffer source;
    source.setData(sealed(pattern(10)));
    source.open(QIODevice::ReadOnly);
    // unseal reports a failed write in the same way.
    EXPECT_TRUE(unseal(source, readOnly, Passphrase).failedWith(SealOutcome::WriteFailed));
}
