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
// and dot-terminated blocks in. Every exchange has an overall deadline: a line
// must arrive whole within the time-out given to the call; a block or a write
// starts with the time-out and earns more only by moving at least
// MinimumBytesPerSecond, so a peer that trickles a byte now and then cannot
// hold the connection for ever. Waits end early when the cancel flag goes up. Used only on
// the thread that opened it. Any failure other than a server's refusal leaves
// the connection closed, since the reply stream can no longer be trusted.
class MailConnection {
public:
    // A status or reply line longer than this is treated as garbage.
    static constexpr qsizetype MaxLineLength = 8192;
    // The slowest transfer a block or a write is allowed to go on at.
    static constexpr qint64 MinimumBytesPerSecond = 1024;

    // A deadline that data moving at bytesPerSecond or faster keeps from
    // expiring; it never lies further ahead than the time-out.
    class ProgressDeadline {
    public:
        explicit ProgressDeadline(int timeoutMs, qint64 bytesPerSecond = MinimumBytesPerSecond);
        void progressed(qint64 bytes);
        const QDeadlineTimer &timer() const { return m_timer; }
        // The next wait: at most sliceMs, never past the deadline.
        int slice(int sliceMs) const;

    private:
        QDeadlineTimer m_timer;
        qint64 m_timeoutMs;
        qint64 m_bytesPerSecond;
    };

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

    // One line without its line end, arrived whole within the time-out.
    Result<QByteArray> readLine(int timeoutMs);
    // One line within a deadline shared by several lines (a multi-line reply),
    // of at most maxLength bytes (an IMAP search lists every hit on one line).
    Result<QByteArray> readLine(ProgressDeadline &deadline, qsizetype maxLength = MaxLineLength);
    // The data of a multi-line reply up to its terminating dot line, unstuffed,
    // handed to sink piece by piece. A failing sink closes the connection.
    using Sink = std::function<Status(const QByteArray &piece)>;
    Status readDotTerminated(int timeoutMs, const Sink &sink);
    // Exactly count bytes (an IMAP literal), handed to sink piece by piece.
    Status readExactly(qint64 count, ProgressDeadline &deadline, const Sink &sink);

private:
    // Cancelled or timed out: the failure to return; otherwise keep waiting.
    std::optional<Status> stopWaiting(const QDeadlineTimer &deadline, const QString &timeoutText);
    Status waitForEncryption(const QDeadlineTimer &deadline);
    Status fail(const QString &message);
    Status waitForData(ProgressDeadline &deadline);
    Status drainTo(qint64 queuedAtMost, int timeoutMs);
    void compactBuffer();

    MailSecurity m_security;
    const std::atomic<bool> *m_cancel;
    std::unique_ptr<net::StreamSocket> m_socket;
    QByteArray m_buffer;
    qsizetype m_readPos = 0;
};

} // namespace orvo::mail
