#pragma once

#include "core/result.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <functional>

class QIODevice;

namespace orvo::netdisk {

// A file sealed with a passphrase before it leaves the machine: the key comes
// from the passphrase through Argon2id with a salt of the file's own, and the
// content is an authenticated stream of 64 KiB chunks, the last one marked,
// so a changed, cut or lengthened file is refused rather than half-read.
//
// Layout (integers little-endian):
//   "ORVOSEAL", version 1, Argon2 passes u32, Argon2 memory in KiB u32,
//   salt[16], key check[16] (hash keyed with the key over the bytes before),
//   stream header[24];
//   then chunks: ciphertext length u32, ciphertext (plaintext + 17 bytes).
enum class SealOutcome {
    Done,
    WrongPassphrase,
    Damaged,
    Truncated,
    ReadFailed,
    WriteFailed,
    Cancelled,
    CryptoFailed // the library would not start, or no memory for the key derivation
};

// The cost of turning the passphrase into the key; written into the file, so
// a file sealed at one cost opens at that cost.
struct SealParams {
    quint32 opsLimit = 3;
    quint32 memLimitKiB = 32 * 1024;

    // The cheapest the library allows (tests and seeds).
    static SealParams minimum();
    // The dearest a file may ask for; a header asking for more is damaged.
    static SealParams maximum();
    bool operator==(const SealParams &) const = default;
};

inline constexpr qsizetype SealChunkSize = 64 * 1024;

// Told how many bytes of the input were consumed so far (plaintext when
// sealing, sealed bytes when unsealing); returns false to cancel.
using SealProgress = std::function<bool(qint64 bytesDone)>;

// Reads plain to its end and writes the sealed stream to sealed. Parameters
// outside [minimum, maximum] are brought into it, so every sealed file opens
// again.
Status seal(QIODevice &plain, QIODevice &sealed, const QString &passphrase, const SealProgress &progress = {},
            SealParams params = {});

// Reads a sealed stream to its end and writes its plaintext to plain. Plain
// may hold part of the content after a failure: the caller keeps it only on
// success. Success only for a whole, unchanged stream with nothing after it.
Status unseal(QIODevice &sealed, QIODevice &plain, const QString &passphrase,
              const SealProgress &progress = {});

// The exact size of the sealed stream for a plaintext of plainSize bytes
// (it does not depend on the parameters).
qint64 sealedSize(qint64 plainSize);

// Whether the bytes begin a sealed stream (its magic).
bool isSealed(QByteArrayView head);

} // namespace orvo::netdisk
