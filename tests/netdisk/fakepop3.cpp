/*
 * Runs a loopback POP3 server on its own thread that serves canned mails one connection at a time,
 * and builds disk-style mails for it. The constructor opens a listener and starts serve(), which
 * polls it every 50 ms until m_stop is set and hands each accepted socket to session() with a
 * session number counting from 1. A session works on a snapshot of m_mails taken under m_lock and
 * keeps its DELE marks to itself. It writes the survivors back only on an accepted QUIT. The
 * Script hooks can rewrite UIDs and LIST sizes per session, cut a reply short, stream filler after
 * RETR or refuse QUIT.
 */
#include "fakepop3.h"

#include "core/gbk.h"
#include "netdisk/diskindex.h"

#include <QSet>

#include "support/testsockets.h"

namespace orvo::test {

namespace {

// Turns CRLF text into the lines of a multi-line reply: splitting on LF leaves each CR on its
// piece, so re-adding LF restores CRLF, and a leading dot is doubled. For example, "a\r\n.b\r\n"
// becomes "a\r\n..b\r\n", and the empty piece after the last LF is dropped.
QByteArray dotStuffed(const QByteArray &text)
{
    QByteArray out;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        out += (line.startsWith('.') ? "." : "") + line + "\n";
    }
    return out;
}

} // namespace

QByteArray fakeDiskMail(const QString &fileName, const QString &directory, const QByteArray &content)
{
    // The base64 is wrapped at 76 characters a line; a 4-byte content gives 8 characters, so one
    // line.
    const QByteArray base64 = content.toBase64();
    QByteArray body;
    for (qsizetype i = 0; i < base64.size(); i += 76)
        body += base64.mid(i, 76) + "\r\n";
    // The file name travels in the From display name and the marker plus directory in the Subject,
    // both as GBK bytes in a gb2312 encoded word; the content is the base64 attachment.
    return "From: =?gb2312?B?" + gbk::encode(fileName).toBase64() +
           "?= <me@fake.test>\r\nTo: me@fake.test\r\nSubject: =?gb2312?B?" +
           gbk::encode(netdisk::DiskMarker + directory).toBase64() +
           "?=\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n"
           "--XX\r\nContent-Type: text/plain\r\n\r\nbody\r\n--XX\r\n"
           "Content-Type: application/octet-stream; name=\"f\"\r\n"
           "Content-Disposition: attachment; filename=\"f\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           body + "--XX--\r\n";
}

FakePop3Server::FakePop3Server(QList<FakeMail> mails, Script script)
    : m_mails(std::move(mails)), m_script(std::move(script))
{
    // The listener must exist before the thread starts, since serve() polls it at once; account()
    // reports m_port as the port.
    m_listener = listenOnFreePort(m_port, false, 4);
    m_thread = std::thread([this] { serve(); });
}

FakePop3Server::~FakePop3Server()
{
    // Both loops recheck m_stop at least every 50 ms, so join() returns promptly; the listener is
    // closed only after the thread can no longer use it.
    m_stop = true;
    m_thread.join();
    closeSocket(m_listener);
}

mail::MailAccount FakePop3Server::account() const
{
    mail::MailAccount account;
    account.address = QStringLiteral("me@fake.test");
    account.login = QStringLiteral("me");
    account.password = QStringLiteral("pw");
    account.pop3Server = QStringLiteral("127.0.0.1");
    account.pop3Port = m_port;
    return account;
}

QList<FakeMail> FakePop3Server::mails() const
{
    // The lock is needed because a QUIT on the server thread replaces m_mails while a test reads
    // it.
    std::lock_guard lock(m_lock);
    return m_mails;
}

void FakePop3Server::serve()
{
    int sessions = 0;
    while (!m_stop) {
        if (!readableWithin(m_listener, 50))
            continue;
        const int fd = acceptClient(m_listener);
        if (fd < 0)
            continue;
        // Sessions run inline, so a second client waits until the first has closed.
        session(fd, ++sessions);
        closeSocket(fd);
    }
}

