/*
 * Seals a byte stream with a passphrase through libsodium and opens it again. seal writes a fixed
 * 73-byte header holding magic, version, Argon2id cost, a random salt, a key check and the stream
 * header, then hands the plaintext to sealChunks. unseal vets that header with readParams before
 * spending anything on key derivation, compares the key check, and hands the rest to unsealChunks.
 * Keys, stream states and plaintext buffers live in Wiped holders, so they are zeroed when they go
 * out of scope.
 */
#include "netdisk/sealedstream.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <sodium.h>

#include <algorithm>
#include <array>
#include <type_traits>

namespace orvo::netdisk {

namespace {

constexpr QByteArrayView Magic("ORVOSEAL");
constexpr quint8 Version = 1;

// Where each part of the header ends.
constexpr qsizetype ParamsEnd = Magic.size() + 1 + 4 + 4;
constexpr qsizetype SaltEnd = ParamsEnd + crypto_pwhash_SALTBYTES;
constexpr qsizetype CheckBytes = 16;
constexpr qsizetype CheckEnd = SaltEnd + CheckBytes;
// With the 8-byte magic, the parameters end at 17, the salt at 33 and the key check at 49; the 24
// stream-header bytes bring the total to 73.
constexpr qsizetype HeaderBytes = CheckEnd + crypto_secretstream_xchacha20poly1305_HEADERBYTES;

constexpr qsizetype KeyBytes = crypto_secretstream_xchacha20poly1305_KEYBYTES;
constexpr qsizetype LengthBytes = 4;
constexpr qsizetype ABytes = crypto_secretstream_xchacha20poly1305_ABYTES;
// A full 65536-byte plaintext plus the 17-byte authentication overhead gives at most 65553
// ciphertext bytes per chunk.
constexpr qsizetype MaxCipherChunk = SealChunkSize + ABytes;

static_assert(crypto_pwhash_SALTBYTES == 16);
static_assert(CheckBytes >= crypto_generichash_BYTES_MIN);
static_assert(HeaderBytes == 73);

using Header = std::array<unsigned char, HeaderBytes>;
using State = crypto_secretstream_xchacha20poly1305_state;

// Bytes that are wiped when they go out of scope: the key, the stream's
// state (which holds a key of its own) and plaintext buffers.
template <typename T> struct Wiped {
    T value{};
    Wiped() = default;
    explicit Wiped(T initial) : value(std::move(initial)) {}
    // Copies are deleted so each secret has a single holder that wipes it.
    Wiped(const Wiped &) = delete;
    Wiped &operator=(const Wiped &) = delete;
    ~Wiped()
    {
        // For a QByteArray the heap buffer it points to is zeroed; for arrays and the stream state
        // the object's own bytes are the secret.
        if constexpr (std::is_same_v<T, QByteArray>)
            sodium_memzero(value.data(), size_t(value.size()));
        else
            sodium_memzero(&value, sizeof value);
    }
};
using Key = Wiped<std::array<unsigned char, KeyBytes>>;

unsigned char *bytes(QByteArray &array)
{
    return reinterpret_cast<unsigned char *>(array.data());
}

Error outcome(SealOutcome code)
{
    switch (code) {
    case SealOutcome::WrongPassphrase:
        return failure(code, QStringLiteral("口令不对, 无法解密此文件"));
    case SealOutcome::Truncated:
        return failure(code, QStringLiteral("文件不完整, 无法解密"));
    case SealOutcome::Cancelled:
        return failure(code, QStringLiteral("已取消"));
    // Any code not listed, Done included, is reported as Damaged.
    default:
        return failure(SealOutcome::Damaged, QStringLiteral("文件已被改动或损坏, 无法解密"));
    }
}

Error readFailed(const QIODevice &device)
{
    return failure(SealOutcome::ReadFailed, QStringLiteral("读取文件失败: %1").arg(device.errorString()));
}

Status writeAll(QIODevice &device, const QByteArray &data, qint64 size)
{
    // A short write counts as a failure, just like an error return.
    if (device.write(data.constData(), size) != size)
        return failure(SealOutcome::WriteFailed,
                       QStringLiteral("写入文件失败: %1").arg(device.errorString()));
    return success();
}

// The library sets itself up once, whichever thread asks first.
Status startSodium()
{
    // A function-local static is initialised once even under concurrent calls; sodium_init returns
    // 0 on first start and 1 when already started, and both are accepted.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        return failure(SealOutcome::CryptoFailed, QStringLiteral("加密库无法初始化"));
    return success();
}

// Reads up to size bytes; fewer only at the end of the input.
Result<qint64> readUpTo(QIODevice &device, void *into, qint64 size)
{
    char *at = static_cast<char *>(into);
    qint64 filled = 0;
    while (filled < size) {
        const qint64 got = device.read(at + filled, size - filled);
        if (got < 0)
            return readFailed(device);
        // A zero read ends the input, except on a sequential device, where it waits without
        // timeout for more data and stops only when that wait fails.
        if (got == 0 && !(device.isSequential() && device.waitForReadyRead(-1)))
            break;
        filled += got;
    }
    return filled;
}

bool withinLimits(const SealParams &params)
{
    const SealParams low = SealParams::minimum();
    const SealParams high = SealParams::maximum();
    return params.opsLimit >= low.opsLimit && params.opsLimit <= high.opsLimit &&
           params.memLimitKiB >= low.memLimitKiB && params.memLimitKiB <= high.memLimitKiB;
}

Status deriveKey(const QString &passphrase, const SealParams &params, const unsigned char *salt, Key &key)
{
    // The UTF-8 copy of the passphrase is wiped when the function returns.
    Wiped<QByteArray> utf8(passphrase.toUtf8());
    const int status =
        crypto_pwhash(key.value.data(), key.value.size(), utf8.value.constData(), quint64(utf8.value.size()),
                      salt, params.opsLimit, size_t(params.memLimitKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13);
    if (status != 0)
        return failure(SealOutcome::CryptoFailed, QStringLiteral("内存不足, 无法由口令算出密钥"));
    return success();
}

// The key check: a hash keyed with the key over the header bytes before it,
// so a wrong passphrase is told apart before any content is read.
std::array<unsigned char, CheckBytes> keyCheck(const Key &key, const Header &header)
{
    std::array<unsigned char, CheckBytes> check{};
    // The hash covers the first SaltEnd bytes, so magic, version, costs and salt all feed it. A
    // header whose costs were changed within limits derives another key and is reported as a wrong
    // passphrase.
    crypto_generichash(check.data(), check.size(), header.data(), SaltEnd, key.value.data(),
                       key.value.size());
    return check;
}

void writeParams(Header &header, const SealParams &params)
{
    std::copy(Magic.begin(), Magic.end(), header.begin());
    header[Magic.size()] = Version;
    qToLittleEndian<quint32>(params.opsLimit, header.data() + Magic.size() + 1);
    qToLittleEndian<quint32>(params.memLimitKiB, header.data() + Magic.size() + 5);
}

// The parameters of a header read from outside: refused unless the magic,
// the version and sane limits are there, so a hostile header costs nothing.
Result<SealParams> readParams(const Header &header, qint64 got)
{
    // Only the bytes that arrived are compared with the magic, so an empty input, or one that
    // stops inside a correct magic, is Truncated; any other start is Damaged.
    const QByteArrayView head(header.data(), qsizetype(std::min<qint64>(got, Magic.size())));
    if (!Magic.startsWith(head))
        return outcome(SealOutcome::Damaged);
    if (got < HeaderBytes)
        return outcome(SealOutcome::Truncated);
    if (header[Magic.size()] != Version)
        return outcome(SealOutcome::Damaged);
    const SealParams params{qFromLittleEndian<quint32>(header.data() + Magic.size() + 1),
                            qFromLittleEndian<quint32>(header.data() + Magic.size() + 5)};
    // Costs are vetted before any key derivation, so a header cannot demand more than maximum's 10
    // passes and 256 MiB.
    if (!withinLimits(params))
        return outcome(SealOutcome::Damaged);
    return params;
}

Status sealChunks(QIODevice &plain, QIODevice &sealed, State &state, const SealProgress &progress)
{
    Wiped<QByteArray> in(QByteArray(SealChunkSize, Qt::Uninitialized));
    QByteArray out(LengthBytes + MaxCipherChunk, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        ORVO_TRY(got, readUpTo(plain, in.value.data(), SealChunkSize));
        // A short chunk is the last; a plaintext that fills its chunks
        // exactly ends with an empty one, so the end is always marked.
        const bool last = *got < SealChunkSize;
        unsigned long long cipherSize = 0;
        // For example, 150000 bytes go out as two full chunks and a final chunk of 18928 bytes;
        // 131072 bytes go out as two full chunks and a final empty one.
        crypto_secretstream_xchacha20poly1305_push(&state, bytes(out) + LengthBytes, &cipherSize,
                                                   bytes(in.value), quint64(*got), nullptr, 0,
                                                   last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                                        : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE);
        qToLittleEndian<quint32>(quint32(cipherSize), out.data());
        ORVO_TRY_STATUS(writeAll(sealed, out, LengthBytes + qint64(cipherSize)));
        done += *got;
        // Progress counts plaintext bytes read so far. A false return stops after the chunk just
        // written, so the sealed output then lacks its final chunk.
        if (progress && !progress(done))
            return outcome(SealOutcome::Cancelled);
        if (last)
            return success();
    }
}

// Reads one chunk's ciphertext into cipher; its size, or why there is none.
Result<qint64> readChunk(QIODevice &sealed, QByteArray &cipher)
{
    std::array<unsigned char, LengthBytes> length{};
    ORVO_TRY(gotLength, readUpTo(sealed, length.data(), LengthBytes));
    if (*gotLength < LengthBytes)
        return outcome(SealOutcome::Truncated); // the last chunk never came
    const quint32 size = qFromLittleEndian<quint32>(length.data());
    // Each chunk carries at least the 17-byte tag, and a length above MaxCipherChunk would not fit
    // the cipher buffer, so both are refused before reading.
    if (size < ABytes || size > MaxCipherChunk)
        return outcome(SealOutcome::Damaged);
    ORVO_TRY(got, readUpTo(sealed, cipher.data(), size));
    if (*got < size)
        return outcome(SealOutcome::Truncated);
    return qint64(size);
}

Status unsealChunks(QIODevice &sealed, QIODevice &plain, State &state, const SealProgress &progress)
{
    QByteArray cipher(MaxCipherChunk, Qt::Uninitialized);
    Wiped<QByteArray> out(QByteArray(SealChunkSize, Qt::Uninitialized));
    // Progress counts sealed bytes, so it starts past the header already consumed.
    qint64 done = HeaderBytes;
    for (;;) {
        ORVO_TRY(size, readChunk(sealed, cipher));
        unsigned long long plainSize = 0;
        unsigned char tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&state, bytes(out.value), &plainSize, &tag,
                                                       bytes(cipher), quint64(*size), nullptr, 0) != 0)
            return outcome(SealOutcome::Damaged);
        // Only the shape the sealer writes is accepted: full chunks, then
        // one short chunk marked as the last.
        const bool last = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
        const bool full = plainSize == quint64(SealChunkSize);
        // last == full refuses a final chunk that is full and a non-final chunk that is short; any
        // tag other than MESSAGE or FINAL is refused as well.
        if (last == full || (!last && tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE))
            return outcome(SealOutcome::Damaged);
        ORVO_TRY_STATUS(writeAll(plain, out.value, qint64(plainSize)));
        done += LengthBytes + *size;
        if (last) {
            char after = 0;
            // One more byte is attempted after the final chunk; anything there makes the stream
            // Damaged.
            ORVO_TRY(extra, readUpTo(sealed, &after, 1));
            if (*extra != 0)
                return outcome(SealOutcome::Damaged);
        }
        if (progress && !progress(done))
            return outcome(SealOutcome::Cancelled);
        if (last)
            return success();
    }
}

} // namespace

