#pragma once

#include "core/result.h"
#include "mail/mailclientcore.h"
#include "mail/mailinfo.h"
#include "mail/mailsecurity.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace orvo::mail {

// The POP3 client (RFC 1939) that holds the one mailbox session of the process.
//
// Calls block the calling worker thread until the server has answered or the
// time-out given to connect has run out: a reply line must arrive whole within
// it, a multi-line reply must keep moving at a minimum rate (a server that
// trickles a byte now and then is cut off); never call them from the UI thread. Any thread may call; calls
// run one after another on the client's own thread, where the socket lives.
//
// Log-in: USER/PASS, or AUTH PLAIN / LOGIN when CAPA lists SASL. Port 995 (or
// MailSecurity::implicitTls) is encrypted from the start; otherwise STLS is used
// whenever the server offers it. Certificates are checked against the system's
// trust store plus MailSecurity::extraCaCertificates. A password goes over an
// unencrypted connection only to a loopback host, unless allowPlainPassword.
//
// Session rules the network disk relies on:
//  - dele only marks a message. The server removes marked messages when the
//    session ends with QUIT: on quit() while idle, and on the next connect(),
//    which first ends the open session with QUIT. If the connection drops
//    instead (network failure, cancelled retr, time-out, the process ending or
//    this object being destroyed), the server forgets the marks.
//  - quit() during a retr cuts the transfer off by dropping the connection, so
//    deletions of that session are rolled back.
//  - The mailbox is a snapshot taken at log-in: message numbers stay fixed for
//    the session, and mail delivered meanwhile shows up only after the next
//    connect.
//  - When the server advertises PIPELINING, topEach() and a run of top()
//    calls over consecutive message numbers keep the next TOP commands in
//    flight.
class Pop3Client {
public:
    // Kinds passed to the progress callback.
    static constexpr int ProgressMessageData = 3;
    // (kind, message number, bytes received in this piece). Called on the
    // client's own thread while retr runs; it may call quit() to cancel.
    using ProgressCallback = std::function<void(int kind, int messageNumber, qint64 bytes)>;

    Pop3Client();
    ~Pop3Client();
    Q_DISABLE_COPY_MOVE(Pop3Client)

    // The client of the process.
    static Pop3Client &shared();
    // Runs work on the client's own thread, where its calls need no hop; returns at once.
    void post(std::function<void()> work);

    void setSecurity(const MailSecurity &security) { m_core.setSecurity(security); }
    // Pipelined TOP commands where the server allows them (on by default).
    void setPipelining(bool enabled);
    void setProgressCallback(ProgressCallback callback);

    // Logs in, first ending an open session with QUIT. Each try runs the whole
    // log-in; a refused password is not tried again. timeoutMs bounds every
    // wait for data in this session.
    Status connect(const QString &server, int port, const QString &user, const QString &password,
                   int timeoutMs, int tries);
    bool isConnected() const;

    // Number of messages in the session's mailbox. A count above a million is
    // taken as a broken server and is an error.
    Result<int> stat();
    // Size in bytes of messages 1..count; element i - 1 is message i. Gaps
    // the server does not list are 0; a reply that ends before count, or a
    // count stat() would refuse, is an error. The reply is read line by line
    // and only the values for 1..count are kept; a line longer than any such
    // line, or more lines than a mailbox holds, ends the session.
    Result<QList<qint64>> listSizes(int count);
    // Unique ids of messages 1..count, element i - 1 for message i, with the
    // same rules as listSizes.
    Result<QStringList> uidl(int count);
    // Headers and the first lines of the body of one message.
    Result<MailInfo> top(int messageNumber, int lines);
    // One reply of topEach: the raw headers and first body lines of a message
    // (dot-unstuffed), or the server's refusal of that message. Returning
    // false ends the run.
    using TopReply = std::function<bool(int messageNumber, const Result<QByteArray> &reply)>;
    // TOP for messages first..last in one call, pipelined like a run of top().
    // onReply runs on the client's own thread, once per message in order, as
    // soon as its reply has arrived; a refused message does not end the run, a
    // broken connection does (its error is returned). Commands still in flight
    // when onReply ends the run are read and dropped by the next call.
    Status topEach(int first, int last, int lines, const TopReply &onReply);
    // The whole message, streamed to a temporary file that the result keeps.
    // The size comes from this session's listSizes, else from "LIST n"; a
    // message longer than that plus an eighth and 64 KiB is cut off as an
    // error, its temporary file removed and the session ended.
    Result<MailInfo> retr(int messageNumber);
    // The same, cut off as well once it passes maxBytes: the caller's own
    // bound (the size it listed earlier, the free space) where the server's
    // claim of this session is not to be trusted.
    Result<MailInfo> retr(int messageNumber, qint64 maxBytes);
    Status dele(int messageNumber);
    // Ends the session: QUIT when idle, a dropped connection during a transfer.
    void quit();
    // Ends the session with QUIT and reports whether the server confirmed it,
    // that is, carried out the deletions of the session.
    Status commit();

    // The text of the last failure.
    QString errorText() const { return m_core.errorText(); }

private:
    struct Session;
    template <typename T> Result<T> call(const std::function<Result<T>(Session &)> &job);
    Status callStatus(const std::function<Status(Session &)> &job);
    // Ends the session with QUIT when it is idle.
    void closeSession();
    Status login(const QString &server, int port, const QString &user, const QString &password, int timeoutMs,
                 bool &retry);

    bool m_pipelining = true;    // used on the client's thread only
    ProgressCallback m_progress; // used on the client's thread only
    std::atomic<bool> m_busy{false};
    MailClientCore<Session> m_core;
};

} // namespace orvo::mail
