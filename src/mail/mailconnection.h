#pragma once

#include "core/result.h"
#include "mail/mailsecurity.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace orvo::net {
class StreamSocket;
}

namespace orvo::mail {

// One blocking connection to a mail server over the network module's socket: lines out, lines
// and dot-terminated blocks in. Every wait for data is bounded by the time-out
// given to the call and ends early when the cancel flag goes up. Used only on
// the thread that opened it. Any failure other than a server's refusal leaves
// the connection closed, since the reply stream can no longer be trusted.
class MailConnection {
public:
    // A status or reply line longer than this is treated as garbage.
    static constexpr qsizetype MaxLineLength = 8192;

    MailConnection(MailSecurity security, const std::atomic<bool> *cancel);
    ~MailConnection();
    MailConnection(const MailConnection &) = delete;
    MailConnection &operator=(const MailConnection &) = delete;

    Status open(const QString &host, int port, bool implicitTls, int timeoutMs);
    // Upgrades to TLS after the server accepted STLS or STARTTLS.
    Status startTls(int timeoutMs);
    void close();

    bool isOpen() const;
    bool isEncrypted() const;
    bool isLoopback() const;
    bool passwordAllowed() const;
    // The local address as an SMTP address literal body ("127.0.0.1", "IPv6:::1").
    QByteArray localAddress() const;
    // Bytes received but not yet read (STARTTLS must start from an empty buffer).
    bool hasUnreadData() const { return m_buffer.size() > m_readPos; }

    // Sends bytes; waits while more than a bounded amount is still queued.
    Status write(const QByteArray &bytes, int timeoutMs);
    // Waits until everything written has left.
    Status flush(int timeoutMs);

    // One line without its line end.
    Result<QByteArray> readLine(int timeoutMs);
    // The data of a multi-line reply up to its terminating dot line, unstuffed,
    // handed to sink piece by piece. A failing sink closes the connection.
    using Sink = std::function<Status(const QByteArray &piece)>;
    Status readDotTerminated(int timeoutMs, const Sink &sink);

private:
    // Cancelled or timed out: the failure to return; otherwise keep waiting.
    std::optional<Status> stopWaiting(const QDeadlineTimer &deadline, const QString &timeoutText);
    Status waitForEncryption(const QDeadlineTimer &deadline);
    Status fail(const QString &message);
    Status waitForData(int timeoutMs);
    void compactBuffer();

    MailSecurity m_security;
    const std::atomic<bool> *m_cancel;
    std::unique_ptr<net::StreamSocket> m_socket;
    QByteArray m_buffer;
    qsizetype m_readPos = 0;
};

} // namespace orvo::mail
