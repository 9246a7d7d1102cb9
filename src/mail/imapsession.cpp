/*
 * Drives an IMAP conversation over a MailConnection: connecting and upgrading to TLS, logging in,
 * selecting folders, and searching, fetching, removing and appending mails by UID. Most commands
 * go through run, which tags them, sends their parts through sendParts, and reads responses with
 * readResponse until the reply tagged for that command. On the way it passes untagged responses to
 * a callback and keeps the server's CAPABILITY list current. uidFetchMail and append talk to the
 * connection directly, because their mail bytes are streamed rather than held in one response.
 * connect comes first and login next; both refresh the capabilities that later calls such as
 * uidRemove check.
 */
#include "mail/imapsession.h"

#include "mail/mailclientcore.h"

#include <algorithm>
#include <limits>

namespace orvo::mail {

namespace {

// How a refusal or a broken reply reads to the user.
Error refused(const ImapResponse &reply)
{
    // A refusal without text shows its keyword instead, such as NO or BAD.
    const QString reason = QString::fromUtf8(reply.text.isEmpty() ? reply.keyword : reply.text);
    return refusedByServer(reason);
}

bool isImapImplicitTlsPort(int port)
{
    // 993 is the standard port of IMAP over TLS.
    return port == 993;
}

} // namespace

ImapSession::ImapSession(const MailSecurity &security, const std::atomic<bool> *cancel, int timeoutMs)
    : m_connection(security, cancel), m_timeoutMs(timeoutMs), m_implicitTls(security.implicitTls)
{
}

QByteArray ImapSession::nextTag()
{
    // Tags run O1, O2 and so on, unique within the session.
    return "O" + QByteArray::number(++m_tagCounter);
}

Result<ImapResponse> ImapSession::readResponse()
{
    // One deadline covers the whole response, its literals included.
    MailConnection::ProgressDeadline deadline(m_timeoutMs);
    QByteArray bytes;
    for (;;) {
        ORVO_TRY(line, m_connection.readLine(deadline, MaxLineLength));
        bytes += *line;
        // The line end is put back because parseImapResponse and the literal layout expect each
        // line to end in CRLF.
        bytes += "\r\n";
        const std::optional<qint64> literal = announcedLiteral(*line);
        if (!literal)
            break;
        // Caps each literal at MaxSmallLiteral and the whole response at MaxLineLength plus
        // MaxSmallLiteral, so one reply cannot take unbounded memory; whole mails go through
        // uidFetchMail instead.
        if (*literal > MaxSmallLiteral || bytes.size() > MaxLineLength + MaxSmallLiteral) {
            m_connection.close();
            return failure(QStringLiteral("服务器的回复过长"));
        }
        // After the literal, the loop reads the rest of the line, which may announce another
        // literal.
        ORVO_TRY_STATUS(m_connection.readExactly(*literal, deadline, [&](const QByteArray &piece) {
            bytes += piece;
            return success();
        }));
    }
    Result<ImapResponse> parsed = parseImapResponse(bytes);
    if (!parsed)
        m_connection.close(); // what follows garbage cannot be trusted
    return parsed;
}

Status ImapSession::finish(const ImapResponse &tagged)
{
    if (tagged.isOk())
        return success();
    return refused(tagged);
}

Status ImapSession::sendParts(const QList<QByteArray> &parts)
{
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Every part but the last ends with a literal's announcement, as withArgument builds them.
        const bool last = i + 1 == parts.size();
        ORVO_TRY_STATUS(m_connection.write(parts[i] + "\r\n", m_timeoutMs));
        ORVO_TRY_STATUS(m_connection.flush(m_timeoutMs));
        if (last)
            break;
        // The part ends with a literal's announcement: its bytes follow
        // only when the server says go on.
        ORVO_TRY(goAhead, readResponse());
        if (goAhead->type != ImapResponse::Type::Continuation)
            return refused(*goAhead);
    }
    return success();
}

