/*
 * Thin wrappers over BSD sockets and Winsock, so test servers use the same calls on both:
 * listening on a loopback port picked by the system, connecting, accepting, polling, sending and
 * receiving. Every call that creates a socket first runs startSockets, which on Windows calls
 * WSAStartup once per process and elsewhere does nothing. Sockets travel as ints, and the creating
 * calls return -1 on failure.
 */
#include "support/testsockets.h"

namespace orvo::test {
namespace {

#ifdef _WIN32
// Winsock raises no SIGPIPE, so no send flag is needed there. Elsewhere MSG_NOSIGNAL makes a send
// to a closed peer return an error instead of killing the test process.
constexpr int NoSigPipe = 0;
void startSockets()
{
    // Because the static is local to the function, WSAStartup runs only on first use and is
    // thread-safe. The result is kept only so that the call happens.
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}
#else
constexpr int NoSigPipe = MSG_NOSIGNAL;
void startSockets() {}
#endif

sockaddr_in loopbackAddress(int port, bool everyInterface = false)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(port));
    // INADDR_ANY binds every interface; otherwise the address is 127.0.0.1. The address and the
    // port are both converted to network byte order.
    address.sin_addr.s_addr = htonl(everyInterface ? INADDR_ANY : INADDR_LOOPBACK);
    return address;
}

} // namespace

int listenOnFreePort(int &port, bool everyInterface, int backlog)
{
    startSockets();
    const int listener = int(::socket(AF_INET, SOCK_STREAM, 0));
    int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char *>(&yes), sizeof yes);
    // Port 0 asks the system for a free port, and getsockname below reads back the one it chose.
    sockaddr_in address = loopbackAddress(0, everyInterface);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener, backlog) != 0) {
        closeSocket(listener);
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    // The caller's port is written only on success; on failure it is left untouched.
    port = ntohs(address.sin_port);
    return listener;
}

int connectToLoopback(int port)
{
    startSockets();
    const int s = int(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address = loopbackAddress(port);
    if (::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        closeSocket(s);
        return -1;
    }
    return s;
}

int acceptClient(int listener)
{
    // Blocks until a client connects. The peer address is not asked for.
    return int(::accept(listener, nullptr, nullptr));
}

void closeSocket(int socket)
{
#ifdef _WIN32
    ::closesocket(SOCKET(socket));
#else
    ::close(socket);
#endif
}

pollfd readableEntry(int socket)
{
    // Asks only for readability. revents starts at 0 and is filled by the poll.
    return pollfd{decltype(pollfd::fd)(socket), POLLIN, 0};
}

int pollSockets(pollfd *entries, unsigned count, int ms)
{
#ifdef _WIN32
    return ::WSAPoll(entries, count, ms);
#else
    return ::poll(entries, count, ms);
#endif
}

bool readableWithin(int socket, int ms)
{
    pollfd entry = readableEntry(socket);
    // A positive count means the one socket is ready. 0 (timeout) and a negative value (error)
    // both count as not readable.
    return pollSockets(&entry, 1, ms) > 0;
}

long sendSome(int socket, const char *bytes, long size)
{
    return long(::send(socket, bytes, size_t(size), NoSigPipe));
}

long receiveSome(int socket, char *buffer, long size)
{
    return long(::recv(socket, buffer, size_t(size), 0));
}

bool sendAll(int socket, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const long n = sendSome(socket, bytes.constData() + done, long(bytes.size() - done));
        // A send returning 0 or less ends the loop with false. A partial send loops again with the
        // unsent tail, for example 10 of 25 bytes, then the remaining 15.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace orvo::test
