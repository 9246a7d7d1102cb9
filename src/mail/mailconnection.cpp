/*
 * Runs one blocking connection over the network module's StreamSocket. Received bytes gather in
 * m_buffer and are consumed from m_readPos by the line, dot-terminated and exact-count readers.
 * Every wait is cut into slices of at most 50 ms, so stopWaiting sees the cancel flag or an
 * expired deadline between them. ProgressDeadline lets writes and block reads earn time back as
 * bytes move. Transport failures go through fail(), which closes the socket and clears the buffer.
 */
#include "mail/mailconnection.h"

#include "mail/dotcodec.h"

#include "net/network.h"

#include <QDeadlineTimer>

namespace orvo::mail {

namespace {

// Waits are cut into slices so that a cancel request is seen quickly.
constexpr int WaitSliceMs = 50;
// write() returns once at most 1 MiB is still queued, so a large body streams out instead of
// piling up in the socket.
constexpr qint64 MaxQueuedWrite = 1 << 20;
constexpr qsizetype ReadChunk = 256 * 1024;

using net::StreamSocket;

QString tlsErrorText(const StreamSocket &socket)
{
    return QStringLiteral("加密连接失败: %1").arg(socket.handshakeErrorText());
}

} // namespace

MailConnection::ProgressDeadline::ProgressDeadline(int timeoutMs, qint64 bytesPerSecond)
    : m_timer(timeoutMs), m_timeoutMs(timeoutMs), m_bytesPerSecond(bytesPerSecond)
{
}

void MailConnection::ProgressDeadline::progressed(qint64 bytes)
{
    // Nothing is earned for a line read (a rate of 0), for zero bytes, or by a timer that never
    // expires.
    if (m_bytesPerSecond <= 0 || bytes <= 0 || m_timer.isForever())
        return;
    // Capped at the time-out: a burst never buys a long silence afterwards.
    const qint64 earned = std::min<qint64>(bytes, m_timeoutMs * m_bytesPerSecond) * 1000 / m_bytesPerSecond;
    // Capped again at the time-out: with 25000 ms left, 8000 ms earned gives 30000, not 33000.
    m_timer.setRemainingTime(std::min<qint64>(m_timer.remainingTime() + earned, m_timeoutMs));
}

int MailConnection::ProgressDeadline::slice(int sliceMs) const
{
    if (m_timer.isForever())
        return sliceMs;
    // Clamped at 0, so an expired deadline gives a zero-length wait, never a negative one.
    return int(std::clamp<qint64>(m_timer.remainingTime(), 0, sliceMs));
}

MailConnection::MailConnection(MailSecurity security, const std::atomic<bool> *cancel)
    : m_security(std::move(security)), m_cancel(cancel)
{
}

MailConnection::~MailConnection()
{
    close();
}

Status MailConnection::fail(const QString &message)
{
    close();
    return failure(message);
}

void MailConnection::close()
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
    // The buffer and read position are reset, so a reopened connection starts with no leftover
    // bytes.
    m_buffer.clear();
    m_readPos = 0;
}

bool MailConnection::isOpen() const
{
    return m_socket && m_socket->state() == StreamSocket::State::Connected;
}

bool MailConnection::isEncrypted() const
{
    return m_socket && m_socket->isEncrypted();
}

bool MailConnection::isLoopback() const
{
    return m_socket && m_socket->peerIsLoopback();
}

QByteArray MailConnection::localAddress() const
{
    return m_socket ? m_socket->localAddressLiteral() : QByteArray("127.0.0.1");
}

bool MailConnection::passwordAllowed() const
{
    return mail::passwordAllowed(isEncrypted(), isLoopback(), m_security);
}

