#pragma once

#include "core/result.h"
#include "mail/imapresponse.h"
#include "mail/mailconnection.h"
#include "mail/mailsecurity.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>

namespace orvo::mail {

// A folder as SELECT opened it.
struct ImapFolder {
    qint64 uidValidity = 0;
    qint64 exists = 0;
};

// One session with an IMAP server (RFC 3501, with UIDPLUS, RFC 4315), blocking,
// used on the thread that made it. Port 993 (or MailSecurity::implicitTls) is
// encrypted from the start; elsewhere STARTTLS is used when offered, and the
// password goes unencrypted only where the security allows it. Every wait
// keeps to the session's time-out, and a cancel flag ends it early.
class ImapSession {
public:
    // A response line (without its literals) longer than this is garbage: a
    // search lists every hit on one line, some 100,000 of them fit.
    static constexpr qsizetype MaxLineLength = 1 << 20;
    // Literals inside small replies (header fields, texts).
    static constexpr qint64 MaxSmallLiteral = 1 << 20;

    ImapSession(const MailSecurity &security, const std::atomic<bool> *cancel, int timeoutMs);

    Status connect(const QString &host, int port);
    Status login(const QString &user, const QString &password);
    bool hasCapability(QByteArrayView name) const;
    // Opens the folder for changes; a missing one is created first when asked.
    Result<ImapFolder> select(const QString &folder, bool create);
    // UID SEARCH with the criteria as typed (ASCII): the UIDs found, ascending.
    Result<QList<qint64>> uidSearch(const QByteArray &criteria);
    // UID FETCH of small items for UIDs (as few commands as their sets
    // need): each FETCH response in turn.
    using FetchHandler = std::function<Status(const ImapResponse &)>;
    Status uidFetch(const QList<qint64> &uids, const QByteArray &items, const FetchHandler &each);
    // The whole mail of one UID without marking it read, handed to sink piece
    // by piece; more than maxBytes is refused before it is read.
    Status uidFetchMail(qint64 uid, qint64 maxBytes, const MailConnection::Sink &sink);
    // Marks exactly these mails deleted and removes exactly them (UID
    // EXPUNGE), never other mails another client marked deleted. Needs UIDPLUS.
    Status uidRemove(const QList<qint64> &uids);
    // Adds a mail of size bytes, written by write(sink), to the folder, marked
    // read. The UID the server gave it when it says (APPENDUID), else 0.
    Result<qint64> append(const QString &folder, qint64 size,
                          const std::function<Status(const MailConnection::Sink &)> &write);
    // Any other command given whole in ASCII (another client's STORE, DELETE).
    Status command(const QByteArray &text) { return run({text}); }
    void logout();
    bool isOpen() const { return m_connection.isOpen(); }

    // UIDs in the compact form of a command: "1:4,7,9:10".
    static QByteArray uidSet(const QList<qint64> &uids);
    // The same split into sets of at most maxLength bytes each, so that no
    // command line grows past what servers take (8,000 bytes is the common
    // floor): scattered UIDs then go in a few commands instead of one.
    static QList<QByteArray> uidSets(const QList<qint64> &uids, qsizetype maxLength = MaxSetLength);
    static constexpr qsizetype MaxSetLength = 7000;

private:
    using Untagged = std::function<Status(const ImapResponse &)>;
    // Sends a command (its literals sent on the server's go-ahead) and reads
    // up to its tagged reply, handing every untagged response to untagged.
    Status run(const QList<QByteArray> &parts, const Untagged &untagged = {});
    Status sendParts(const QList<QByteArray> &parts);
    Result<ImapResponse> readResponse();
    Status finish(const ImapResponse &tagged);
    Status readCapabilities();
    Status upgradeToTls();
    QByteArray nextTag();
    // The argument as a quoted string, or as a literal announced at the end of
    // its part (the caller splits the command there).
    static QList<QByteArray> withArgument(QList<QByteArray> parts, const QByteArray &argument);

    MailConnection m_connection;
    int m_timeoutMs;
    int m_tagCounter = 0;
    QList<QByteArray> m_capabilities;
    bool m_implicitTls = false;
};

} // namespace orvo::mail
