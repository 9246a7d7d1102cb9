#include "dropproxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvo::test {
namespace {

bool sendAll(int socket, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int connectTo(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

} // namespace

DropProxy::DropProxy(int upstreamPort, int mailsPerConnection, bool reply421)
    : m_upstreamPort(upstreamPort), m_limit(mailsPerConnection), m_reply421(reply421)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_listener, 4);
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

DropProxy::~DropProxy()
{
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

void DropProxy::serve()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        ++m_connections;
        relay(client);
        ::close(client);
    }
}

QByteArray DropProxy::withoutStartTls(const QByteArray &reply)
{
    QByteArray result = reply;
    result.replace("250-STARTTLS\r\n", "");
    result.replace("250 STARTTLS\r\n", "250 X-NONE\r\n");
    return result;
}

bool DropProxy::fromClient(QByteArray &pending, int client, int server, int &mails)
{
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end + 1);
        pending.remove(0, end + 1);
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
    const int server = connectTo(m_upstreamPort);
    if (server < 0)
        return;
    QByteArray fromClientPending;
    QByteArray fromServerPending;
    int mails = 0;
    char buffer[65536];
    while (!m_stop) {
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(ends, 2, 50) <= 0)
            continue;
        if (ends[0].revents) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            fromClientPending.append(buffer, n);
            if (!fromClient(fromClientPending, client, server, mails))
                break;
        }
        if (ends[1].revents) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            fromServerPending.append(buffer, n);
            const qsizetype complete = fromServerPending.lastIndexOf('\n') + 1;
            if (!sendAll(client, withoutStartTls(fromServerPending.left(complete))))
                break;
            fromServerPending.remove(0, complete);
        }
    }
    ::close(server);
}

} // namespace orvo::test