Status MailConnection::open(const QString &host, int port, bool implicitTls, int timeoutMs)
{
    // Any earlier socket is dropped first, so open also serves as a reconnect.
    close();
    // Checked before the quint16 cast below, which would otherwise wrap 65536 to 0.
    if (port <= 0 || port > 65535)
        return failure(QStringLiteral("端口号无效: %1").arg(port));
    Result<net::NetworkBackend *> network = net::networkBackend();
    if (!network)
        return failure(QStringLiteral("无法加载网络模块: %1").arg(network.error()));
    if (implicitTls && !(*network)->supportsTls())
        return failure(QStringLiteral("系统不支持加密连接"));
    m_socket = (*network)->createSocket();
    m_socket->setReadBufferSize(4 * ReadChunk);
    m_socket->setExtraCaCertificates(m_security.extraCaCertificates);
    // One deadline covers both the connect and, for implicit TLS, the handshake.
    QDeadlineTimer deadline(timeoutMs);
    m_socket->connectToHost(host, quint16(port), implicitTls);
    while (m_socket->state() != StreamSocket::State::Connected) {
        if (auto stop = stopWaiting(deadline, QStringLiteral("连接服务器 %1:%2 超时").arg(host).arg(port)))
            return *stop;
        const int slice = int(std::min<qint64>(WaitSliceMs, deadline.remainingTime()));
        // A slice that times out while the socket is still connecting loops again; only a fall
        // back to Unconnected counts as a failure.
        if (!m_socket->waitForConnected(slice) && m_socket->state() == StreamSocket::State::Unconnected)
            return fail(
                QStringLiteral("无法连接服务器 %1:%2: %3").arg(host).arg(port).arg(m_socket->errorString()));
    }
    if (!implicitTls)
        return success();
    return waitForEncryption(deadline);
}

std::optional<Status> MailConnection::stopWaiting(const QDeadlineTimer &deadline, const QString &timeoutText)
{
    // Cancel is checked first, so a cancelled wait reports the cancellation even when time has
    // also run out; both close the connection.
    if (m_cancel && m_cancel->load())
        return fail(QStringLiteral("操作已取消"));
    if (deadline.hasExpired())
        return fail(timeoutText);
    return std::nullopt;
}

Status MailConnection::waitForEncryption(const QDeadlineTimer &deadline)
{
    while (!m_socket->isEncrypted()) {
        if (auto stop = stopWaiting(deadline, QStringLiteral("加密连接超时")))
            return *stop;
        const int slice = int(std::min<qint64>(WaitSliceMs, deadline.remainingTime()));
        // Only leaving Connected is a failure; a timed-out slice loops back to the checks.
        if (!m_socket->waitForEncrypted(slice) && m_socket->state() != StreamSocket::State::Connected)
            return fail(tlsErrorText(*m_socket));
    }
    return success();
}

Status MailConnection::startTls(int timeoutMs)
{
    if (!isOpen())
        return fail(QStringLiteral("与服务器的连接已断开"));
    // Bytes already buffered came in plain text before the handshake and would then be read as if
    // they had been encrypted.
    if (hasUnreadData())
        return fail(QStringLiteral("服务器在加密开始前发送了多余的数据"));
    Result<net::NetworkBackend *> network = net::networkBackend(); // loaded when the socket was made
    if (!network || !(*network)->supportsTls())
        return fail(QStringLiteral("系统不支持加密连接"));
    m_socket->startClientEncryption();
    QDeadlineTimer deadline(timeoutMs);
    return waitForEncryption(deadline);
}

Status MailConnection::write(const QByteArray &bytes, int timeoutMs)
{
    if (!isOpen())
        return fail(QStringLiteral("与服务器的连接已断开"));
    if (m_socket->write(bytes) != bytes.size())
        return fail(QStringLiteral("发送数据失败: %1").arg(m_socket->errorString()));
    return drainTo(MaxQueuedWrite, timeoutMs);
}

Status MailConnection::flush(int timeoutMs)
{
    // drainTo reports success at once on a closed socket, since it sees nothing queued, so the
    // state is checked again here.
    if (Status drained = drainTo(0, timeoutMs); !drained.ok())
        return drained;
    if (!isOpen())
        return fail(QStringLiteral("与服务器的连接已断开"));
    return success();
}

