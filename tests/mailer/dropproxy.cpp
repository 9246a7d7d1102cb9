/*
 * Runs a loopback SMTP relay for tests that can cut a client off after a set number of mails. The
 * constructor opens a listener on a free port and starts a thread running serve, which accepts
 * clients one at a time and hands each to relay with a fresh upstream connection. Client bytes go
 * through fromClient in whole lines, where MAIL FROM commands are counted against m_limit. Server
 * bytes go back in whole lines through withoutStartTls. The test thread and the relay thread share
 * only m_stop and m_connections, both atomic, and every wait is a 50 ms poll so the loops see
 * m_stop soon.
 */
#include "dropproxy.h"

#include "support/testsockets.h"

namespace orvo::test {

DropProxy::DropProxy(int upstreamPort, int mailsPerConnection, bool reply421)
    : m_upstreamPort(upstreamPort), m_limit(mailsPerConnection), m_reply421(reply421)
{
    m_listener = listenOnFreePort(m_port, false, 4);
    m_thread = std::thread([this] { serve(); });
}

DropProxy::~DropProxy()
{
    // The stop flag must be set before join: serve and relay only leave their loops when they see
    // it after a 50 ms poll.
    m_stop = true;
    m_thread.join();
    // The listener is closed only after the thread has ended, so serve never polls a closed
    // socket.
    closeSocket(m_listener);
}

void DropProxy::serve()
{
    while (!m_stop) {
        // The short timeout, rather than a blocking accept, lets the loop recheck m_stop.
        if (!readableWithin(m_listener, 50))
            continue;
        const int client = acceptClient(m_listener);
        if (client < 0)
            continue;
        // This is counted before relay, so a client is counted even if the upstream connection
        // then fails.
        ++m_connections;
        relay(client);
        closeSocket(client);
    }
}

QByteArray DropProxy::withoutStartTls(const QByteArray &reply)
{
    QByteArray result = reply;
    // A middle line of a multiline EHLO reply can simply go.
    result.replace("250-STARTTLS\r\n", "");
    // A final line ("250 " with a space) closes the multiline reply, so it is swapped for another
    // keyword rather than dropped, or the client would wait for a last line.
    result.replace("250 STARTTLS\r\n", "250 X-NONE\r\n");
    return result;
}

bool DropProxy::fromClient(QByteArray &pending, int client, int server, int &mails)
{
    qsizetype end;
    // Only complete lines are handled; a partial tail stays in pending until a later read
    // completes it.
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end + 1);
        pending.remove(0, end + 1);
        // Because of the short circuit, mails only grows on MAIL FROM lines. With a limit of 2,
        // the third MAIL FROM makes mails 3 > 2, and that line is never forwarded.
        if (line.toUpper().startsWith("MAIL FROM") && ++mails > m_limit) {
            if (m_reply421)
                sendAll(client, "421 4.7.0 Too many mails on one connection\r\n");
            return false;
        }
        if (!sendAll(server, line))
            return false;
    }
    return true;
}

void DropProxy::relay(int client)
{
    // If the upstream cannot be reached, the client is closed by serve without a reply.
    const int server = connectToLoopback(m_upstreamPort);
    if (server < 0)
        return;
    QByteArray fromClientPending;
    QByteArray fromServerPending;
    int mails = 0;
    char buffer[65536];
    while (!m_stop) {
        pollfd ends[2] = {readableEntry(client), readableEntry(server)};
        if (pollSockets(ends, 2, 50) <= 0)
            continue;
        if (ends[0].revents) {
            const long n = receiveSome(client, buffer, sizeof buffer);
            if (n <= 0)
                break;
            fromClientPending.append(buffer, n);
            if (!fromClient(fromClientPending, client, server, mails))
                break;
        }
        if (ends[1].revents) {
            const long n = receiveSome(server, buffer, sizeof buffer);
            if (n <= 0)
                break;
            fromServerPending.append(buffer, n);
            // With no newline, lastIndexOf gives -1, so complete is 0 and nothing is sent. For
            // "250-A\r\n250 B", complete ends after the first CRLF. Sending whole lines keeps a
            // STARTTLS line from being split across two reads.
            const qsizetype complete = fromServerPending.lastIndexOf('\n') + 1;
            if (!sendAll(client, withoutStartTls(fromServerPending.left(complete))))
                break;
            fromServerPending.remove(0, complete);
        }
    }
    // Only the upstream is closed here; serve closes the client.
    closeSocket(server);
}

} // namespace orvo::test
