#include "mail/pop3client.h"

#include "core/gbk.h"
#include "mail/mailclientcore.h"

#include <QDir>
#include <QTemporaryFile>
#include <QThread>

#include <deque>
#include <limits>
#include <optional>

namespace orvo::mail {

namespace {

// TOP commands kept in flight during a header scan.
constexpr int PipelineWindow = 64;
// A TOP reply larger than this is not kept (headers plus a few lines).
constexpr qsizetype MaxTopReply = 4 << 20;
constexpr qsizetype MaxListReply = 64 << 20;
// One line of a LIST or UIDL reply: a number and a size, or a number and a
// unique id of at most 70 characters. Anything longer is not such a line.
constexpr qsizetype MaxListLine = 512;
// More messages than any mailbox served over POP3 holds; a larger count is a
// broken or hostile server, not a reason to allocate.
constexpr int MaxMessages = 1000000;
// What a retrieved message may exceed the size LIST gave: servers count line
// ends differently (an LF-only store lists fewer bytes than it sends).
constexpr qint64 RetrFixedMargin = 64 * 1024;
constexpr qint64 RetrMarginDivisor = 8;
// Bytes of a retrieved message gathered before they are written out.
constexpr qsizetype TempFileWrite = 256 * 1024;
constexpr int PauseBetweenTriesMs = 500;

const QString NotConnected = QStringLiteral("未连接到邮件接收服务器");

QString serverText(const QByteArray &line)
{
    return gbk::decode(line).trimmed();
}

bool isTemporaryRefusal(const QByteArray &line)
{
    return line.contains("[IN-USE]") || line.contains("[SYS/TEMP]");
}

bool isPossibleCount(int count)
{
    return count >= 0 && count <= MaxMessages;
}

QString impossibleCount(qint64 count)
{
    return QStringLiteral("服务器报告的邮件数不合理: %1").arg(count);
}

QString fewerListed(int count)
{
    return QStringLiteral("服务器列出的邮件少于它报告的 %1 封").arg(count);
}

// The number and the value of one "number value" line of a LIST or UIDL
// reply, when the number is one of 1..count.
template <typename Use> void useNumberedLine(const QByteArray &line, int count, Use &use)
{
    const QList<QByteArray> fields = line.trimmed().split(' ');
    const int number = fields.value(0).toInt();
    if (number >= 1 && number <= count)
        use(number, fields.value(1));
}

// What a retrieved message may grow to. A listed size is the server's word:
// one near the top of the range must not overflow into a negative limit.
qint64 retrLimit(qint64 listedSize)
{
    constexpr qint64 Largest = std::numeric_limits<qint64>::max();
    const qint64 size = std::max<qint64>(listedSize, 0);
    const qint64 margin = size / RetrMarginDivisor + RetrFixedMargin;
    return size > Largest - margin ? Largest : size + margin;
}

// Marks a call as running for quit(), which must not wait for it.
class BusyFlag {
public:
    explicit BusyFlag(std::atomic<bool> &flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }
    BusyFlag(const BusyFlag &) = delete;
    BusyFlag &operator=(const BusyFlag &) = delete;

private:
    std::atomic<bool> &m_flag;
};

} // namespace

struct Pop3Client::Session : MailExchange {
    struct Pending {
        int number;
        int lines;
    };

    using MailExchange::MailExchange;

    int messageCount = -1;
    QList<qint64> listedSizes; // from the last LIST of this session
    std::deque<Pending> inflight;
    QByteArray lastRefusal; // the last -ERR line

    bool offersSasl(const QByteArray &mechanism) const
    {
        for (const QByteArray &line : keywords) {
            QList<QByteArray> words = line.toUpper().split(' ');
            if (words.value(0) == "SASL" && words.contains(mechanism))
                return true;
        }
        return false;
    }

    // The status line of a reply: the text after "+OK", or an error for
    // "-ERR" (connection kept) and anything else (connection dropped).
    Result<QByteArray> status()
    {
        Result<QByteArray> line = connection.readLine(timeoutMs);
        if (!line)
            return line;
        if (line->startsWith("+OK"))
            return line->mid(3).trimmed();
        if (line->startsWith("-ERR")) {
            lastRefusal = *line;
            const QString reason = serverText(line->mid(4));
            return refusedByServer(reason.isEmpty() ? QStringLiteral("-ERR") : reason);
        }
        return garbled(serverText(line->left(80)));
    }

