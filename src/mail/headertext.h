#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Header texts of mails: RFC 2047 encoded words, RFC 2231 parameters and the
// "name <address>" form. Chinese senders label GBK text "gb2312" and put
// GBK-only characters under that label, so every GB family label is decoded
// as GB18030 and our own words are written as GBK under "gb2312".
namespace orvo::mail {

bool isGbFamilyCharset(const QByteArray &charset);

// Bytes in the named charset to text; unknown charsets fall back to GBK.
QString decodeCharset(const QByteArray &bytes, const QByteArray &charset);

// Joins folded header lines.
QByteArray unfoldHeader(const QByteArray &raw);

// The longest decoded header text kept, in UTF-16 units. Subjects, names and
// file names are far shorter; a longer value is a hostile or broken mail.
inline constexpr qsizetype MaxHeaderTextLength = 16384;

// A header value with its encoded words decoded (any charset, B or Q), cut to
// MaxHeaderTextLength. Raw 8-bit text outside encoded words is read as UTF-8
// when it is valid UTF-8, otherwise as GBK. Time is linear in the value's size.
QString decodeHeaderText(const QByteArray &raw);

// The text as "=?gb2312?B?...?=" words of at most 75 characters each, split
// only between characters, folded onto continuation lines so that no line is
// longer than 76 characters. lineUsed is the length of the line before it
// ("Subject: " is 9).
QByteArray encodeGb2312Words(const QString &text, int lineUsed);

// An unstructured header value (Subject): plain when it is short printable
// ASCII without blanks at its ends, encoded words otherwise. Line breaks
// become blanks.
QByteArray encodeUnstructured(const QString &text, int lineUsed);

// A display name standing unquoted before an address: plain when it is made
// of characters that are safe there, encoded words otherwise.
QByteArray encodeDisplayName(const QString &name, int lineUsed);

// The "display name <address>" form of senders and recipients; without "<"
// the whole text is the address, else the address is inside the last "<"
// and the name is everything before it. Both parts trimmed of blanks.
struct NamedAddress {
    QString name;
    QString address;
};
NamedAddress parseNamedAddress(const QString &text);

// An address that can be written into an SMTP command and a header as is.
bool isUsableAddress(const QString &address);

// The sender's display name from a raw From value: the text between the first
// pair of double quotes, else the text before "<", else the whole value (the
// bare address), decoded. An empty name before "<" gives the address.
QString senderDisplayName(const QByteArray &rawFrom);
// The address of a raw From value: the text inside "<>", else the whole value.
QString senderAddress(const QByteArray &rawFrom);

// A parameter of a structured header value such as Content-Type or
// Content-Disposition, in plain, encoded-word or RFC 2231 form, cut to
// MaxHeaderTextLength.
std::optional<QString> headerParameter(const QByteArray &rawValue, const QByteArray &name);

} // namespace orvo::mail
