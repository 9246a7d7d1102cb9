// Server replies fed to the real POP3 and SMTP clients through a network back
// end of our own: whatever a server sends, a client must end each call with a
// result (never hang, never crash), and what it reports must hold together.
//
// Input: one steering byte, then the bytes the server sends. The steering
// byte's low bit picks the client, the rest the size of the pieces the bytes
// arrive in. A client that waits for more once the bytes are used up finds the
// connection closed.

#include "fuzzcheck.h"
#include "mail/mime/gmimeengine.h"
#include "mail/pop3client.h"
#include "mail/smtpsender.h"
#include "net/network.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>

using namespace orvo;

namespace {

// The server's side of every connection of one input: one byte stream shared
// by the connections in turn, so a client that logs in again reads on.
struct Feed {
    QByteArray bytes;
    qsizetype at = 0;
    qsizetype piece = 1;

    bool exhausted() const { return at >= bytes.size(); }
};

Feed feed; // set before each input; read only on the clients' threads while a call runs

class FeedSocket : public net::StreamSocket {
public:
    void setExtraCaCertificates(const QByteArray &) override {}
    void setReadBufferSize(qint64) override {}

    void connectToHost(const QString &, quint16, bool) override { m_connected = !feed.exhausted(); }
    void startClientEncryption() override { m_connected = false; }
    void abort() override { m_connected = false; }

    bool waitForConnected(int) override { return m_connected; }
    bool waitForEncrypted(int) override { return false; }
    bool waitForBytesWritten(int) override { return m_connected; }
    bool waitForReadyRead(int) override
    {
        // Waiting for more than the server will ever send: it has closed.
        if (feed.exhausted())
            m_connected = false;
        return bytesAvailable() > 0;
    }

    State state() const override { return m_connected ? State::Connected : State::Unconnected; }
    bool isEncrypted() const override { return false; }
    bool peerIsLoopback() const override { return true; }
    QByteArray localAddressLiteral() const override { return "127.0.0.1"; }

    qint64 write(const QByteArray &bytes) override { return m_connected ? bytes.size() : -1; }
    qint64 bytesToWrite() const override { return 0; }
    qint64 bytesAvailable() const override
    {
        return m_connected ? std::min(feed.piece, feed.bytes.size() - feed.at) : 0;
    }
    QByteArray read(qint64 maxBytes) override
    {
        const qsizetype size = qsizetype(std::min<qint64>(maxBytes, bytesAvailable()));
        const QByteArray piece = feed.bytes.mid(feed.at, size);
        feed.at += size;
        return piece;
    }

    QString errorString() const override { return QStringLiteral("closed"); }
    QString handshakeErrorText() const override { return QStringLiteral("no TLS here"); }

private:
    bool m_connected = false;
};

class FeedBackend : public net::NetworkBackend {
public:
    bool supportsTls() override { return false; }
    std::unique_ptr<net::StreamSocket> createSocket() override { return std::make_unique<FeedSocket>(); }
    std::unique_ptr<net::HttpRequest> get(const QUrl &, const net::HttpOptions &, net::HttpDone) override
    {
        return nullptr;
    }
};

constexpr int TimeoutMs = 1000;
const QString Host = QStringLiteral("127.0.0.1");

void drivePop3()
{
    static mail::Pop3Client client;
    if (!client.connect(Host, 110, QStringLiteral("user"), QStringLiteral("secret"), TimeoutMs, 1).ok())
        return;
    const int count = std::min(client.stat().valueOr(3), 50);
    if (Result<QList<qint64>> sizes = client.listSizes(count)) {
        ORVO_FUZZ_CHECK(sizes->size() == count);
        ORVO_FUZZ_CHECK(std::all_of(sizes->begin(), sizes->end(), [](qint64 size) { return size >= 0; }));
    }
    if (Result<QStringList> ids = client.uidl(count))
        ORVO_FUZZ_CHECK(ids->size() == count);
    int expected = 1;
    (void)client.topEach(1, std::max(count, 1), 0, [&](int number, const Result<QByteArray> &) {
        ORVO_FUZZ_CHECK(number == expected++);
        return true;
    });
    (void)client.retr(1); // its mail goes with the result, parsed or not
    (void)client.dele(1);
    client.quit();
    ORVO_FUZZ_CHECK(!client.isConnected());
}

void driveSmtp()
{
    static mail::SmtpSender sender;
    if (!sender.connect(Host, 25, QStringLiteral("user"), QStringLiteral("secret"), TimeoutMs).ok())
        return;
    for (const QString &to :
         {QStringLiteral("a@example.com;b@example.com"), QStringLiteral("张三@例子.中国")}) {
        const Status sent = sender.send(QStringLiteral("主题"), QStringLiteral(".line\nline"), to,
                                        QStringLiteral("me@example.com"), QStringLiteral("me@example.com"));
        // A mail that may have arrived is never offered for another try.
        ORVO_FUZZ_CHECK(sent.ok() || !(sender.lastSendWasTemporary() && sender.lastSendMayHaveArrived()));
    }
    sender.quit();
    ORVO_FUZZ_CHECK(!sender.isConnected());
}

// The clients' threads run event loops, which want an application object.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "mailreplies_fuzz";
    static char *argv[] = {name, nullptr};
    static const std::unique_ptr<QCoreApplication> app =
        QCoreApplication::instance() ? nullptr : std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    static FeedBackend backend;
    static const bool installed =
        (net::installNetworkBackend(&backend), mail::installMimeEngine(&mail::gmimeEngine()), true);
    (void)installed;
    if (size == 0)
        return 0;
    feed.bytes = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    feed.at = 0;
    feed.piece = qsizetype(data[0] >> 1) * 97 + 1;
    if (data[0] & 1)
        driveSmtp();
    else
        drivePop3();
    return 0;
}
