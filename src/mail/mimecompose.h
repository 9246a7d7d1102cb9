#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvo::mail {

// One mail as the sender composes it. Texts are written as GBK labelled
// "gb2312"; attachments are read from disk piece by piece while writing.
struct OutgoingMail {
    QString subject;
    QString body;
    QString fromName;
    QString fromAddress;
    QStringList to;
    QString replyToName;
    QString replyToAddress;
    QStringList attachmentPaths;
    QDateTime date;
    QByteArray messageId; // without angle brackets
    // Further header lines, whole and in ASCII, without line ends.
    QList<QByteArray> extraHeaders;
};

// Receives the composed mail in pieces (CRLF line ends, no dot-stuffing).
using MailSink = std::function<Status(const QByteArray &piece)>;

// Writes the mail: a text/plain mail without attachments, otherwise
// multipart/mixed with the text part and one base64 application/octet-stream
// part per attachment. Fails when an attachment cannot be read.
Status composeMail(const OutgoingMail &mail, const MailSink &sink);

// "Tue, 05 Mar 2024 09:07:00 +0800"
QByteArray rfc5322Date(const QDateTime &moment);

// A fresh Message-ID for the domain of the sender's address.
QByteArray newMessageId(const QString &fromAddress);

// The file name part of a path: after the later of its last "/" and "\".
QString fileNameOfPath(const QString &path);

} // namespace orvo::mail
