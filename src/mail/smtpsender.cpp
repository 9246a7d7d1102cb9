/*
 * Implements the process's SMTP client on top of MailClientCore and MailExchange. Session adds
 * SMTP reply parsing, a command call that checks the reply class, and EHLO/HELO with keyword
 * lookup. login builds a session, checks the greeting, upgrades with STARTTLS when offered, stops
 * without encryption unless plain passwords are allowed, authenticates, and only then hands the
 * session to the core. send runs on the core's thread, logs in again when the connection is gone,
 * and calls transmit. It then combines the refusal code, m_mayHaveArrived, m_finalFailure and the
 * cancel flag into m_temporaryFailure. Attachments and extra headers are shared under m_lock.
 */
#include "mail/smtpsender.h"

#include "core/clock.h"
#include "core/gbk.h"
#include "mail/dotcodec.h"
#include "mail/headertext.h"
#include "mail/mailclientcore.h"
#include "mail/mimecompose.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace orvo::mail {

namespace {

// Caps one reply: the line with count 200 (the 201st) makes the reply garbled, so a server cannot
// stretch a reply without end.
constexpr int MaxReplyLines = 200;

struct Reply {
    int code = 0;
    QList<QByteArray> lines; // texts after the code
    QString text() const
    {
        QStringList parts;
        for (const QByteArray &line : lines)
            parts << gbk::decode(line).trimmed();
        // Joins the code and the trimmed lines; code 550 with lines "5.1.1" and "no user" gives
        // "550 5.1.1 no user".
        return QString::number(code) + QLatin1Char(' ') + parts.join(QLatin1Char(' '));
    }
};

bool isAscii(const QString &text)
{
    // True for an empty text; all_of over no characters holds.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

QStringList splitRecipients(const QString &recipients)
{
    QStringList addresses;
    // Splits at both "," and ";" and skips blank pieces, so "a@x; ;b@y" gives two addresses;
    // display names are dropped by parseNamedAddress.
    for (const QString &piece : recipients.split(QRegularExpression(QStringLiteral("[,;]")))) {
        if (!piece.trimmed().isEmpty())
            addresses << parseNamedAddress(piece).address;
    }
    return addresses;
}

} // namespace

bool isUsableInternationalAddress(const QString &address)
{
    // The 254 limit is checked here on UTF-16 units and again below on UTF-8 bytes, where each
    // character beyond ASCII takes two to four bytes.
    if (address.isEmpty() || address.size() > 254)
        return false;
    static const QString forbidden = QStringLiteral("<>()[],;:\\\" ");
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || forbidden.contains(c))
            return false;
        const QChar::Category category = c.category();
        // Beyond ASCII, invisible, blank, line-breaking and unassigned characters are refused as
        // well.
        if (c.unicode() > 0x7f &&
            (category == QChar::Other_Control || category == QChar::Other_Format ||
             category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
             category == QChar::Separator_Space || category == QChar::Other_NotAssigned))
            return false;
    }
    // A lone surrogate would not survive the way to UTF-8.
    const QByteArray utf8 = address.toUtf8();
    return address.contains(QLatin1Char('@')) && utf8.size() <= 254 && QString::fromUtf8(utf8) == address;
}

// One SMTP connection and its state; refusalCode is read by login and send to classify failures.
struct SmtpSender::Session : MailExchange {
    using MailExchange::MailExchange;

    int refusalCode = 0; // of the last reply outside the expected class

    // A reply, all its lines within the one time-out.
    Result<Reply> reply()
    {
        Reply result;
        // One deadline for the whole reply, not one per line.
        MailConnection::ProgressDeadline deadline(timeoutMs, 0);
        for (int count = 0;; ++count) {
            ORVO_TRY(line, connection.readLine(deadline));
            bool ok = false;
            const int code = line->left(3).toInt(&ok);
            const char separator = line->size() > 3 ? line->at(3) : ' ';
            // Each line needs a code from 200 to 599 followed by ' ' or '-'; a bare "250" counts
            // as the last line. Every line must repeat the first code, so "250-a" followed by "251
            // b" is garbled. At most 80 bytes go into the error.
            if (!ok || code < 200 || code > 599 || (separator != ' ' && separator != '-') ||
                (result.code && code != result.code) || count >= MaxReplyLines) {
                return garbled(gbk::decode(line->left(80)));
            }
            result.code = code;
            // Drops the code and separator, keeping only the text.
            result.lines << line->mid(4);
            if (separator == ' ')
                return result;
        }
    }

