#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace orvo::mail {

struct ParsedMail;
class MimeDocument;

// One attachment of a received mail. Its bytes stay in the mail's temporary
// file and are decoded only when read, piece by piece, so a large attachment
// never has to fit in memory.
class MailAttachment {
public:
    QString fileName() const { return m_fileName; }
    QByteArray contentType() const { return m_contentType; }

    // Hands the decoded bytes to consume piece by piece.
    Status readChunks(const std::function<Status(const QByteArray &piece)> &consume) const;
    // All decoded bytes at once (for small attachments).
    Result<QByteArray> bytes() const;
    // Writes the decoded bytes to a file, replacing it atomically (written
    // beside it and renamed); on failure the path is left as it was.
    Status saveTo(const QString &path) const;

private:
    friend struct MailParser;
    std::shared_ptr<ParsedMail> m_mail;
    int m_partIndex = -1;
    QString m_fileName;
    QByteArray m_contentType;
};

// The fields of a received mail (whole or headers only) the system reads.
struct MailInfo {
    QString subject;
    QString senderName; // display name rule of the From header
    QString senderAddress;
    QString to;
    QDateTime date;        // invalid when missing or unreadable
    QByteArray partHeader; // the raw X-Orvo-Part value (header scans only)
    QString body;          // the first text part, decoded (cut at 1 MiB of text)
    QList<MailAttachment> attachments;

    int attachmentCount() const { return int(attachments.size()); }
};

// Parses a mail held in memory (a TOP reply).
Result<MailInfo> parseMail(const QByteArray &message);
// Reads only the header block of a mail held in memory: subject, sender,
// recipient and date exactly as parseMail gives them, without its MIME parse
// (no body, no attachments). For scans of many TOP replies; the MIME engine
// is asked only for the date.
Result<MailInfo> parseMailHeaders(const QByteArray &message);
// Parses a mail in a file that the result keeps open and removes when the
// last copy of the result is gone (a RETR reply streamed to a temporary file).
Result<MailInfo> parseMailFile(const QString &path, bool removeWhenDone);

} // namespace orvo::mail
