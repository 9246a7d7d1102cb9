#pragma once

#include "core/result.h"
#include "mail/mailconnection.h"
#include "mail/mailsecurity.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace orvo::mail {

class MailThread;

// One session with a POP3 or SMTP server, as both protocols hold it: the
// connection, the time-out every wait of the session keeps to and the
// keywords the server offered (CAPA, EHLO). Each protocol's session derives
// from it and adds its own commands and replies. Used on the client's thread.
class MailExchange {
public:
    MailExchange(const MailSecurity &security, const std::atomic<bool> *cancel, int timeoutMs);

    // Opens the connection, encrypted from the start when the security asks
    // for it or the port is one where TLS comes first.
    Status open(const QString &host, int port);
    // Whether the server offered the upgrade to TLS (STLS, STARTTLS) on a
    // connection that is not encrypted yet.
    bool canStartTls(const QByteArray &keyword) const;
    // The upgrade once the server has accepted it.
    Status startTls() { return connection.startTls(timeoutMs); }

    // Sends bytes and waits until they have left.
    Status send(const QByteArray &bytes);
    Status sendLine(const QByteArray &line) { return send(line + "\r\n"); }

    // A reply that follows neither protocol: the connection is closed, since
    // what comes after it cannot be trusted; shown is the reply as reported.
    Error garbled(const QString &shown);

    // Whether a keyword line starts with this keyword, in any case.
    bool offers(const QByteArray &keyword) const;
    // The ending QUIT does not wait longer than this.
    void shortenForQuit();

    MailConnection connection;
    int timeoutMs;
    QList<QByteArray> keywords; // as the server listed them, one a line

private:
    bool m_implicitTls;
};

// A refusal of the server, with its reason.
Error refusedByServer(const QString &reason);
// The initial response of SASL PLAIN: no authorization identity, user, password.
QByteArray saslPlainResponse(const QByteArray &user, const QByteArray &password);

// What the POP3 and the SMTP client of the process share around their
// session: the thread it lives on (every call runs there, one after another,
// blocking its caller), the security of new connections, the cancel flag the
// connection watches and the text of the last failure.
class MailClientThread {
public:
    explicit MailClientThread(const QString &threadName);
    ~MailClientThread();
    Q_DISABLE_COPY_MOVE(MailClientThread)

    void run(const std::function<void()> &job) const;
    // Queues job on the client's thread and returns at once.
    void post(std::function<void()> job);
    bool isCurrent() const;

    void setSecurity(const MailSecurity &security);
    const MailSecurity &security() const { return m_security; } // on the client's thread

    void remember(const QString &error);
    QString errorText() const;

    std::atomic<bool> cancel{false};

private:
    std::unique_ptr<MailThread> m_thread;
    MailSecurity m_security; // used on the client's thread only
    mutable QMutex m_errorLock;
    QString m_error;
};

// The client's thread with its one session of the protocol's Session type.
template <typename Session> class MailClientCore : public MailClientThread {
public:
    using MailClientThread::MailClientThread;
    ~MailClientCore()
    {
        // Drops the connection without QUIT; each client says what that means.
        run([this] { session.reset(); });
    }

    // Runs job on the client's thread and keeps the error of a failure.
    template <typename R, typename Job> R call(Job job)
    {
        std::optional<R> result;
        run([&] { result.emplace(job()); });
        if (!result->ok())
            remember(result->error());
        return std::move(*result);
    }

    bool isConnected() const
    {
        bool connected = false;
        run([&] { connected = isOpen(); });
        return connected;
    }

    // On the client's thread only.
    bool isOpen() const { return session && session->connection.isOpen(); }
    std::unique_ptr<Session> newSession(int timeoutMs) const
    {
        return std::make_unique<Session>(security(), &cancel, timeoutMs);
    }
    // Ends the session; sayQuit(session) is asked to end it politely first
    // when it is still open, within the shortened time-out.
    template <typename Quit> void endSession(Quit sayQuit)
    {
        if (isOpen()) {
            session->shortenForQuit();
            sayQuit(*session);
        }
        session.reset();
    }
    void dropSession() { session.reset(); }

    std::unique_ptr<Session> session; // used on the client's thread only
};

} // namespace orvo::mail
