#include "mailer/batchsend.h"

#include "mail/headertext.h"
#include "mail/smtpsender.h"

#include <algorithm>

namespace orvo::mailer {

QStringList RecipientArray(const QString &recipientText)
{
    if (!recipientText.contains(QLatin1Char(';')))
        return {recipientText};
    return recipientText.split(QLatin1Char(';'));
}

QString recipientRefusal(const QString &element)
{
    const QString address = element.trimmed();
    if (address.isEmpty())
        return QStringLiteral("收件人为空");
    // Beyond ASCII the sender decides: it goes whole with SMTPUTF8 or fails
    // with the reason.
    const bool ascii =
        std::all_of(address.begin(), address.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!address.contains(QLatin1Char('@')) ||
        !(ascii ? mail::isUsableAddress(address) : mail::isUsableInternationalAddress(address)))
        return QStringLiteral("收件人地址无效");
    return {};
}

QString batchStatusText(int total, int sent, int successes)
{
    return QStringLiteral("[邮件发送信息]  总发送邮件:%1封   已发送邮件:%2封   成功发送:%3封")
        .arg(total)
        .arg(sent)
        .arg(successes);
}

QString batchSummaryQuestion(int total, int successes)
{
    return QStringLiteral("\r\n\r\n  您是否要关闭dede?\r\n\r\n\r\n\r\n邮件发送信息\r\n"
                          "-------------------------------------\r\n    总发送邮件:%1封\r\n"
                          "    发送成功的邮件:%2封\r\n\r\n")
        .arg(total)
        .arg(successes);
}

QString batchSummaryTitle()
{
    return QStringLiteral("是否关闭doro?");
}

QString failureDetails(const QList<FailedRecipient> &failures)
{
    QStringList lines;
    for (const FailedRecipient &failure : failures)
        lines << QStringLiteral("%1: %2").arg(failure.recipient, failure.error);
    return lines.join(QLatin1Char('\n'));
}

BatchSend::BatchSend(SenderAccount account, BatchMail mail, QStringList recipients, QObject *parent)
    : QObject(parent), m_account(std::move(account)), m_mail(std::move(mail)),
      m_recipients(std::move(recipients))
{
}

BatchSend::~BatchSend() = default;

Status BatchSend::sendTo(mail::SmtpSender &sender, const QString &recipient)
{
    if (const QString refusal = recipientRefusal(recipient); !refusal.isEmpty())
        return failure(refusal);
    const QString address = recipient.trimmed();
    // The sender logs in again by itself when the connection is gone. A mail
    // that failed before any of it was handed over gets more tries: one when
    // the connection that served the earlier mails had quietly gone, and one
    // on a fresh connection after a temporary failure (a 4xx reply, a
    // connection lost), also when that failure came right after a new log-in.
    bool staleRetried = false;
    bool temporaryRetried = false;
    for (;;) {
        const bool wasConnected = sender.isConnected();
        Status sent = sender.send(m_mail.subject, m_mail.body, address, m_account.address, m_account.address);
        if (sent.ok() || !sender.lastSendWasTemporary() || sender.lastSendMayHaveArrived() || stopped())
            return sent;
        if (wasConnected && !sender.isConnected() && !staleRetried) {
            staleRetried = true;
            continue;
        }
        if (temporaryRetried)
            return sent;
        temporaryRetried = true;
        if (sender.isConnected())
            sender.quit(); // the try goes over a fresh connection
    }
}

BatchSummary BatchSend::run(const std::atomic<bool> *stop)
{
    m_stop = stop;
    BatchSummary summary;
    summary.total = int(m_recipients.size());
    // A sender of its own: the attachments are this batch's, not the process's.
    mail::SmtpSender sender;
    sender.setSecurity(m_account.security);
    for (const QString &path : m_mail.attachments) {
        // A mail without an attachment the user chose is not the mail meant:
        // nobody gets it, and each recipient's failure says why.
        if (Status added = sender.addAttachmentFile(path); !added.ok()) {
            for (const QString &recipient : std::as_const(m_recipients))
                summary.failures.append({recipient, added.error()});
            Q_EMIT progress(summary.total, summary.total, 0);
            Q_EMIT finished(summary);
            return summary;
        }
    }
    summary.logIn = sender.connect(m_account.smtpServer, m_account.smtpPort, m_account.login,
                                   m_account.password, ConnectTimeoutMs);
    if (!summary.logIn.ok()) {
        Q_EMIT finished(summary);
        return summary;
    }
    int sent = 0;
    for (const QString &recipient : std::as_const(m_recipients)) {
        if (stopped())
            break;
        if (const Status sent = sendTo(sender, recipient); sent.ok())
            ++summary.successes;
        else
            summary.failures.append({recipient, sent.error()});
        Q_EMIT progress(summary.total, ++sent, summary.successes);
    }
    sender.quit();
    Q_EMIT finished(summary);
    return summary;
}

} // namespace orvo::mailer