Status ImapSession::run(const QList<QByteArray> &parts, const Untagged &untagged)
{
    const QByteArray tag = nextTag();
    QList<QByteArray> tagged = parts;
    // Only the first part carries the tag, as in "O3 LOGIN {4}" followed by the literal's bytes as
    // the next part.
    tagged.first().prepend(tag + ' ');
    ORVO_TRY_STATUS(sendParts(tagged));
    for (;;) {
        ORVO_TRY(reply, readResponse());
        // Untagged responses are handled until the reply tagged with this command's tag arrives.
        if (reply->type == ImapResponse::Type::Tagged) {
            if (reply->tag != tag) {
                m_connection.close();
                return failure(QStringLiteral("服务器回复了别的命令"));
            }
            return finish(*reply);
        }
        // An untagged BYE means the server is ending the session.
        if (reply->keyword == "BYE") {
            m_connection.close();
            return refused(*reply);
        }
        // Each CAPABILITY response replaces the whole list, upper-cased so that hasCapability can
        // compare without regard to case.
        if (reply->keyword == "CAPABILITY")
            m_capabilities.clear();
        if (reply->keyword == "CAPABILITY")
            for (const ImapValue &v : reply->values)
                m_capabilities << v.text.toUpper();
        // An error from the callback ends run before the tagged reply has been read.
        if (untagged)
            ORVO_TRY_STATUS(untagged(*reply));
    }
}

QList<QByteArray> ImapSession::withArgument(QList<QByteArray> parts, const QByteArray &argument)
{
    // User "a b" gives LOGIN "a b"; a password of six UTF-8 bytes that are not all printable ASCII
    // gives LOGIN "a b" {6}, with the bytes as a new part sent after the server's go-ahead.
    if (const std::optional<QByteArray> quoted = imapQuoted(argument)) {
        parts.last() += ' ' + *quoted;
        return parts;
    }
    parts.last() += " {" + QByteArray::number(argument.size()) + '}';
    parts << argument;
    return parts;
}

bool ImapSession::hasCapability(QByteArrayView name) const
{
    return m_capabilities.contains(name.toByteArray().toUpper());
}

Status ImapSession::readCapabilities()
{
    return run({"CAPABILITY"});
}

Status ImapSession::upgradeToTls()
{
    ORVO_TRY_STATUS(run({"STARTTLS"}));
    // run fails unless STARTTLS is answered with OK, so the handshake starts only after the server
    // agreed.
    ORVO_TRY_STATUS(m_connection.startTls(m_timeoutMs));
    // What the server offered before encryption counts for nothing.
    return readCapabilities();
}

Status ImapSession::connect(const QString &host, int port)
{
    // Port 993 means TLS from the start, even when the settings do not ask for it.
    const bool implicitTls = m_implicitTls || isImapImplicitTlsPort(port);
    ORVO_TRY_STATUS(m_connection.open(host, port, implicitTls, m_timeoutMs));
    ORVO_TRY(greeting, readResponse());
    // Only an untagged OK greeting is accepted; PREAUTH or BYE is refused.
    if (greeting->type != ImapResponse::Type::Untagged || !greeting->isOk()) {
        m_connection.close();
        return refused(*greeting);
    }
    ORVO_TRY_STATUS(readCapabilities());
    // STARTTLS is used only when the server lists it.
    if (!m_connection.isEncrypted() && hasCapability("STARTTLS"))
        ORVO_TRY_STATUS(upgradeToTls());
    // When the connection does not allow a password, the session ends here, before any login is
    // tried.
    if (!m_connection.passwordAllowed()) {
        m_connection.close();
        return failure(QStringLiteral("服务器 %1 不支持加密连接, 为保护密码已停止登录").arg(host));
    }
    return success();
}

Status ImapSession::login(const QString &user, const QString &password)
{
    QList<QByteArray> parts = withArgument({"LOGIN"}, user.toUtf8());
    parts = withArgument(parts, password.toUtf8());
    ORVO_TRY_STATUS(run(parts));
    // Servers may offer more once the user is known.
    return readCapabilities();
}

Result<ImapFolder> ImapSession::select(const QString &folder, bool create)
{
    const QByteArray name = imapFolderName(folder);
    ImapFolder opened;
    auto collect = [&](const ImapResponse &r) {
        if (r.keyword == "EXISTS")
            opened.exists = r.number;
        // "UIDVALIDITY " is 12 characters, so mid(12) is the number: "UIDVALIDITY 3" gives 3.
        if (r.isOk() && r.code.toUpper().startsWith("UIDVALIDITY "))
            opened.uidValidity = r.code.mid(12).trimmed().toLongLong();
        return success();
    };
    Status selected = run(withArgument({"SELECT"}, name), collect);
    // A failed SELECT is retried after CREATE only when asked to and when the connection is still
    // open.
    if (!selected && create && m_connection.isOpen()) {
        // Created by another client in the meantime is as good.
        std::ignore = run(withArgument({"CREATE"}, name));
        // Values collected by the failed SELECT are dropped before the second one.
        opened = {};
        selected = run(withArgument({"SELECT"}, name), collect);
    }
    ORVO_TRY_STATUS(selected);
    // A missing or non-positive UIDVALIDITY fails, since the folder's UIDs mean nothing without
    // it.
    if (opened.uidValidity <= 0)
        return failure(QStringLiteral("服务器没有给出文件夹的 UIDVALIDITY"));
    return opened;
}

