#pragma once

#include <QByteArray>
#include <QString>

// GBK at the edges, UTF-8/UTF-16 inside. Encoding uses GB18030, which writes the
// GBK bytes for every GBK character and four-byte sequences for anything else,
// so no character is ever lost. Decoding is lenient: bytes that form no
// character become U+FFFD, one for their first byte, and reading goes on from
// the next; a byte-order mark opening the bytes is dropped. The codec is the
// same table on every system: the one glibc's iconv has.
namespace orvo::gbk {

QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
// As decode, but a byte 0x80 that starts no character is the euro sign, as
// Windows' code page 936 reads it (text written by Windows programs).
QString decodeCodePage936(const QByteArray &bytes);

// Length of one GB18030 character starting at bytes[pos] (1, 2 or 4), or 1 for a
// byte that starts no valid sequence.
int charLengthAt(const QByteArray &bytes, qsizetype pos);

// Number of bytes the text takes when encoded.
qsizetype byteLength(const QString &text);

// The longest prefix of the text whose encoding fits in maxBytes, never
// splitting a character.
QString leftBytes(const QString &text, qsizetype maxBytes);

// Cuts encoded bytes to at most maxBytes at a character boundary.
QByteArray truncateBytes(const QByteArray &bytes, qsizetype maxBytes);

} // namespace orvo::gbk