Status MailConnection::drainTo(qint64 queuedAtMost, int timeoutMs)
{
    // Each call gets a fresh deadline that bytes leaving earn back, so a stalled peer times out
    // while a slow but moving one does not.
    ProgressDeadline deadline(timeoutMs);
    qint64 queued = isOpen() ? m_socket->bytesToWrite() : 0;
    while (queued > queuedAtMost) {
        if (auto stop = stopWaiting(deadline.timer(), QStringLiteral("发送数据超时")))
            return *stop;
        m_socket->waitForBytesWritten(deadline.slice(WaitSliceMs));
        if (!isOpen())
            return fail(QStringLiteral("发送数据时连接被服务器关闭"));
        const qint64 now = m_socket->bytesToWrite();
        if (now < queued)
            deadline.progressed(queued - now);
        queued = now;
    }
    return success();
}

void MailConnection::compactBuffer()
{
    // Moves bytes only once the consumed part is at least half the buffer: with 600 of 1000 read
    // it moves 400, with 100 of 1000 it moves nothing.
    if (m_readPos > 0 && m_readPos >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_readPos);
        m_readPos = 0;
    }
}

Status MailConnection::waitForData(ProgressDeadline &deadline)
{
    if (!m_socket)
        return fail(QStringLiteral("与服务器的连接已断开"));
    for (;;) {
        if (m_socket->bytesAvailable() > 0) {
            compactBuffer();
            const QByteArray received = m_socket->read(ReadChunk);
            m_buffer.append(received);
            deadline.progressed(received.size());
            return success();
        }
        // Bytes still available are read before a closed state is reported, so a server's last
        // reply before it closes is still delivered.
        if (m_socket->state() != StreamSocket::State::Connected)
            return fail(QStringLiteral("连接被服务器关闭"));
        if (auto stop = stopWaiting(deadline.timer(), QStringLiteral("等待服务器响应超时")))
            return *stop;
        m_socket->waitForReadyRead(deadline.slice(WaitSliceMs));
    }
}

Result<QByteArray> MailConnection::readLine(int timeoutMs)
{
    // The whole line within the time-out: bytes that trickle in do not buy
    // more time, a line is short.
    ProgressDeadline deadline(timeoutMs, 0);
    return readLine(deadline);
}

Result<QByteArray> MailConnection::readLine(ProgressDeadline &deadline, qsizetype maxLength)
{
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n', m_readPos);
        // A complete line longer than maxLength is not returned; the size check below fails it
        // instead.
        if (end >= 0 && end - m_readPos <= maxLength) {
            QByteArray line = m_buffer.mid(m_readPos, end - m_readPos);
            m_readPos = end + 1;
            if (line.endsWith('\r'))
                line.chop(1);
            return line;
        }
        // Fails as soon as more than maxLength bytes are waiting without an acceptable line end,
        // so the buffer never grows without bound.
        if (m_buffer.size() - m_readPos > maxLength)
            return fail(QStringLiteral("服务器回复的行过长")).takeError();
        ORVO_TRY(more, waitForData(deadline));
    }
}

Status MailConnection::readDotTerminated(int timeoutMs, const Sink &sink)
{
    ProgressDeadline deadline(timeoutMs);
    DotUnstuffer unstuffer;
    QByteArray piece;
    for (;;) {
        piece.clear();
        const QByteArrayView pending(m_buffer.constData() + m_readPos, m_buffer.size() - m_readPos);
        m_readPos += unstuffer.feed(pending, piece);
        if (!piece.isEmpty()) {
            Status taken = sink(piece);
            // A refusing sink closes the connection, since the rest of the block would be left
            // unread.
            if (!taken.ok())
                return fail(taken.error());
        }
        if (unstuffer.finished())
            return success();
        Status more = waitForData(deadline);
        if (!more.ok())
            return more;
    }
}

Status MailConnection::readExactly(qint64 count, ProgressDeadline &deadline, const Sink &sink)
{
    while (count > 0) {
        // Buffered bytes are taken first, and the network is waited on only when none remain.
        const qint64 ready = std::min<qint64>(count, m_buffer.size() - m_readPos);
        if (ready > 0) {
            const QByteArray piece = m_buffer.mid(m_readPos, ready);
            m_readPos += ready;
            count -= ready;
            if (Status taken = sink(piece); !taken.ok())
                return fail(taken.error());
            continue;
        }
        ORVO_TRY_STATUS(waitForData(deadline));
    }
    return success();
}

} // namespace orvo::mail
