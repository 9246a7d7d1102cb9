#pragma once

// The socket calls the test servers use, the same on Linux and on Windows
// (Winsock, for the tests that run under Wine). Sockets are kept in ints:
// Winsock's handles are small numbers too.

#include <QByteArray>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace orvo::test {

// A listening socket on 127.0.0.1 (or every interface) on a free port,
// which goes to `port`; -1 when none could be made.
int listenOnFreePort(int &port, bool everyInterface = false, int backlog = 8);
// A connection to 127.0.0.1:port, or -1.
int connectToLoopback(int port);
int acceptClient(int listener);
void closeSocket(int socket);
// Whether the socket becomes readable within ms milliseconds.
bool readableWithin(int socket, int ms);
// poll(2) over several sockets (WSAPoll on Windows).
int pollSockets(pollfd *entries, unsigned count, int ms);
pollfd readableEntry(int socket);
// Sends every byte; false when the peer went away (never a SIGPIPE).
bool sendAll(int socket, const QByteArray &bytes);
long sendSome(int socket, const char *bytes, long size);
long receiveSome(int socket, char *buffer, long size);

} // namespace orvo::test
