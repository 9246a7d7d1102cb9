#pragma once

#include "core/result.h"
#include "mail/mailclientcore.h"
#include "mail/mailsecurity.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace orvo::mail {

// A recipient in any script, for a server that takes SMTPUTF8: the
// characters kept out of an ASCII address are kept out here too, and so is
// every control, blank and line-breaking character, so that nothing but the
// one address reaches the command.
bool isUsableInternationalAddress(const QString &address);

// The SMTP client (RFC 5321) of the process, with its one attachment list.
//
// Calls block the calling worker thread (each reply, all its lines, bounded by
// the time-out given to connect); never call them from the UI thread. Any thread
// may call; calls run one after another on the client's own thread.
//
// connect logs in once (EHLO, STARTTLS when offered, AUTH PLAIN or LOGIN when
// offered); every send then goes over that connection. Port 465 (or
// MailSecurity::implicitTls) is encrypted from the start. Certificates are
// checked against the system's trust store plus extraCaCertificates; a
// password goes over an unencrypted connection only to a loopback host,
// unless allowPlainPassword. When the server has closed the connection
// between two sends, send logs in again with the same account.
//
// The attachment list belongs to the process: clearing or adding affects every
// later send, whoever sends; a send leaves it as it is. Attachments are read
// from disk piece by piece while the mail is sent.
class SmtpSender {
public:
    SmtpSender();
    ~SmtpSender();
    Q_DISABLE_COPY_MOVE(SmtpSender)

    // The sender of the process.
    static SmtpSender &shared();

    void setSecurity(const MailSecurity &security) { m_core.setSecurity(security); }

    // Logs in; an open connection is first ended with QUIT.
    Status connect(const QString &server, int port, const QString &user, const QString &password,
                   int timeoutMs);
    bool isConnected() const;

    void clearAttachments();
    // Attaches the file to every following send under its file name. Fails,
    // adding nothing, when the path is not a readable file.
    Status addAttachmentFile(const QString &path);
    QStringList attachments() const;
    // Header lines every following send adds (whole, ASCII, no line ends),
    // like the attachments the process's; clearAttachments clears them too.
    void setExtraHeaders(const QList<QByteArray> &lines);

    // Sends one mail. recipients: addresses separated by "," or ";". sender
    // and replyTo: "display name <address>", or a bare address. Subject and
    // display names go out as GBK labelled "gb2312". A recipient the server
    // refuses fails the whole send (nothing is sent). A recipient with
    // characters beyond ASCII goes out whole with SMTPUTF8 when the server
    // offers it; otherwise the send fails before any command.
    Status send(const QString &subject, const QString &body, const QString &recipients, const QString &sender,
                const QString &replyTo);

    // Ends the connection with QUIT.
    void quit();

    // Ends the exchange in progress at once (any thread): the send fails and
    // the connection is dropped, so a mail cut short is not delivered.
    void cancel();

    // The text of the last failure.
    QString errorText() const { return m_core.errorText(); }

    // Whether the last send, when it failed, may still have left its mail with
    // the server: the whole mail had been handed over before the failure. A
    // send that failed earlier can be repeated without a double delivery.
    bool lastSendMayHaveArrived() const { return m_mayHaveArrived; }

    // Whether the last send failed for a reason that another try on a new
    // connection may not meet: a 4xx reply, or the connection lost, before
    // any of the mail was handed over. Refusals (5xx), addresses and
    // attachments refused here, certificates and cancels are final.
    bool lastSendWasTemporary() const { return m_temporaryFailure; }

private:
    struct Session;
    struct Account {
        QString server;
        int port = 0;
        QString user;
        QString password;
        int timeoutMs = 0;
    };
    Status login(const Account &account);
    Status transmit(Session &session, const QString &subject, const QString &body, const QString &recipients,
                    const QString &sender, const QString &replyTo, const QStringList &files);
    // Ends the connection with QUIT.
    void closeSession();

    Account m_account; // used on the client's thread only
    std::atomic<bool> m_mayHaveArrived{false};
    std::atomic<bool> m_temporaryFailure{false};
    bool m_finalFailure = false; // used on m_thread only
    int m_refusalCode = 0;       // used on m_thread only
    mutable QMutex m_lock;       // guards m_attachments and m_extraHeaders
    QStringList m_attachments;
    QList<QByteArray> m_extraHeaders;
    MailClientCore<Session> m_core;
};

} // namespace orvo::mail
