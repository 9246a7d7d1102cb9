#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken invariant is a finding like a crash: report it and abort, so that
// libFuzzer saves the input and the replay test fails on it.
#define ORVO_FUZZ_CHECK(condition)                                                                           \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace orvo::fuzz {

// The input as a QByteArray without copying it.
inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Splits the input at its first NUL: the head steers the target (names,
// chunk sizes), the tail is the document. Without a NUL all is document.
struct Split {
    QByteArray head;
    QByteArray tail;
};
inline Split splitAtNul(const QByteArray &input)
{
    const qsizetype nul = input.indexOf('\0');
    if (nul < 0)
        return {{}, input};
    return {input.left(nul), input.mid(nul + 1)};
}

} // namespace orvo::fuzz
