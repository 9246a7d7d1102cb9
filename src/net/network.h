#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <atomic>
#include <functional>
#include <memory>

namespace orvo::net {

// Qt's network library brings Kerberos, GSSAPI and the proxy resolver with it,
// a tenth of the program's start. Everything that talks to a server goes
// through these interfaces instead, implemented in the module "orvo_net" that
// is loaded with the first connection.

// One connection to a server, plain or TLS, driven by blocking waits. Used only
// on the thread that created it. It mirrors the few socket calls the mail
// clients need; their time-outs and cancelling stay with them.
class StreamSocket {
public:
    enum class State { Unconnected, Connecting, Connected };

    virtual ~StreamSocket() = default;

    // Peer verification against the system's trust store plus these PEM
    // certificates, the peer's name checked against the host connected to.
    // Applies to the next connectToHost(encrypted) or startClientEncryption().
    virtual void setExtraCaCertificates(const QByteArray &pem) = 0;
    virtual void setReadBufferSize(qint64 bytes) = 0;

    virtual void connectToHost(const QString &host, quint16 port, bool encrypted) = 0;
    virtual void startClientEncryption() = 0;
    virtual void abort() = 0;

    virtual bool waitForConnected(int milliseconds) = 0;
    virtual bool waitForEncrypted(int milliseconds) = 0;
    virtual bool waitForBytesWritten(int milliseconds) = 0;
    virtual bool waitForReadyRead(int milliseconds) = 0;

    virtual State state() const = 0;
    virtual bool isEncrypted() const = 0;
    virtual bool peerIsLoopback() const = 0;
    // The local address as an SMTP address literal body ("127.0.0.1", "IPv6:::1").
    virtual QByteArray localAddressLiteral() const = 0;

    virtual qint64 write(const QByteArray &bytes) = 0;
    // Bytes still queued on their way out, plain and encrypted.
    virtual qint64 bytesToWrite() const = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual QByteArray read(qint64 maxBytes) = 0;

    virtual QString errorString() const = 0;
    // Why the TLS handshake failed, one reason per certificate fault.
    virtual QString handshakeErrorText() const = 0;
};

// One HTTP GET. The answer comes once, on the thread that started it, through
// the callback given to get(); destroying the request before that cancels it
// without an answer.
class HttpRequest {
public:
    virtual ~HttpRequest() = default;
};

// The body of a successful answer, or why there is none.
using HttpDone = std::function<void(Result<QByteArray> body)>;

struct HttpOptions {
    // The longest wait for the next bytes.
    int timeoutMs = 20000;
    // The whole request, however the bytes come: a server that sends one now
    // and then is cut off here.
    int deadlineMs = 60000;
    // A longer answer is cut off as a failure as soon as it passes the limit.
    qint64 maxBytes = 4 * 1024 * 1024;
};

// The module's root object.
class NetworkBackend {
public:
    virtual ~NetworkBackend() = default;
    virtual bool supportsTls() = 0;
    virtual std::unique_ptr<StreamSocket> createSocket() = 0;
    // Redirects are followed only when they keep or raise the security.
    virtual std::unique_ptr<HttpRequest> get(const QUrl &url, const HttpOptions &options, HttpDone done) = 0;
};

// The back end: the one installed, else the module loaded on first use.
Result<NetworkBackend *> networkBackend();
// Programs that link the back end in (benchmarks, fuzzing) install it here.
void installNetworkBackend(NetworkBackend *backend);

} // namespace orvo::net

#define OrvoNetworkBackend_iid "org.orvo.NetworkBackend/1"
Q_DECLARE_INTERFACE(orvo::net::NetworkBackend, OrvoNetworkBackend_iid)