    // A SASL continuation ("+ ...") or a final status.
    Result<bool> continuation()
    {
        ORVO_TRY(line, connection.readLine(timeoutMs));
        if (line->startsWith("+ ") || *line == "+")
            return true;
        if (line->startsWith("+OK"))
            return false;
        if (line->startsWith("-ERR")) {
            lastRefusal = *line;
            return refusedByServer(serverText(line->mid(4)));
        }
        return garbled(serverText(line->left(80)));
    }

    Status multiline(const MailConnection::Sink &sink)
    {
        return connection.readDotTerminated(timeoutMs, sink);
    }

    // Reads and throws away the replies of commands still in flight.
    Status drain()
    {
        while (!inflight.empty()) {
            inflight.pop_front();
            Result<QByteArray> reply = status();
            if (!reply && !connection.isOpen())
                return reply.takeError();
            if (reply) {
                Status skipped = multiline([](const QByteArray &) { return success(); });
                if (!skipped.ok())
                    return skipped;
            }
        }
        return success();
    }

    Result<QByteArray> command(const QByteArray &line)
    {
        if (Status drained = drain(); !drained.ok())
            return drained.takeError();
        if (Status sent = sendLine(line); !sent.ok())
            return sent.takeError();
        return status();
    }

    Status readCapabilities()
    {
        keywords.clear();
        Result<QByteArray> reply = command("CAPA");
        if (!reply) // a server without CAPA offers nothing beyond RFC 1939
            return connection.isOpen() ? success() : reply.status();
        ORVO_TRY(lines, collect(64 * 1024));
        for (const QByteArray &line : lines->split('\n'))
            keywords << line.trimmed();
        return success();
    }

    Status startTlsWhenOffered()
    {
        if (!canStartTls("STLS"))
            return success();
        Result<QByteArray> accepted = command("STLS");
        if (!accepted) // refused: go on unencrypted, where the password rule decides
            return connection.isOpen() ? success() : accepted.status();
        if (Status tls = startTls(); !tls.ok())
            return tls;
        return readCapabilities();
    }

    Status authenticate(const QByteArray &user, const QByteArray &password)
    {
        auto done = [](const Result<QByteArray> &reply) { return reply.status(); };
        if (offersSasl("PLAIN"))
            return done(command("AUTH PLAIN " + saslPlainResponse(user, password)));
        if (offersSasl("LOGIN"))
            return saslLogin(user, password);
        if (Status named = done(command("USER " + user)); !named.ok())
            return named;
        return done(command("PASS " + password));
    }

    Status saslLogin(const QByteArray &user, const QByteArray &password)
    {
        if (Status drained = drain(); !drained.ok())
            return drained;
        const QByteArray steps[] = {"AUTH LOGIN", user.toBase64(), password.toBase64()};
        for (qsizetype i = 0; i < 3; ++i) {
            if (Status sent = sendLine(steps[i]); !sent.ok())
                return sent;
            ORVO_TRY(more, continuation());
            if (*more != (i < 2))
                return failure(QStringLiteral("服务器的登录过程无法识别"));
        }
        return success();
    }

    // The size of one message: from this session's LIST, or asked with "LIST n".
    Result<qint64> listedSize(int number)
    {
        if (number >= 1 && number <= listedSizes.size() && listedSizes[number - 1] > 0)
            return listedSizes[number - 1];
        ORVO_TRY(reply, command("LIST " + QByteArray::number(number)));
        const QList<QByteArray> fields = reply->split(' ');
        bool ok = false;
        const qint64 size = fields.value(1).toLongLong(&ok);
        if (fields.value(0).toInt() != number || !ok || size < 0)
            return Error{QStringLiteral("服务器回复的邮件大小无法识别: %1").arg(serverText(*reply))};
        return size;
    }

