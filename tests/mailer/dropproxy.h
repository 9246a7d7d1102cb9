#pragma once

#include <QByteArray>

#include <atomic>
#include <thread>

namespace orvo::test {

// A relay on 127.0.0.1 in front of the real SMTP server that plays a server
// with a limit of mails per connection: the first MAIL FROM beyond the limit
// ends the connection (with a 421 reply or silently). It hides STARTTLS so it
// can read the dialogue; a loopback log-in needs no TLS. Connections are
// served one after another, as one client makes them.
class DropProxy {
public:
    DropProxy(int upstreamPort, int mailsPerConnection, bool reply421);
    ~DropProxy();
    DropProxy(const DropProxy &) = delete;
    DropProxy &operator=(const DropProxy &) = delete;

    int port() const { return m_port; }
    int connections() const { return m_connections; }

private:
    void serve();
    void relay(int client);
    // Handles the client's complete lines; false ends the connection.
    bool fromClient(QByteArray &pending, int client, int server, int &mails);
    static QByteArray withoutStartTls(const QByteArray &reply);

    int m_upstreamPort;
    int m_limit;
    bool m_reply421;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace orvo::test
