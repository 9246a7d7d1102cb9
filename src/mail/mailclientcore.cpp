/*
 * Holds what the POP3 and SMTP clients share. MailExchange wraps one session's connection, its
 * time-out and the keywords the server offered. MailClientThread forwards every job to its
 * MailThread and keeps the last error text behind a mutex, so any thread can read it. A session
 * ends after shortenForQuit has capped the wait for its QUIT.
 */
#include "mail/mailclientcore.h"

#include "mail/mailthread.h"

#include <algorithm>

namespace orvo::mail {

namespace {

constexpr int QuitTimeoutMs = 10000;

} // namespace

MailExchange::MailExchange(const MailSecurity &security, const std::atomic<bool> *cancel, int timeoutMs)
    : connection(security, cancel), timeoutMs(timeoutMs), m_implicitTls(security.implicitTls)
{
}

Status MailExchange::open(const QString &host, int port)
{
    return connection.open(host, port, m_implicitTls || isImplicitTlsPort(port), timeoutMs);
}

bool MailExchange::canStartTls(const QByteArray &keyword) const
{
    return !connection.isEncrypted() && offers(keyword);
}

Status MailExchange::send(const QByteArray &bytes)
{
    Status written = connection.write(bytes, timeoutMs);
    // A failed write is returned as it is; otherwise flush waits until every queued byte has left,
    // so the next reply answers these bytes.
    return written.ok() ? connection.flush(timeoutMs) : written;
}

Error MailExchange::garbled(const QString &shown)
{
    connection.close();
    return Error{QStringLiteral("服务器回复无法识别: %1").arg(shown)};
}

bool MailExchange::offers(const QByteArray &keyword) const
{
    for (const QByteArray &line : keywords) {
        // Only the first space-separated word counts, upper-cased, so keyword must be upper case:
        // "starttls" matches STARTTLS and "AUTH PLAIN" matches AUTH.
        if (line.split(' ').value(0).toUpper() == keyword)
            return true;
    }
    return false;
}

void MailExchange::shortenForQuit()
{
    // Only ever shortens: a 5000 ms time-out stays 5000, while 60000 becomes 10000.
    timeoutMs = std::min(timeoutMs, QuitTimeoutMs);
}

Error refusedByServer(const QString &reason)
{
    return Error{QStringLiteral("服务器拒绝: %1").arg(reason)};
}

QByteArray saslPlainResponse(const QByteArray &user, const QByteArray &password)
{
    return ('\0' + user + '\0' + password).toBase64();
}

MailClientThread::MailClientThread(const QString &threadName)
    : m_thread(std::make_unique<MailThread>(threadName))
{
}

MailClientThread::~MailClientThread() = default;

void MailClientThread::run(const std::function<void()> &job) const
{
    m_thread->run(job);
}

void MailClientThread::post(std::function<void()> job)
{
    m_thread->post(std::move(job));
}

bool MailClientThread::isCurrent() const
{
    return m_thread->isCurrent();
}

void MailClientThread::setSecurity(const MailSecurity &security)
{
    // Assigned on the client's thread, so m_security is only ever touched there.
    run([&] { m_security = security; });
}

void MailClientThread::remember(const QString &error)
{
    QMutexLocker lock(&m_errorLock);
    m_error = error;
}

QString MailClientThread::errorText() const
{
    QMutexLocker lock(&m_errorLock);
    return m_error;
}

} // namespace orvo::mail