    // The reply to "TOP number lines". Unless that command is already in
    // flight it is sent now; with pipelining the commands for the following
    // messages up to last are sent ahead, so that the server never waits for
    // the client between replies.
    Result<QByteArray> nextTop(int number, int lines, int last, bool pipelining)
    {
        const bool queued =
            !inflight.empty() && inflight.front().number == number && inflight.front().lines == lines;
        if (!queued) {
            if (Status drained = drain(); !drained.ok())
                return drained.takeError();
        }
        QByteArray commands;
        auto enqueue = [&](int next) {
            commands += "TOP " + QByteArray::number(next) + " " + QByteArray::number(lines) + "\r\n";
            inflight.push_back({next, lines});
        };
        if (!queued)
            enqueue(number);
        // Refilled in batches once half the window has been answered: one
        // write (and one TLS record) per batch instead of one per message.
        if (pipelining && offers("PIPELINING") && int(inflight.size()) <= PipelineWindow / 2) {
            for (int next = inflight.back().number + 1; int(inflight.size()) < PipelineWindow && next <= last;
                 ++next)
                enqueue(next);
        }
        if (!commands.isEmpty()) {
            if (Status sent = send(commands); !sent.ok())
                return sent.takeError();
        }
        inflight.pop_front();
        if (Result<QByteArray> reply = status(); !reply)
            return reply.takeError();
        return collect(MaxTopReply);
    }

    // The lines of a LIST or UIDL reply handed to use as they arrive: only the
    // values for 1..count are kept by the caller, every line is bounded and so
    // is the number of lines, so a huge reply costs no more memory than the
    // count the caller asked for.
    template <typename Use> Status numberedLines(int count, Use use)
    {
        QByteArray line;
        qsizetype total = 0;
        qint64 lines = 0;
        auto tooLong = [] { return Status(failure(QStringLiteral("服务器的回复过长"))); };
        Status read = multiline([&](const QByteArray &piece) -> Status {
            total += piece.size();
            if (total > MaxListReply)
                return tooLong();
            qsizetype at = 0;
            while (at < piece.size()) {
                const qsizetype end = piece.indexOf('\n', at);
                const qsizetype stop = end < 0 ? piece.size() : end;
                if (line.size() + (stop - at) > MaxListLine)
                    return failure(QStringLiteral("服务器回复的行过长"));
                line.append(piece.constData() + at, stop - at);
                if (end < 0)
                    break;
                if (++lines > MaxMessages)
                    return tooLong();
                useNumberedLine(line, count, use);
                line.clear();
                at = end + 1;
            }
            return success();
        });
        if (read.ok() && !line.isEmpty())
            useNumberedLine(line, count, use);
        return read;
    }

