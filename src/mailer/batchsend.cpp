#include "mailer/batchsend.h"

#include "mail/headertext.h"
#include "mail/smtpsender.h"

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
    if (!address.contains(QLatin1Char('@')) || !mail::isUsableAddress(address))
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

bool BatchSend::sendTo(mail::SmtpSender &sender, const QString &recipient, QString &error)
{
    error = recipientRefusal(recipient);
    if (!error.isEmpty())
        return false;
    const QString address = recipient.trimmed();
    // The sender logs in again by itself when the connection is gone; a mail
    // that failed on the way out of a dropped connection gets one more try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool wasConnected = sender.isConnected();
        const Status sent =
            sender.send(m_mail.subject, m_mail.body, address, m_account.address, m_account.address);
        if (sent.ok())
            return true;
        error = sent.error();
        if (!wasConnected || sender.isConnected() || sender.lastSendMayHaveArrived())
            return false;
    }
    return false;
}

BatchSummary BatchSend::run()
{
    BatchSummary summary;
    summary.total = int(m_recipients.size());
    // A sender of its own: the attachments are this batch's, not the process's.
    mail::SmtpSender sender;
    sender.setSecurity(m_account.security);
    for (const QString &path : m_mail.attachments) {
        // A mail without an attachment the user chose is not the mail meant:
        // nobody gets it, and each recipient's failure says why.
        if (Status added = sender.addAttachmentFile(path); !added.ok()) {
            summary.connected = true;
            for (const QString &recipient : std::as_const(m_recipients))
                summary.failures.append({recipient, added.error()});
            emit progress(summary.total, summary.total, 0);
            emit finished(summary);
            return summary;
        }
    }
    const Status connected = sender.connect(m_account.smtpServer, m_account.smtpPort, m_account.login,
                                            m_account.password, ConnectTimeoutMs);
    summary.connected = connected.ok();
    if (!connected.ok()) {
        summary.connectError = connected.error();
        emit finished(summary);
        return summary;
    }
    int sent = 0;
    for (const QString &recipient : std::as_const(m_recipients)) {
        if (m_cancelled)
            break;
        QString error;
        if (sendTo(sender, recipient, error))
            ++summary.successes;
        else
            summary.failures.append({recipient, error});
        emit progress(summary.total, ++sent, summary.successes);
    }
    sender.quit();
    emit finished(summary);
    return summary;
}

} // namespace orvo::mailer