    // Sends a command and expects a reply code of the given class (2, 3).
    Result<Reply> command(const QByteArray &line, int expectedClass)
    {
        // When the line cannot be written, no reply is read.
        if (Status written = sendLine(line); !written.ok())
            return written.takeError();
        Result<Reply> answer = reply();
        // A failed read passes through unchanged and leaves refusalCode alone; DATA's 354 gives
        // 354 / 100 = 3.
        if (answer && answer->code / 100 != expectedClass) {
            refusalCode = answer->code;
            // A 421 reply means the server is closing, so the connection is closed here; isOpen
            // then reports it and send drops the session.
            if (answer->code == 421)
                connection.close();
            return refusedByServer(answer->text());
        }
        return answer;
    }

    bool offersAuth(const QByteArray &mechanism) const
    {
        for (const QByteArray &line : keywords) {
            // '=' becomes a blank, so both "AUTH PLAIN LOGIN" and "AUTH=PLAIN LOGIN" yield the
            // words AUTH, PLAIN, LOGIN.
            const QList<QByteArray> words = line.toUpper().replace('=', ' ').split(' ');
            if (words.value(0) == "AUTH" && words.contains(mechanism))
                return true;
        }
        return false;
    }

    Status hello()
    {
        const QByteArray name = "[" + connection.localAddress() + "]";
        Result<Reply> answer = command("EHLO " + name, 2);
        if (answer) {
            // The first EHLO line is the server's greeting text; only the following lines are
            // keywords.
            keywords = answer->lines.mid(1);
            return success();
        }
        // When EHLO's failure has closed the connection, there is nothing left to send HELO over.
        if (!connection.isOpen())
            return answer.takeError();
        // After HELO no keywords remain, so neither STARTTLS nor AUTH is offered.
        keywords.clear();
        answer = command("HELO " + name, 2);
        return answer.status();
    }
};

SmtpSender::SmtpSender() : m_core(QStringLiteral("smtp")) {}

// The core drops the connection: between two mails that loses nothing.
SmtpSender::~SmtpSender() = default;

SmtpSender &SmtpSender::shared()
{
    // Built on the first call, with initialisation made thread-safe by the static local, and never
    // deleted.
    static SmtpSender *sender = new SmtpSender;
    return *sender;
}

bool SmtpSender::isConnected() const
{
    return m_core.isConnected();
}

void SmtpSender::clearAttachments()
{
    QMutexLocker lock(&m_lock);
    m_attachments.clear();
    m_extraHeaders.clear();
}

void SmtpSender::setExtraHeaders(const QList<QByteArray> &lines)
{
    QMutexLocker lock(&m_lock);
    m_extraHeaders = lines;
}

Status SmtpSender::addAttachmentFile(const QString &path)
{
    const QFileInfo info(path);
    // Checked before the lock; on failure the list stays as it was and the error is remembered as
    // the last failure.
    if (!info.isFile() || !info.isReadable()) {
        const QString error = QStringLiteral("无法读取附件: %1").arg(path);
        m_core.remember(error);
        return failure(error);
    }
    QMutexLocker lock(&m_lock);
    m_attachments << path;
    return success();
}

QStringList SmtpSender::attachments() const
{
    QMutexLocker lock(&m_lock);
    return m_attachments;
}

void SmtpSender::closeSession()
{
    // The session ends either way.
    m_core.endSession([](Session &s) { std::ignore = s.command("QUIT", 2); });
}