    // A multi-line reply kept in memory up to limit. A longer reply ends the
    // session rather than being read on without end.
    Result<QByteArray> collect(qsizetype limit)
    {
        QByteArray data;
        Status read = multiline([&](const QByteArray &piece) {
            if (data.size() + piece.size() > limit)
                return Status(failure(QStringLiteral("服务器的回复过长")));
            data += piece;
            return success();
        });
        ORVO_TRY_STATUS(read);
        return data;
    }
};

Pop3Client::Pop3Client() : m_core(QStringLiteral("pop3")) {}

// The core drops the connection without QUIT: unfinished deletions are undone.
Pop3Client::~Pop3Client() = default;

void Pop3Client::post(std::function<void()> work)
{
    m_core.post(std::move(work));
}

Pop3Client &Pop3Client::shared()
{
    // Never destroyed: the process ends without a QUIT of its own.
    static Pop3Client *client = new Pop3Client;
    return *client;
}

void Pop3Client::setPipelining(bool enabled)
{
    m_core.run([&] { m_pipelining = enabled; });
}

void Pop3Client::setProgressCallback(ProgressCallback callback)
{
    m_core.run([&] { m_progress = std::move(callback); });
}

bool Pop3Client::isConnected() const
{
    return m_core.isConnected();
}

template <typename T> Result<T> Pop3Client::call(const std::function<Result<T>(Session &)> &job)
{
    return m_core.call<Result<T>>([&]() -> Result<T> {
        m_core.cancel = false;
        BusyFlag busy(m_busy);
        if (!m_core.isOpen()) {
            m_core.dropSession();
            return Error{NotConnected};
        }
        Result<T> result = job(*m_core.session);
        if (!m_core.isOpen())
            m_core.dropSession();
        return result;
    });
}

Status Pop3Client::callStatus(const std::function<Status(Session &)> &job)
{
    return call<Done>(job);
}

void Pop3Client::closeSession()
{
    m_core.endSession([](Session &s) {
        // The session ends either way; the server's farewell is not needed.
        if (s.drain().ok() && s.sendLine("QUIT").ok())
            std::ignore = s.status();
    });
}

Status Pop3Client::login(const QString &server, int port, const QString &user, const QString &password,
                         int timeoutMs, bool &retry)
{
    retry = true;
    std::unique_ptr<Session> session = m_core.newSession(timeoutMs);
    Session &s = *session;
    if (Status opened = s.open(server, port); !opened.ok())
        return opened;
    if (Result<QByteArray> greeting = s.status(); !greeting)
        return greeting.takeError();
    if (Status caps = s.readCapabilities(); !caps.ok())
        return caps;
    if (Status tls = s.startTlsWhenOffered(); !tls.ok()) {
        retry = false; // a certificate that failed now fails again
        return tls;
    }
    if (!s.connection.passwordAllowed()) {
        retry = false;
        return failure(QStringLiteral("服务器 %1 不支持加密连接, 为保护密码已停止登录").arg(server));
    }
    if (Status loggedIn = s.authenticate(gbk::encode(user), gbk::encode(password)); !loggedIn.ok()) {
        retry = !s.connection.isOpen() || isTemporaryRefusal(s.lastRefusal);
        return loggedIn;
    }
    m_core.session = std::move(session);
    return success();
}

Status Pop3Client::connect(const QString &server, int port, const QString &user, const QString &password,
                           int timeoutMs, int tries)
{
    return m_core.call<Status>([&] {
        m_core.cancel = false;
        BusyFlag busy(m_busy);
        closeSession();
        for (int attempt = 1;; ++attempt) {
            bool retry = false;
            Status result = login(server, port, user, password, timeoutMs, retry);
            if (result.ok() || !retry || attempt >= tries || m_core.cancel)
                return result;
            QThread::msleep(PauseBetweenTriesMs);
        }
    });
}

Result<int> Pop3Client::stat()
{
    return call<int>([](Session &s) -> Result<int> {
        ORVO_TRY(reply, s.command("STAT"));
        bool ok = false;
        const int count = reply->split(' ').value(0).toInt(&ok);
        if (!ok)
            return Error{QStringLiteral("服务器回复的邮件数无法识别: %1").arg(serverText(*reply))};
        if (!isPossibleCount(count))
            return Error{impossibleCount(count)};
        s.messageCount = count;
        return count;
    });
}

Result<QList<qint64>> Pop3Client::listSizes(int count)
{
    return call<QList<qint64>>([count](Session &s) -> Result<QList<qint64>> {
        if (!isPossibleCount(count))
            return Error{impossibleCount(count)};
        ORVO_TRY(reply, s.command("LIST"));
        // Grown with what the server lists, never sized by the count it claims.
        QList<qint64> sizes;
        Status read = s.numberedLines(count, [&](int number, const QByteArray &size) {
            if (number > sizes.size())
                sizes.resize(number, 0);
            sizes[number - 1] = std::max<qint64>(size.toLongLong(), 0);
        });
        ORVO_TRY_STATUS(read);
        if (sizes.size() < count)
            return Error{fewerListed(count)};
        if (s.messageCount < 0)
            s.messageCount = count;
        s.listedSizes = sizes;
        return sizes;
    });
}

Result<QStringList> Pop3Client::uidl(int count)
{
    return call<QStringList>([count](Session &s) -> Result<QStringList> {
        if (!isPossibleCount(count))
            return Error{impossibleCount(count)};
        ORVO_TRY(reply, s.command("UIDL"));
        QStringList ids;
        Status read = s.numberedLines(count, [&](int number, const QByteArray &id) {
            if (number > ids.size())
                ids.resize(number);
            ids[number - 1] = QString::fromLatin1(id);
        });
        ORVO_TRY_STATUS(read);
        if (ids.size() < count)
            return Error{fewerListed(count)};
        return ids;
    });
}

Result<MailInfo> Pop3Client::top(int messageNumber, int lines)
{
    return call<MailInfo>([&](Session &s) -> Result<MailInfo> {
        ORVO_TRY(reply, s.nextTop(messageNumber, lines, s.messageCount, m_pipelining));
        return parseMail(*reply);
    });
}

Status Pop3Client::topEach(int first, int last, int lines, const TopReply &onReply)
{
    return callStatus([&](Session &s) -> Status {
        for (int number = first; number <= last; ++number) {
            const Result<QByteArray> reply = s.nextTop(number, lines, last, m_pipelining);
            if (!reply && !s.connection.isOpen())
                return reply.takeError();
            if (!onReply(number, reply))
                break;
        }
        return success();
    });
}

Result<MailInfo> Pop3Client::retr(int messageNumber)
{
    return retr(messageNumber, -1);
}

Result<MailInfo> Pop3Client::retr(int messageNumber, qint64 maxBytes)
{
    return call<MailInfo>([&](Session &s) -> Result<MailInfo> {
        ORVO_TRY(listed, s.listedSize(messageNumber));
        const qint64 limit = retrLimit(*listed);
        if (Result<QByteArray> reply = s.command("RETR " + QByteArray::number(messageNumber)); !reply)
            return reply.takeError();
        auto file =
            std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/orvo-mail-XXXXXX.eml"));
        if (!file->open()) {
            s.connection.close();
            return Error{QStringLiteral("无法创建临时文件: %1").arg(file->errorString())};
        }
        // The pieces (about one TLS record each) are gathered into larger
        // writes: one write per piece meant thousands of system calls for a
        // large mail.
        QByteArray pending;
        auto writePending = [&]() -> Status {
            if (file->write(pending) != pending.size())
                return failure(QStringLiteral("写入临时文件出错: %1").arg(file->errorString()));
            pending.clear();
            return success();
        };
        qint64 written = 0;
        Status received = s.multiline([&](const QByteArray &piece) -> Status {
            written += piece.size();
            if (maxBytes >= 0 && written > maxBytes)
                return failure(QStringLiteral("邮件超过允许的大小 %1 字节").arg(maxBytes));
            if (written > limit)
                return failure(QStringLiteral("邮件超过服务器报告的大小 %1 字节").arg(*listed));
            pending += piece;
            if (pending.size() >= TempFileWrite) {
                if (Status flushed = writePending(); !flushed.ok())
                    return flushed;
            }
            if (m_progress)
                m_progress(ProgressMessageData, messageNumber, piece.size());
            if (m_core.cancel)
                return failure(QStringLiteral("下载已取消"));
            return success();
        });
        ORVO_TRY_STATUS(received);
        if (Status flushed = writePending(); !flushed.ok())
            return flushed.takeError();
        if (!file->flush())
            return Error{QStringLiteral("写入临时文件出错: %1").arg(file->errorString())};
        file->setAutoRemove(false);
        const QString path = file->fileName();
        file.reset();
        return parseMailFile(path, true);
    });
}

Status Pop3Client::dele(int messageNumber)
{
    return callStatus([&](Session &s) -> Status {
        Result<QByteArray> reply = s.command("DELE " + QByteArray::number(messageNumber));
        return reply.status();
    });
}

Status Pop3Client::commit()
{
    return m_core.call<Status>([this] {
        Status result = failure(NotConnected);
        m_core.endSession([&result](Session &s) {
            const Result<QByteArray> reply = s.command("QUIT");
            result = reply ? success() : reply.status();
        });
        return result;
    });
}

void Pop3Client::quit()
{
    if (m_busy) {
        // A transfer is running (on this thread when called from the progress
        // callback): it stops at its next piece and drops the connection.
        m_core.cancel = true;
        if (m_core.isCurrent())
            return;
    }
    m_core.run([this] { closeSession(); });
}

} // namespace orvo::mail
