#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

namespace orvo::test {

// A small HTTP/1.0 server on 127.0.0.1 for tests: answers GET requests from a
// table of paths, records the requested targets, and can keep a request
// waiting forever (for time-outs and cancels). Runs on the test's thread.
class LocalHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html";
    };

    LocalHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    void serve(const QString &path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    // Requests for this path are read and never answered.
    void hang(const QString &path) { m_hanging.append(path); }
    // The answer's body goes out one byte every msBetween: never silent, never done.
    void trickle(const QString &path, QByteArray body, int msBetween)
    {
        m_trickles.insert(path, {std::move(body), msBetween});
    }
    // An answer without a length whose body never ends.
    void endless(const QString &path) { m_endless.append(path); }

    // Request targets (path and query) in arrival order.
    QList<QByteArray> requests;
    QList<QByteArray> heads; // each request's line and header lines

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        }
    }

    void read(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray target = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
        requests.append(target);
        heads.append(buffer.left(buffer.indexOf("\r\n\r\n")));
        const QString path =
            QString::fromUtf8(target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')));
        if (m_hanging.contains(path))
            return;
        if (m_endless.contains(path)) {
            socket->write("HTTP/1.0 200 X\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n");
            auto more = [socket] {
                if (socket->bytesToWrite() < (1 << 20))
                    socket->write(QByteArray(256 * 1024, 'x'));
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
            return;
        }
        if (m_trickles.contains(path)) {
            const auto [body, msBetween] = m_trickles.value(path);
            socket->write("HTTP/1.0 200 X\r\nContent-Type: text/html\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = body] {
                if (*sent >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid((*sent)++, 1));
            });
            timer->start(msBetween);
            return;
        }
        const Answer answer = m_answers.value(path, Answer{404, "not found", "text/plain"});
        QByteArray reply = "HTTP/1.0 " + QByteArray::number(answer.status) +
                           " X\r\nContent-Type: " + answer.contentType +
                           "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                           "\r\nConnection: close\r\n\r\n" + answer.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QList<QString> m_hanging;
    QList<QString> m_endless;
    QHash<QString, std::pair<QByteArray, int>> m_trickles;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace orvo::test
