#include "net/qt/qtnetwork.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>

namespace orvo::net {

namespace {

class QtStreamSocket : public StreamSocket {
public:
    void setExtraCaCertificates(const QByteArray &pem) override { m_extraCa = pem; }
    void setReadBufferSize(qint64 bytes) override { m_socket.setReadBufferSize(bytes); }

    void connectToHost(const QString &host, quint16 port, bool encrypted) override
    {
        m_host = host;
        if (!encrypted) {
            m_socket.connectToHost(host, port);
            return;
        }
        configureTls();
        m_socket.connectToHostEncrypted(host, port);
    }
    void startClientEncryption() override
    {
        configureTls();
        m_socket.startClientEncryption();
    }
    void abort() override { m_socket.abort(); }

    bool waitForConnected(int ms) override { return m_socket.waitForConnected(ms); }
    bool waitForEncrypted(int ms) override { return m_socket.waitForEncrypted(ms); }
    bool waitForBytesWritten(int ms) override { return m_socket.waitForBytesWritten(ms); }
    bool waitForReadyRead(int ms) override { return m_socket.waitForReadyRead(ms); }

    State state() const override
    {
        switch (m_socket.state()) {
        case QAbstractSocket::ConnectedState:
            return State::Connected;
        case QAbstractSocket::UnconnectedState:
            return State::Unconnected;
        default:
            return State::Connecting;
        }
    }
    bool isEncrypted() const override { return m_socket.isEncrypted(); }
    bool peerIsLoopback() const override { return m_socket.peerAddress().isLoopback(); }
    QByteArray localAddressLiteral() const override;

    qint64 write(const QByteArray &bytes) override { return m_socket.write(bytes); }
    qint64 bytesToWrite() const override
    {
        return m_socket.bytesToWrite() + m_socket.encryptedBytesToWrite();
    }
    qint64 bytesAvailable() const override { return m_socket.bytesAvailable(); }
    QByteArray read(qint64 maxBytes) override { return m_socket.read(maxBytes); }

    QString errorString() const override { return m_socket.errorString(); }
    QString handshakeErrorText() const override;

private:
    void configureTls();

    QSslSocket m_socket;
    QString m_host;
    QByteArray m_extraCa;
};

void QtStreamSocket::configureTls()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!m_extraCa.isEmpty())
        config.addCaCertificates(QSslCertificate::fromData(m_extraCa, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_socket.setSslConfiguration(config);
    m_socket.setPeerVerifyName(m_host);
}

QByteArray QtStreamSocket::localAddressLiteral() const
{
    const QHostAddress address = m_socket.localAddress();
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        bool mapped = false;
        const quint32 ipv4 = address.toIPv4Address(&mapped);
        if (mapped)
            return QHostAddress(ipv4).toString().toLatin1();
        return "IPv6:" + address.toString().toLatin1();
    }
    return address.toString().toLatin1();
}

QString QtStreamSocket::handshakeErrorText() const
{
    QStringList reasons;
    for (const QSslError &error : m_socket.sslHandshakeErrors())
        reasons << error.errorString();
    if (reasons.isEmpty())
        reasons << m_socket.errorString();
    return reasons.join(QStringLiteral("; "));
}

// What a request has gathered so far. The body is taken from the reply as it
// arrives and checked against the limit there, so an answer far beyond the
// limit (or one that only grows once decompressed) is cut off after the limit
// is passed, not after it has all been held.
struct Gathered {
    QByteArray body;
    QString failure; // set when the request was cut off by us
};

Result<QByteArray> answerOf(QNetworkReply &reply, const Gathered &gathered)
{
    if (!gathered.failure.isEmpty())
        return failure(gathered.failure);
    if (reply.error() != QNetworkReply::NoError)
        return failure(reply.errorString());
    return gathered.body;
}

// A GET with its own access manager: requests are rare (a forecast now and
// then), and an own manager keeps each request on the thread that made it.
// The receiver may end the request inside its answer, so the manager goes
// with deleteLater and the answer is given from the event loop, never from
// inside one of the reply's signals.
class QtHttpRequest : public HttpRequest {
public:
    QtHttpRequest(const QUrl &url, const HttpOptions &options, HttpDone done);
    ~QtHttpRequest() override;

private:
    QNetworkAccessManager *m_network = new QNetworkAccessManager;
    std::shared_ptr<HttpDone> m_done; // answers of a request already ended find it gone
};

QtHttpRequest::QtHttpRequest(const QUrl &url, const HttpOptions &options, HttpDone done)
    : m_done(std::make_shared<HttpDone>(std::move(done)))
{
    QNetworkRequest request(url);
    // Restarted by every byte: a server that trickles is caught by the deadline below.
    request.setTransferTimeout(options.timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    const qint64 limit = options.maxBytes;
    auto gathered = std::make_shared<Gathered>();
    auto cutOff = [reply, gathered](const QString &why) {
        if (!gathered->failure.isEmpty() || reply->isFinished())
            return;
        gathered->failure = why;
        gathered->body.clear();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, gathered, limit, cutOff] {
        if (!gathered->failure.isEmpty())
            return;
        const qint64 room = limit - gathered->body.size();
        if (reply->bytesAvailable() > room) {
            cutOff(QStringLiteral("回复过长"));
            return;
        }
        gathered->body += reply->readAll();
    });
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [cutOff] { cutOff(QStringLiteral("等待回复超时")); });
    deadline->start(std::max(options.deadlineMs, 0));
    std::weak_ptr<HttpDone> receiver = m_done;
    QObject::connect(reply, &QNetworkReply::finished, m_network, [reply, receiver, gathered, limit] {
        reply->deleteLater();
        if (gathered->failure.isEmpty() && reply->bytesAvailable() > limit - gathered->body.size())
            gathered->failure = QStringLiteral("回复过长");
        else if (gathered->failure.isEmpty())
            gathered->body += reply->readAll();
        QMetaObject::invokeMethod(
            reply->manager(),
            [receiver, answer = answerOf(*reply, *gathered)] {
                if (std::shared_ptr<HttpDone> done = receiver.lock())
                    (*done)(answer);
            },
            Qt::QueuedConnection);
    });
}

QtHttpRequest::~QtHttpRequest()
{
    m_done.reset();
    m_network->deleteLater(); // its replies go with it
}

} // namespace

bool QtNetworkBackend::supportsTls()
{
    return QSslSocket::supportsSsl();
}

std::unique_ptr<StreamSocket> QtNetworkBackend::createSocket()
{
    return std::make_unique<QtStreamSocket>();
}

std::unique_ptr<HttpRequest> QtNetworkBackend::get(const QUrl &url, const HttpOptions &options, HttpDone done)
{
    return std::make_unique<QtHttpRequest>(url, options, std::move(done));
}

QtNetworkBackend &qtNetworkBackend()
{
    static QtNetworkBackend backend;
    return backend;
}

} // namespace orvo::net
