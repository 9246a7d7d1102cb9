#pragma once

// A scripted POP3 server on loopback for the faults real servers seldom
// show: ids that repeat or change, sizes that lie, connections that break.
// One connection at a time, on a thread of its own.
#include "mail/mailaccount.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace orvo::test {

struct FakeMail {
    QByteArray uidl;
    QByteArray text; // CRLF line ends
};

// A disk mail as the disk sends it, with content as its attachment.
QByteArray fakeDiskMail(const QString &fileName, const QString &directory, const QByteArray &content);

class FakePop3Server {
public:
    // What the server does with a command of a session (sessions count from
    // 1, one per log-in).
    enum class Reply { Normal, BreakOff };
    struct Script {
        bool offersUidl = true;
        // The UIDL of a message in a session; the mail's own by default.
        std::function<QByteArray(int session, int number, const QByteArray &own)> uidl;
        // The size LIST gives in a session; the real one by default.
        std::function<qint64(int session, int number, qint64 real)> listedSize;
        // BreakOff sends the start of the reply and closes the connection.
        std::function<Reply(int session, const QByteArray &command)> onCommand;
        // RETR goes on sending lines after the mail until the client hangs up
        // (or this many bytes have gone).
        qint64 endlessRetrUpTo = 0;
        bool refuseQuit = false;
    };

    FakePop3Server(QList<FakeMail> mails, Script script);
    ~FakePop3Server();

    // An account of this server (plain text on loopback).
    mail::MailAccount account() const;
    // The mails left, after the deletions of the sessions that ended with QUIT.
    QList<FakeMail> mails() const;
    qint64 retrBytesSent() const { return m_retrSent; }

private:
    void serve();
    void session(int fd, int number);

    QList<FakeMail> m_mails;
    Script m_script;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_retrSent{0};
    mutable std::mutex m_lock;
    std::thread m_thread;
};

} // namespace orvo::test