SealParams SealParams::minimum()
{
    // The library states its memory minimum in bytes; it is stored here in KiB.
    return {quint32(crypto_pwhash_argon2id_OPSLIMIT_MIN),
            quint32(crypto_pwhash_argon2id_MEMLIMIT_MIN / 1024)};
}

SealParams SealParams::maximum()
{
    // 256 * 1024 KiB is 256 MiB.
    return {10, 256 * 1024};
}

Status seal(QIODevice &plain, QIODevice &sealed, const QString &passphrase, const SealProgress &progress,
            SealParams params)
{
    ORVO_TRY_STATUS(startSodium());
    const SealParams low = SealParams::minimum();
    const SealParams high = SealParams::maximum();
    // Out-of-range costs are clamped rather than refused: opsLimit 20 becomes 10, and 0 becomes
    // the library minimum.
    params.opsLimit = std::clamp(params.opsLimit, low.opsLimit, high.opsLimit);
    params.memLimitKiB = std::clamp(params.memLimitKiB, low.memLimitKiB, high.memLimitKiB);

    Header header{};
    writeParams(header, params);
    // A fresh random salt per file gives each file its own key, even for the same passphrase.
    randombytes_buf(header.data() + ParamsEnd, crypto_pwhash_SALTBYTES);
    Key key;
    ORVO_TRY_STATUS(deriveKey(passphrase, params, header.data() + ParamsEnd, key));
    // The check is computed only after the costs and salt are in place, since it hashes them.
    const auto check = keyCheck(key, header);
    std::copy(check.begin(), check.end(), header.begin() + SaltEnd);
    Wiped<State> state;
    // init_push fills the last 24 header bytes with the stream header, so the header is written
    // out only after this call.
    crypto_secretstream_xchacha20poly1305_init_push(&state.value, header.data() + CheckEnd, key.value.data());

    const QByteArray headerBytes(reinterpret_cast<const char *>(header.data()), HeaderBytes);
    ORVO_TRY_STATUS(writeAll(sealed, headerBytes, HeaderBytes));
    return sealChunks(plain, sealed, state.value, progress);
}

