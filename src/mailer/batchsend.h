#pragma once

#include "core/result.h"
#include "mail/mailsecurity.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

namespace orvo::mail {
class SmtpSender;
}

namespace orvo::mailer {

// The mailbox the batch goes out from: the account chosen at log-in.
struct SenderAccount {
    QString address;
    QString login;
    QString password;
    QString smtpServer;
    int smtpPort = 0;
    mail::MailSecurity security;
};

// The mail every recipient gets. The attachments are the sender window's own.
struct BatchMail {
    QString subject;
    QString body;
    QStringList attachments;
};

struct FailedRecipient {
    QString recipient;
    QString error;
};

struct BatchSummary {
    // The log-in, or why it failed. A batch that ends before it (an
    // attachment that cannot be read fails every recipient) never failed it.
    Status logIn = success();
    int total = 0;
    int successes = 0;
    QList<FailedRecipient> failures;
};

// The recipients of one send: the text split at every ";", a trailing ";"
// giving an empty last element; a text without ";" is one element. Elements
// are neither trimmed nor dropped: an unusable one counts as a failure.
QStringList RecipientArray(const QString &recipientText);

// Why an element cannot be sent to as one recipient (an empty text when it
// can): it must be one bare address, so that nothing in it reaches the SMTP
// dialogue as a command, a second recipient or a display name.
QString recipientRefusal(const QString &element);

// The hint line's progress text after each mail.
QString batchStatusText(int total, int sent, int successes);
// The question shown when the batch has ended.
QString batchSummaryQuestion(int total, int successes);
QString batchSummaryTitle();
// One line per failed recipient with the server's answer.
QString failureDetails(const QList<FailedRecipient> &failures);

// Sends one mail to each recipient over one SMTP connection, logging in again
// when the server drops it in the middle. A mail that failed for a temporary
// reason (a 4xx reply, a connection lost) before any of it reached the server
// is tried again on a fresh connection, so a connection limit or a busy
// server loses no recipient and none gets two.
class BatchSend : public QObject {
    Q_OBJECT
public:
    static constexpr int ConnectTimeoutMs = 30000;

    BatchSend(SenderAccount account, BatchMail mail, QStringList recipients, QObject *parent = nullptr);
    ~BatchSend() override;

    // The whole batch on the calling thread (a worker thread: it blocks);
    // `stop`, when given, ends it like cancel().
    BatchSummary run(const std::atomic<bool> *stop = nullptr);
    // Ends the batch after the mail being sent; the rest is not sent.
    void cancel() { m_cancelled = true; }

Q_SIGNALS:
    // After each recipient: how many in all, how many handed over, how many sent.
    void progress(int total, int sent, int successes);
    void finished(const orvo::mailer::BatchSummary &summary);

private:
    Status sendTo(mail::SmtpSender &sender, const QString &recipient);

    SenderAccount m_account;
    BatchMail m_mail;
    QStringList m_recipients;
    bool stopped() const { return m_cancelled || (m_stop && *m_stop); }

    std::atomic<bool> m_cancelled{false};
    const std::atomic<bool> *m_stop = nullptr;
};

} // namespace orvo::mailer

Q_DECLARE_METATYPE(orvo::mailer::BatchSummary)