Result<QList<qint64>> ImapSession::uidSearch(const QByteArray &criteria)
{
    QList<qint64> found;
    ORVO_TRY_STATUS(run({"UID SEARCH " + criteria}, [&](const ImapResponse &r) -> Status {
        if (r.keyword != "SEARCH")
            return success();
        for (const ImapValue &v : r.values) {
            const qint64 uid = v.number();
            // A zero, negative or non-numeric entry makes the whole search fail.
            if (uid <= 0)
                return failure(QStringLiteral("服务器的搜索结果无法识别"));
            found << uid;
        }
        return success();
    }));
    // Sorted, with duplicates removed, whatever order the server used.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

QByteArray ImapSession::uidSet(const QList<qint64> &uids)
{
    // All UIDs go into one set; an empty list gives an empty set.
    return uidSets(uids, std::numeric_limits<qsizetype>::max()).value(0);
}

QList<QByteArray> ImapSession::uidSets(const QList<qint64> &uids, qsizetype maxLength)
{
    QList<qint64> sorted = uids;
    std::sort(sorted.begin(), sorted.end());
    QList<QByteArray> sets;
    QByteArray set;
    for (qsizetype i = 0; i < sorted.size();) {
        qsizetype j = i;
        // A run grows while the next UID is equal or one more, so duplicates merge: 5, 3, 4, 9, 9
        // gives "3:5,9".
        while (j + 1 < sorted.size() && sorted[j + 1] <= sorted[j] + 1)
            ++j;
        QByteArray run = QByteArray::number(sorted[i]);
        if (sorted[j] != sorted[i])
            run += ':' + QByteArray::number(sorted[j]);
        // A new set starts when the comma and the run would pass maxLength; a single run longer
        // than maxLength still forms a set of its own.
        if (!set.isEmpty() && set.size() + 1 + run.size() > maxLength) {
            sets << set;
            set.clear();
        }
        set += (set.isEmpty() ? QByteArray() : QByteArray(",")) + run;
        i = j + 1;
    }
    if (!set.isEmpty())
        sets << set;
    return sets;
}

Status ImapSession::uidFetch(const QList<qint64> &uids, const QByteArray &items, const FetchHandler &each)
{
    // Long UID lists are split into several commands, each with its own set.
    for (const QByteArray &set : uidSets(uids)) {
        ORVO_TRY_STATUS(run({"UID FETCH " + set + " (" + items + ")"}, [&](const ImapResponse &r) -> Status {
            // Only FETCH responses holding one list of items reach each; others are passed over.
            if (r.keyword != "FETCH" || r.values.size() != 1 || r.values[0].kind != ImapValue::Kind::List)
                return success();
            return each(r);
        }));
    }
    return success();
}

Status ImapSession::uidFetchMail(qint64 uid, qint64 maxBytes, const MailConnection::Sink &sink)
{
    const QByteArray tag = nextTag();
    // Sent outside run so that the body literal streams to sink instead of being gathered by
    // readResponse.
    ORVO_TRY_STATUS(sendParts({tag + " UID FETCH " + QByteArray::number(uid) + " (BODY.PEEK[])"}));
    MailConnection::ProgressDeadline deadline(m_timeoutMs);
    bool delivered = false;
    for (;;) {
        ORVO_TRY(line, m_connection.readLine(deadline, MaxLineLength));
        const std::optional<qint64> literal = announcedLiteral(*line);
        // The body is recognised as an untagged line that announces a literal and names BODY[];
        // maxBytes is checked before any of its bytes is read.
        if (line->startsWith("* ") && literal && line->toUpper().contains("BODY[]")) {
            // The mail itself: streamed, never held whole.
            if (*literal > maxBytes) {
                m_connection.close();
                return failure(QStringLiteral("邮件比列出的大, 已停止接收"));
            }
            ORVO_TRY_STATUS(m_connection.readExactly(*literal, deadline, sink));
            delivered = true;
            // The rest of the FETCH line after the body, such as ")", must not announce a second
            // literal, which nothing here would read.
            ORVO_TRY(rest, m_connection.readLine(deadline, MaxLineLength));
            if (announcedLiteral(*rest)) {
                m_connection.close();
                return failure(QStringLiteral("服务器的回复无法识别"));
            }
            continue;
        }
        // Any other literal cannot be handled here, and skipping it would leave the stream out of
        // step.
        if (literal) {
            m_connection.close();
            return failure(QStringLiteral("服务器的回复无法识别"));
        }
        // Lines without literals are parsed only to find the tagged reply; untagged responses and
        // replies to other tags are passed over.
        ORVO_TRY(reply, parseImapResponse(*line + "\r\n"));
        if (reply->type == ImapResponse::Type::Tagged && reply->tag == tag) {
            ORVO_TRY_STATUS(finish(*reply));
            // An OK without a body means the UID no longer exists.
            if (!delivered)
                return failure(QStringLiteral("邮件已不在服务器上"));
            return success();
        }
    }
}

Status ImapSession::uidRemove(const QList<qint64> &uids)
{
    if (uids.isEmpty())
        return success();
    // UID EXPUNGE needs UIDPLUS; a plain EXPUNGE would also remove every other mail flagged
    // \Deleted.
    if (!hasCapability("UIDPLUS"))
        return failure(QStringLiteral("服务器不支持 UIDPLUS, 无法只删除选定的邮件"));
    for (const QByteArray &set : uidSets(uids)) {
        ORVO_TRY_STATUS(run({"UID STORE " + set + " +FLAGS.SILENT (\\Deleted)"}));
        Status expunged = run({"UID EXPUNGE " + set});
        // Mails left flagged would go with the next expunge of any client.
        if (!expunged && m_connection.isOpen())
            std::ignore = run({"UID STORE " + set + " -FLAGS.SILENT (\\Deleted)"});
        // The unflagging result is ignored; the expunge's own error is what is returned.
        ORVO_TRY_STATUS(expunged);
    }
    return success();
}

Result<qint64> ImapSession::append(const QString &folder, qint64 size,
                                   const std::function<Status(const MailConnection::Sink &)> &write)
{
    const QByteArray tag = nextTag();
    // The folder name may itself go as a literal, so head can hold two parts.
    QList<QByteArray> head = withArgument({tag + " APPEND"}, imapFolderName(folder));
    // Gives, for example, "O5 APPEND INBOX (\Seen) {1234}".
    head.last() += " (\\Seen) {" + QByteArray::number(size) + '}';
    // Each part ends with a literal's announcement, the last one the mail's:
    // its bytes follow only on the server's go-ahead.
    for (const QByteArray &part : head) {
        ORVO_TRY_STATUS(m_connection.write(part + "\r\n", m_timeoutMs));
        ORVO_TRY_STATUS(m_connection.flush(m_timeoutMs));
        ORVO_TRY(goAhead, readResponse());
        if (goAhead->type != ImapResponse::Type::Continuation)
            return refused(*goAhead);
    }
    // Counts the bytes that write hands over: more than size fails at once, fewer closes the
    // connection below, since the server would still wait for the rest.
    qint64 written = 0;
    ORVO_TRY_STATUS(write([&](const QByteArray &piece) -> Status {
        written += piece.size();
        if (written > size)
            return failure(QStringLiteral("邮件比预计的长"));
        return m_connection.write(piece, m_timeoutMs);
    }));
    if (written != size) {
        m_connection.close();
        return failure(QStringLiteral("邮件比预计的短"));
    }
    // The CRLF ends the APPEND command line after the literal.
    ORVO_TRY_STATUS(m_connection.write("\r\n", m_timeoutMs));
    ORVO_TRY_STATUS(m_connection.flush(m_timeoutMs));
    for (;;) {
        ORVO_TRY(reply, readResponse());
        // Untagged responses, such as EXISTS, are skipped.
        if (reply->type != ImapResponse::Type::Tagged)
            continue;
        if (reply->tag != tag) {
            m_connection.close();
            return failure(QStringLiteral("服务器回复了别的命令"));
        }
        ORVO_TRY_STATUS(finish(*reply));
        // "APPENDUID 7 42" splits into three words, the third being the new mail's UID; without
        // such a code the result is 0.
        const QList<QByteArray> code = reply->code.split(' ');
        if (code.size() == 3 && code[0].toUpper() == "APPENDUID")
            return code[2].toLongLong();
        return qint64(0);
    }
}

void ImapSession::logout()
{
    if (m_connection.isOpen()) {
        // Caps the wait at ten seconds so that a silent server cannot hold logout long; the LOGOUT
        // reply is ignored.
        m_timeoutMs = std::min(m_timeoutMs, 10000);
        std::ignore = run({"LOGOUT"});
    }
    // Closed in every case, whether LOGOUT was sent or not and whether it succeeded.
    m_connection.close();
}

} // namespace orvo::mail
