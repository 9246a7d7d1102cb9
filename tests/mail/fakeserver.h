#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace orvo::test {

// A scripted mail server on 127.0.0.1 for the cases real servers do not
// produce: garbage, over-long lines, replies cut short, silence. Each accepted
// connection plays the script from the start; every line received is kept.
class FakeServer {
public:
    struct Step {
        enum Kind { Send, Expect, ReadData, Pause, Close, Trickle } kind;
        QByteArray bytes; // Send, Trickle: what to send; Expect: the line prefix expected
        int ms = 0;       // Pause; Trickle: between two bytes
    };
    static Step send(QByteArray bytes) { return {Step::Send, std::move(bytes)}; }
    // Reads one line; a line not starting with prefix is recorded as a mismatch.
    static Step expect(QByteArray prefix) { return {Step::Expect, std::move(prefix)}; }
    // Reads SMTP DATA up to and including the line ".".
    static Step readData() { return {Step::ReadData, {}}; }
    static Step pause(int ms) { return {Step::Pause, {}, ms}; }
    static Step close() { return {Step::Close, {}}; }
    // Sends the bytes one at a time, msBetween apart: a server that is never
    // quite silent.
    static Step trickle(QByteArray bytes, int msBetween)
    {
        return {Step::Trickle, std::move(bytes), msBetween};
    }

    // everyInterface: listens on all addresses, so that a client can reach it
    // the way it reaches a host outside loopback.
    explicit FakeServer(std::vector<Step> script, int connections = 1, bool everyInterface = false);
    // One script per connection, in the order the connections come.
    explicit FakeServer(std::vector<std::vector<Step>> scripts);
    ~FakeServer();
    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;

    int port() const { return m_port; }
    int accepted() const { return m_accepted; }
    QList<QByteArray> lines() const;
    QList<QByteArray> mismatches() const;
    QByteArray data() const; // what ReadData collected

private:
    void listen(bool everyInterface);
    void serve(int connections);
    void play(int client, const std::vector<Step> &script);
    bool sleepFor(int ms);
    bool readLine(int client, QByteArray &buffer, QByteArray &line);

    std::vector<std::vector<Step>> m_scripts; // the last one plays for every further connection
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    QList<QByteArray> m_lines;
    QList<QByteArray> m_mismatches;
    QByteArray m_data;
    std::thread m_thread;
};

} // namespace orvo::test