void FakePop3Server::session(int fd, int number)
{
    // Message numbers stay fixed for the whole session: DELE only marks, it never renumbers.
    const QList<FakeMail> mails = this->mails(); // the session's snapshot
    QSet<int> deleted;
    auto uidlOf = [&](int n) {
        const QByteArray own = mails[n - 1].uidl;
        return m_script.uidl ? m_script.uidl(number, n, own) : own;
    };
    auto sizeOf = [&](int n) {
        const qint64 real = mails[n - 1].text.size();
        return m_script.listedSize ? m_script.listedSize(number, n, real) : real;
    };
    // A missing or non-numeric argument parses as 0 and is invalid, so it gets "-ERR unknown"; so
    // does a second DELE of a message, or any command on a message already marked.
    auto valid = [&](int n) { return n >= 1 && n <= mails.size() && !deleted.contains(n); };
    if (!sendAll(fd, "+OK fake\r\n"))
        return;
    QByteArray buffer;
    while (!m_stop) {
        // Commands may arrive split over reads or several in one, so bytes pile up until a LF is
        // found.
        const qsizetype newline = buffer.indexOf('\n');
        if (newline < 0) {
            if (!readableWithin(fd, 50))
                continue;
            char chunk[4096];
            const long n = receiveSome(fd, chunk, sizeof chunk);
            // Without a QUIT the marks are dropped, as POP3 requires.
            if (n <= 0)
                return; // the client hung up: deletions are forgotten
            buffer.append(chunk, n);
            continue;
        }
        // trimmed() removes the CR, so the hook and the verb see the bare command.
        const QByteArray line = buffer.left(newline).trimmed();
        buffer.remove(0, newline + 1);
        const QList<QByteArray> words = line.split(' ');
        const QByteArray verb = words.value(0).toUpper();
        const int arg = words.value(1).toInt();
        // The hook sees the exact line, e.g. "TOP 3 3". A QUIT returns before breakOff is checked,
        // so BreakOff has no effect on it.
        const bool breakOff = m_script.onCommand && m_script.onCommand(number, line) == Reply::BreakOff;
        QByteArray reply;
        if (verb == "USER" || verb == "PASS" || verb == "NOOP") {
            reply = "+OK\r\n";
        } else if (verb == "STAT") {
            // The count includes marked messages and the size is always 0.
            reply = "+OK " + QByteArray::number(mails.size()) + " 0\r\n";
        } else if ((verb == "LIST" || verb == "UIDL") && words.size() == 1) {
            // With offersUidl false both UIDL forms are refused; the one-argument form falls
            // through to "-ERR unknown".
            if (verb == "UIDL" && !m_script.offersUidl) {
                reply = "-ERR no UIDL here\r\n";
            } else {
                reply = "+OK\r\n";
                for (int n = 1; n <= mails.size(); ++n)
                    if (!deleted.contains(n))
                        reply += QByteArray::number(n) + " " +
                                 (verb == "LIST" ? QByteArray::number(sizeOf(n)) : uidlOf(n)) + "\r\n";
                reply += ".\r\n";
            }
        } else if (verb == "LIST" && valid(arg)) {
            reply = "+OK " + QByteArray::number(arg) + " " + QByteArray::number(sizeOf(arg)) + "\r\n";
        } else if (verb == "UIDL" && valid(arg) && m_script.offersUidl) {
            reply = "+OK " + QByteArray::number(arg) + " " + uidlOf(arg) + "\r\n";
        } else if (verb == "TOP" && valid(arg)) {
            // The line-count argument is ignored: the headers are sent through their blank line,
            // and end + 4 keeps that CRLFCRLF.
            const QByteArray text = mails[arg - 1].text;
            const qsizetype end = text.indexOf("\r\n\r\n");
            reply = "+OK\r\n" + dotStuffed(text.left(end + 4)) + "\r\n.\r\n";
        } else if (verb == "RETR" && valid(arg)) {
            reply = "+OK\r\n" + dotStuffed(mails[arg - 1].text);
            // The mail is sent first, then 1000-byte lines (998 'A' plus CRLF) until
            // endlessRetrUpTo bytes, counting the mail's reply, have gone. Sending also stops if
            // the client stops reading or the server stops. m_retrSent adds up across sessions.
            if (m_script.endlessRetrUpTo > 0) {
                const QByteArray filler = QByteArray(998, 'A') + "\r\n";
                m_retrSent += reply.size();
                if (!sendAll(fd, reply))
                    return;
                for (qint64 sent = reply.size(); sent < m_script.endlessRetrUpTo && !m_stop;
                     sent += filler.size()) {
                    if (!sendAll(fd, filler))
                        return;
                    m_retrSent += filler.size();
                }
                // Only the terminator remains to be sent.
                reply.clear();
            }
            reply += ".\r\n";
        } else if (verb == "DELE" && valid(arg)) {
            deleted.insert(arg);
            reply = "+OK deleted\r\n";
        } else if (verb == "QUIT") {
            // Refusing QUIT closes without writing back, so every DELE of the session is lost.
            if (m_script.refuseQuit) {
                sendAll(fd, "-ERR could not remove the messages\r\n");
                return;
            }
            {
                // The survivors keep their order; later sessions number them from 1 again.
                std::lock_guard lock(m_lock);
                QList<FakeMail> left;
                for (int n = 1; n <= mails.size(); ++n)
                    if (!deleted.contains(n))
                        left << mails[n - 1];
                m_mails = left;
            }
            sendAll(fd, "+OK bye\r\n");
            return;
        } else {
            reply = "-ERR unknown\r\n";
        }
        if (breakOff) {
            // Half the reply goes out, at most 40 bytes, then the connection closes: "-ERR
            // unknown\r\n" (14 bytes) is cut to "-ERR un".
            sendAll(fd, reply.left(std::min<qsizetype>(reply.size() / 2, 40)));
            return;
        }
        if (!sendAll(fd, reply))
            return;
    }
}

} // namespace orvo::test
