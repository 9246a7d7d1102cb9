// Memory a POP3 client spends on a hostile server's long LIST or UIDL reply:
// a million lines padded to 63 (LIST) or 60 (UIDL) bytes, about 60 MB each,
// from a server on loopback. Prints "key=value" figures; each reply is read
// in a process of its own so the peaks do not mix.
//   mail_hostile_reply_bench list|uidl
#include "mail/pop3client.h"
#include "net/qt/qtnetwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// The number of entries in each reply; the client is asked for the same number.
constexpr int Lines = 1000000;

// ru_maxrss is the peak resident size of the process so far, in kilobytes on Linux. It never goes
// down, so a later reading gives the peak of the whole run.
long peakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Loops until every byte is sent. MSG_NOSIGNAL makes a closed peer an error return instead of
// SIGPIPE, so the server thread stops when the client drops.
bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t sent = ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        at += sent;
    }
    return true;
}

// Answers every command after the log-in with the one long reply, whatever
// the command, until the client goes.
void serve(int listener, bool uidl)
{
    // Accepts one connection only.
    const int client = ::accept(listener, nullptr, nullptr);
    if (client < 0)
        return;
    sendAll(client, "+OK ready\r\n");
    char buffer[4096];
    int commands = 0;
    while (::recv(client, buffer, sizeof buffer, 0) > 0) {
        ++commands;
        // The first command is refused and the next two are accepted. Every later command gets the
        // full long reply.
        if (commands == 1) {
            sendAll(client, "-ERR no CAPA\r\n");
            continue;
        }
        if (commands <= 3) {
            sendAll(client, "+OK\r\n");
            continue;
        }
        QByteArray reply = "+OK\r\n";
        // Each line is the number, a space and padding; width counts the CRLF. For UIDL and i = 1:
        // pad = 60 - 2 - 2 = 56, so 58 bytes plus CRLF make 60. LIST pads with zeros and ends in
        // "100", so every size reads as 100.
        for (int i = 1; i <= Lines; ++i) {
            QByteArray line = QByteArray::number(i) + ' ';
            const int width = uidl ? 60 : 63;
            const qsizetype pad = width - 2 - line.size();
            line += uidl ? QByteArray(pad, 'u') : QByteArray(pad - 3, '0') + "100";
            reply += line + "\r\n";
            // Sent in pieces of about 1 MiB. The server thread shares the process, so holding the
            // whole 60 MB reply would add to the peak being measured.
            if (reply.size() > (1 << 20)) {
                if (!sendAll(client, reply))
                    break;
                reply.clear();
            }
        }
        // The dot line ends the multi-line reply; the loop then waits for the next command.
        sendAll(client, reply + ".\r\n");
    }
    ::close(client);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool uidl = argc > 1 && std::strcmp(argv[1], "uidl") == 0;
    orvo::net::installNetworkBackend(&orvo::net::qtNetworkBackend());

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays 0, so the system picks a free port, which getsockname reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(listener, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    // The server runs on a thread in this process, so the client below can connect to it.
    std::thread server(serve, listener, uidl);

    orvo::mail::Pop3Client client;
    QElapsedTimer timer;
    timer.start();
    // The peak before connecting, printed as start_kb, so the reply's share is the difference
    // between the two figures.
    const long before = peakMemoryKb();
    bool ok = client
                  .connect(QStringLiteral("127.0.0.1"), ntohs(address.sin_port), QStringLiteral("user"),
                           QStringLiteral("secret"), 60000, 1)
                  .ok();
    qsizetype entries = 0;
    if (ok && uidl) {
        const orvo::Result<QStringList> ids = client.uidl(Lines);
        ok = ids.ok();
        entries = ok ? ids->size() : 0;
    } else if (ok) {
        const orvo::Result<QList<qint64>> sizes = client.listSizes(Lines);
        ok = sizes.ok();
        entries = ok ? sizes->size() : 0;
    }
    std::printf("reply=%s ok=%d entries=%lld ms=%lld peak_kb=%ld start_kb=%ld error=%s\n",
                uidl ? "uidl" : "list", int(ok), static_cast<long long>(entries),
                static_cast<long long>(timer.elapsed()), peakMemoryKb(), before,
                ok ? "" : qPrintable(client.errorText()));
    // The server thread leaves its loop only when the connection ends, so the session is closed
    // before the join.
    client.quit();
    server.join();
    ::close(listener);
    return ok ? 0 : 1;
}