Status SmtpSender::login(const Account &account)
{
    // The session stays local until every step succeeds; any early return destroys it with its
    // connection.
    std::unique_ptr<Session> session = m_core.newSession(account.timeoutMs);
    Session &s = *session;
    if (Status opened = s.open(account.server, account.port); !opened.ok())
        return opened;
    // Whether a failure here is worth another try is told by its reply code:
    // 4xx is temporary, 5xx is not, nor is a certificate or the password rule.
    auto refusedWith = [&](const Status &status) {
        // Copies the session's refusal code so send can tell a 4xx refusal from a final one.
        m_refusalCode = s.refusalCode;
        return status;
    };
    auto finalFailure = [&](const Status &status) {
        m_finalFailure = true;
        return status;
    };
    ORVO_TRY(greeting, s.reply());
    // Only 220 is accepted; any other greeting code, for example 421, is kept for the temporary
    // check.
    if (greeting->code != 220) {
        m_refusalCode = greeting->code;
        return refusedByServer(greeting->text());
    }
    if (Status hello = s.hello(); !hello.ok())
        return refusedWith(hello);
    if (s.canStartTls("STARTTLS")) {
        if (Result<Reply> ready = s.command("STARTTLS", 2); !ready)
            return refusedWith(ready.takeError());
        // A failed TLS handshake is final: another try would meet the same certificate.
        if (Status tls = s.startTls(); !tls.ok())
            return finalFailure(tls);
        // The keywords read before encryption are replaced by those offered over TLS.
        if (Status hello = s.hello(); !hello.ok())
            return refusedWith(hello);
    }
    // Without encryption nothing goes to a host outside loopback, neither the
    // password nor a mail, unless the user allowed plain text: a STARTTLS
    // stripped on the way is a failure, not a fallback.
    if (!s.connection.passwordAllowed())
        return finalFailure(failure(
            QStringLiteral("服务器 %1 不支持加密连接, 为保护密码和邮件已停止连接").arg(account.server)));
    // With no user, or with neither PLAIN nor LOGIN offered, the session goes on without
    // authenticating.
    const bool canAuth = s.offersAuth("PLAIN") || s.offersAuth("LOGIN");
    if (!account.user.isEmpty() && canAuth) {
        const QByteArray user = gbk::encode(account.user);
        const QByteArray password = gbk::encode(account.password);
        // Placeholder; one of the branches below always overwrites it.
        Result<Reply> done = Error{QString()};
        if (s.offersAuth("PLAIN")) {
            done = s.command("AUTH PLAIN " + saslPlainResponse(user, password), 2);
        } else {
            // Both LOGIN prompts expect a 334 (class 3); only the password's reply must be 2xx.
            done = s.command("AUTH LOGIN", 3);
            if (done)
                done = s.command(user.toBase64(), 3);
            if (done)
                done = s.command(password.toBase64(), 2);
        }
        if (!done)
            return refusedWith(failure(QStringLiteral("登录失败: %1").arg(done.error())));
    }
    m_core.session = std::move(session);
    return success();
}

Status SmtpSender::connect(const QString &server, int port, const QString &user, const QString &password,
                           int timeoutMs)
{
    return m_core.call<Status>([&] {
        // Runs on the core's thread: the old session ends with QUIT, and the account is kept even
        // when this log-in fails, so a later send can retry it.
        m_core.cancel = false;
        closeSession();
        m_account = Account{server, port, user, password, timeoutMs};
        return login(m_account);
    });
}

