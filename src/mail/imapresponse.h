#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace orvo::mail {

// One value of an IMAP response (RFC 3501, section 9): an atom or number, a
// string (quoted or literal), NIL, or a parenthesised list. A section such as
// BODY[HEADER.FIELDS (SUBJECT)] is one atom holding its brackets.
struct ImapValue {
    enum class Kind { Atom, String, Nil, List };
    Kind kind = Kind::Atom;
    QByteArray text;
    QList<ImapValue> items;

    bool isAtom(QByteArrayView name) const;
    // The value after the atom named key in a list of pairs (a FETCH item list).
    const ImapValue *valueOf(QByteArrayView key) const;
    // The value as a non-negative number, or -1.
    qint64 number() const;
};

// A whole response: one line, with the literals it announces ({n} and the n
// bytes after the line end) held in place as strings.
struct ImapResponse {
    enum class Type { Untagged, Tagged, Continuation };
    Type type = Type::Untagged;
    QByteArray tag;          // of a tagged response
    qint64 number = -1;      // "* 12 EXISTS": 12
    QByteArray keyword;      // OK, NO, BAD, BYE, PREAUTH, CAPABILITY, SEARCH, EXISTS, FETCH, ... (upper case)
    QByteArray code;         // the response code in brackets: "UIDVALIDITY 3"
    QByteArray text;         // the human-readable rest of a status response
    QList<ImapValue> values; // what follows the keyword of a data response

    bool isStatus() const;
    bool isOk() const { return keyword == "OK"; }
};

// Limits that keep a hostile server from taking the memory or the stack.
inline constexpr int ImapMaxDepth = 16;
inline constexpr int ImapMaxValues = 1 << 20;

// Parses one complete response. Never reads past bytes; garbage is an error.
Result<ImapResponse> parseImapResponse(QByteArrayView bytes);

// The literal a line announces at its end ("... {123}"), or nothing.
std::optional<qint64> announcedLiteral(QByteArrayView line);

// A string argument of a command: quoted when it is plain printable ASCII,
// otherwise empty (it must then go as a literal).
std::optional<QByteArray> imapQuoted(QByteArrayView text);

// A folder name in the modified UTF-7 of IMAP names (RFC 3501, 5.1.3).
QByteArray imapFolderName(const QString &name);

} // namespace orvo::mail
