#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace orvo::mail {

// The raw values (trimmed, still encoded) of the top-level headers a header
// scan reads; empty when the mail has no such header.
struct RawMailHeaders {
    QByteArray subject;
    QByteArray from;
    QByteArray date;
    QByteArray to;
    QByteArray part; // X-Orvo-Part: one numbered part of a disk file too large for one mail
};

// Reads the header block of a mail (a TOP reply) without the MIME engine, by
// the engine's own rules, so that a scan of many mails gives what a full parse
// would:
//  - the block ends at the first empty line; a line starting with a blank or
//    tab continues the header before it;
//  - a field name has no blanks or control characters (blanks may stand
//    before the colon); other lines are ignored, except that "From " (or
//    ">From ") lines may precede the first header and any other bad first
//    line refuses the mail, as does input ending inside a field name or a
//    field name running past the engine's line buffer;
//  - the first header of a name counts (names compared without case), and
//    its value ends at a NUL byte.
// std::nullopt when the engine would refuse the mail (also an empty one). Linear in the size of
// the header block; the body is not looked at.
std::optional<RawMailHeaders> readRawMailHeaders(QByteArrayView mail);

} // namespace orvo::mail