Status unseal(QIODevice &sealed, QIODevice &plain, const QString &passphrase, const SealProgress &progress)
{
    ORVO_TRY_STATUS(startSodium());
    Header header{};
    ORVO_TRY(got, readUpTo(sealed, header.data(), HeaderBytes));
    ORVO_TRY(params, readParams(header, *got));
    Key key;
    ORVO_TRY_STATUS(deriveKey(passphrase, *params, header.data() + ParamsEnd, key));
    const auto check = keyCheck(key, header);
    // The stored and computed checks are compared in constant time.
    if (sodium_memcmp(check.data(), header.data() + SaltEnd, CheckBytes) != 0)
        return outcome(SealOutcome::WrongPassphrase);
    Wiped<State> state;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&state.value, header.data() + CheckEnd,
                                                        key.value.data()) != 0)
        return outcome(SealOutcome::Damaged);
    return unsealChunks(sealed, plain, state.value, progress);
}

qint64 sealedSize(qint64 plainSize)
{
    // Every plaintext ends in exactly one short chunk, which adds one chunk to the full ones: 0
    // bytes give 73 + 21 = 94, and 65536 bytes give two chunks, 73 + 65536 + 42 = 65651.
    const qint64 chunks = plainSize / SealChunkSize + 1;
    return HeaderBytes + plainSize + chunks * (LengthBytes + ABytes);
}

bool isSealed(QByteArrayView head)
{
    // Fewer than the 8 magic bytes never count as sealed.
    return head.startsWith(Magic);
}

} // namespace orvo::netdisk