Status SmtpSender::transmit(Session &s, const QString &subject, const QString &body,
                            const QString &recipients, const QString &sender, const QString &replyTo,
                            const QStringList &files)
{
    // Cleared so that a refusal left over from an earlier mail is not blamed on this one.
    s.refusalCode = 0;
    const NamedAddress from = parseNamedAddress(sender);
    const NamedAddress reply = parseNamedAddress(replyTo);
    const QStringList to = splitRecipients(recipients);
    // Every local refusal comes before the first command: trying again on
    // another connection would not change it.
    auto invalid = [this](const QString &error) {
        m_finalFailure = true;
        return failure(error);
    };
    if (!isUsableAddress(from.address))
        return invalid(QStringLiteral("发件人地址无效: %1").arg(from.address));
    if (to.isEmpty())
        return invalid(QStringLiteral("没有收件人"));
    bool international = false;
    for (const QString &address : to) {
        if (isUsableAddress(address))
            continue;
        // An ASCII address that isUsableAddress refused is invalid; any other address must pass
        // the international check and needs SMTPUTF8 from the server.
        if (isAscii(address) || !isUsableInternationalAddress(address))
            return invalid(QStringLiteral("收件人地址无效: %1").arg(address));
        // Sent whole or not at all: a converted address would reach somebody else.
        if (!s.offers("SMTPUTF8"))
            return invalid(QStringLiteral("收件人地址 %1 含有非 ASCII 字符, 邮件发送服务器不支持 SMTPUTF8")
                               .arg(address));
        international = true;
    }
    if (!reply.address.isEmpty() && !isUsableAddress(reply.address))
        return invalid(QStringLiteral("回复地址无效: %1").arg(reply.address));
    for (const QString &file : files) {
        if (!QFileInfo(file).isReadable())
            return invalid(QStringLiteral("无法读取附件: %1").arg(file));
    }

    auto refused = [&](const QString &error) {
        // The refusal is the answer; a failed reset only ends the session sooner.
        if (s.connection.isOpen())
            std::ignore = s.command("RSET", 2);
        return failure(error);
    };
    const QByteArray mailFrom = "MAIL FROM:<" + from.address.toLatin1() + ">";
    // The SMTPUTF8 parameter is added only when at least one recipient is beyond ASCII.
    if (Result<Reply> ok = s.command(international ? mailFrom + " SMTPUTF8" : mailFrom, 2); !ok)
        return refused(ok.error());
    for (const QString &address : to) {
        if (Result<Reply> ok = s.command("RCPT TO:<" + address.toUtf8() + ">", 2); !ok)
            return refused(QStringLiteral("收件人 %1 被拒绝: %2").arg(address, ok.error()));
    }
    // DATA expects 354, hence class 3.
    if (Result<Reply> ok = s.command("DATA", 3); !ok)
        return refused(ok.error());

    OutgoingMail mail{subject,    body,          from.name, from.address, to,
                      reply.name, reply.address, files,     Clock::now(), newMessageId(from.address)};
    {
        QMutexLocker lock(&m_lock);
        // Copied under the lock, since setExtraHeaders may run on another thread.
        mail.extraHeaders = m_extraHeaders;
    }
    DotStuffer stuffer;
    Status written = composeMail(
        mail, [&](const QByteArray &piece) { return s.connection.write(stuffer.stuff(piece), s.timeoutMs); });
    if (!written.ok()) {
        // The mail is incomplete: dropping the connection makes the server
        // discard it instead of delivering a truncated mail.
        s.connection.close();
        return written;
    }
    // Set before the final reply: once the whole mail is written, the server may deliver it even
    // if that reply is lost.
    m_mayHaveArrived = true;
    if (Result<Reply> ok = s.command(stuffer.terminator().chopped(2), 2); !ok)
        return ok.error().startsWith(QStringLiteral("服务器拒绝")) ? refused(ok.error()) : ok.status();
    return success();
}

Status SmtpSender::send(const QString &subject, const QString &body, const QString &recipients,
                        const QString &sender, const QString &replyTo)
{
    // The list is copied on the caller's thread, before the job is queued.
    const QStringList files = attachments();
    // Cleared here, not on the client's thread: a cancel that comes while the
    // job waits for its turn still ends it.
    m_core.cancel = false;
    return m_core.call<Status>([&] {
        Status result = success();
        m_mayHaveArrived = false;
        m_finalFailure = false;
        m_refusalCode = 0;
        // A connection the server closed between sends is replaced by a new log-in with the stored
        // account.
        if (!m_core.isOpen() && !m_account.server.isEmpty()) {
            m_core.dropSession();
            result = login(m_account);
        }
        if (result.ok() && !m_core.session) {
            m_finalFailure = true;
            result = failure(QStringLiteral("未连接到邮件发送服务器"));
        }
        if (result.ok()) {
            result = transmit(*m_core.session, subject, body, recipients, sender, replyTo, files);
            m_refusalCode = m_core.session->refusalCode;
        }
        const bool connectionLost = !m_core.isOpen();
        // A 450 before the whole mail was handed over counts as temporary, while a 550 does not. A
        // failure with no code counts only when the connection is gone.
        m_temporaryFailure = !result.ok() && !m_mayHaveArrived && !m_finalFailure && !m_core.cancel &&
                             (m_refusalCode / 100 == 4 || (m_refusalCode == 0 && connectionLost));
        // The dead session is dropped so the next send logs in again.
        if (connectionLost)
            m_core.dropSession();
        return result;
    });
}

void SmtpSender::cancel()
{
    m_core.cancel = true;
}

void SmtpSender::quit()
{
    // QUIT runs on the core's thread, in turn with the other calls.
    m_core.run([this] { closeSession(); });
}

} // namespace orvo::mail
