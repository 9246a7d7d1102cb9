/*
 * Builds an outgoing mail and hands it to a sink in pieces: the headers, then the body, encoded by
 * gbk::encode, labelled gb2312 and written as base64. The body stands alone, or is the first part
 * of a multipart/mixed mail whose attachments are read from their files in chunks. The first sink
 * or file status that fails ends the mail and is returned.
 */
#include "mail/mimecompose.h"

#include "core/gbk.h"
#include "mail/headertext.h"

#include <QFile>
#include <QRandomGenerator>

namespace orvo::mail {

namespace {

// 57 bytes make one 76-character base64 line; read 1000 lines at a time.
constexpr qint64 Base64LineBytes = 57;
// 57000 bytes, a multiple of 57, so every chunk but the last turns into exactly 1000 full lines
// and the lines run on across chunks.
constexpr qint64 AttachmentChunk = Base64LineBytes * 1000;

QByteArray base64Lines(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() * 4 / 3 + bytes.size() / 28 + 4);
    // Each 57-byte slice gives one 76-character line and a CRLF; the last slice may be short, and
    // empty input gives no line at all.
    for (qsizetype pos = 0; pos < bytes.size(); pos += Base64LineBytes) {
        out += bytes.mid(pos, Base64LineBytes).toBase64();
        out += "\r\n";
    }
    return out;
}

QByteArray crlfText(const QString &text)
{
    QString normal = text;
    // CRLF is folded to LF before lone CRs are, so "a\r\nb\rc" becomes "a\nb\nc" and then
    // "a\r\nb\r\nc", with no doubled breaks.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normal.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return gbk::encode(normal);
}

QByteArray addressHeader(const QByteArray &field, const QString &name, const QString &address)
{
    QByteArray line = field + ": ";
    if (!name.isEmpty())
        line += encodeDisplayName(name, int(line.size())) + " <" + address.toLatin1() + ">";
    else
        line += address.toLatin1();
    return line + "\r\n";
}

QByteArray quotedParameter(const QByteArray &attribute, const QString &value)
{
    // Printable ASCII without a quote or backslash goes into the quotes as is; anything else is
    // encoded.
    const bool plain = std::all_of(value.begin(), value.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') && c != QLatin1Char('\\');
    });
    // Encoded words inside the quotes are what mail programs read for names.
    const QByteArray text = plain ? value.toLatin1() : encodeGb2312Words(value, 8);
    return ";\r\n\t" + attribute + "=\"" + text + "\"";
}

QByteArray headers(const OutgoingMail &mail)
{
    QByteArray out;
    out += "Date: " + rfc5322Date(mail.date) + "\r\n";
    out += addressHeader("From", mail.fromName, mail.fromAddress);
    QByteArray to = "To: ";
    // Recipients are joined by a comma and a folded line, so each one after the first starts a
    // continuation line.
    for (qsizetype i = 0; i < mail.to.size(); ++i)
        to += (i == 0 ? "" : ",\r\n ") + mail.to[i].toUtf8(); // beyond ASCII only with SMTPUTF8
    out += to + "\r\n";
    if (!mail.replyToAddress.isEmpty())
        out += addressHeader("Reply-To", mail.replyToName, mail.replyToAddress);
    out += "Subject: " + encodeUnstructured(mail.subject, 9) + "\r\n";
    out += "Message-ID: <" + mail.messageId + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "X-Mailer: Orvo\r\n";
    // Extra headers are taken as finished lines and follow the fixed ones.
    for (const QByteArray &line : mail.extraHeaders)
        out += line + "\r\n";
    return out;
}

QByteArray textPartHeaders()
{
    return "Content-Type: text/plain; charset=\"gb2312\"\r\nContent-Transfer-Encoding: base64\r\n";
}

Status writeAttachment(const QString &path, const QByteArray &boundary, const MailSink &sink)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("无法读取附件 %1: %2").arg(path, file.errorString()));
    const QString name = fileNameOfPath(path);
    // Each attachment opens with its delimiter line; its part headers end with an empty line
    // before the base64.
    QByteArray head = "\r\n--" + boundary + "\r\n";
    head += "Content-Type: application/octet-stream" + quotedParameter("name", name) + "\r\n";
    head += "Content-Transfer-Encoding: base64\r\n";
    head += "Content-Disposition: attachment" + quotedParameter("filename", name) + "\r\n\r\n";
    if (Status written = sink(head); !written.ok())
        return written;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(AttachmentChunk);
        // An empty read counts as failed only when the file reports an error.
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return failure(QStringLiteral("读取附件 %1 出错: %2").arg(path, file.errorString()));
        if (Status written = sink(base64Lines(chunk)); !written.ok())
            return written;
    }
    return success();
}

} // namespace

QByteArray rfc5322Date(const QDateTime &moment)
{
    static const char *days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = moment.date();
    const QTime time = moment.time();
    // offsetFromUtc is in seconds; in minutes, 480 prints "+0800" and -330 prints "-0530".
    // dayOfWeek runs from 1 (Monday) to 7, hence the -1.
    const int offset = moment.offsetFromUtc() / 60;
    const int absolute = std::abs(offset);
    return QByteArray(days[date.dayOfWeek() - 1]) + ", " +
           QByteArray::number(date.day()).rightJustified(2, '0') + " " + months[date.month() - 1] + " " +
           QByteArray::number(date.year()) + " " + time.toString(QStringLiteral("HH:mm:ss")).toLatin1() +
           " " + (offset < 0 ? "-" : "+") + QByteArray::number(absolute / 60).rightJustified(2, '0') +
           QByteArray::number(absolute % 60).rightJustified(2, '0');
}

QByteArray newMessageId(const QString &fromAddress)
{
    const qsizetype at = fromAddress.lastIndexOf(QLatin1Char('@'));
    // The domain is what follows the last '@'; with no '@', or an empty or unusable domain,
    // orvo.localhost is used.
    QByteArray domain = at < 0 ? QByteArray() : fromAddress.mid(at + 1).toLatin1();
    if (domain.isEmpty() || !isUsableAddress(QString::fromLatin1(domain)))
        domain = "orvo.localhost";
    // The current milliseconds and a random 64-bit number, both in base 36, make the local part.
    return QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + "." +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36) + "@" + domain;
}

QString fileNameOfPath(const QString &path)
{
    // The last '/' or '\' cuts: "C:\a\b.txt" gives "b.txt", and with neither, cut is -1 and the
    // whole path is kept.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

Status composeMail(const OutgoingMail &mail, const MailSink &sink)
{
    QByteArray head = headers(mail);
    const QByteArray body = base64Lines(crlfText(mail.body));
    if (mail.attachmentPaths.isEmpty())
        return sink(head + textPartHeaders() + "\r\n" + body);

    const QByteArray boundary =
        "----=_OrvoPart_" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    // A random boundary for each mail; the headers end here, a preamble follows, and the body is
    // the first part.
    head += "Content-Type: multipart/mixed;\r\n\tboundary=\"" + boundary + "\"\r\n\r\n";
    head += "This is a multi-part message in MIME format.\r\n";
    head += "\r\n--" + boundary + "\r\n" + textPartHeaders() + "\r\n" + body;
    if (Status written = sink(head); !written.ok())
        return written;
    for (const QString &path : mail.attachmentPaths) {
        if (Status written = writeAttachment(path, boundary, sink); !written.ok())
            return written;
    }
    // The closing delimiter, with its trailing "--", ends the multipart.
    return sink("\r\n--" + boundary + "--\r\n");
}

} // namespace orvo::mail
