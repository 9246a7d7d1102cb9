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
        enum Kind { Send, Expect, ReadData, Pause, Close } kind;
        QByteArray bytes; // Send: what to send; Expect: the line prefix expected
        int ms = 0;       // Pause
    };
    static Step send(QByteArray bytes) { return {Step::Send, std::move(bytes)}; }
    // Reads one line; a line not starting with prefix is recorded as a mismatch.
    static Step expect(QByteArray prefix) { return {Step::Expect, std::move(prefix)}; }
    // Reads SMTP DATA up to and including the line ".".
    static Step readData() { return {Step::ReadData, {}}; }
    static Step pause(int ms) { return {Step::Pause, {}, ms}; }
    static Step close() { return {Step::Close, {}}; }

    // everyInterface: listens on all addresses, so that a client can reach it
    // the way it reaches a host outside loopback.
    explicit FakeServer(std::vector<Step> script, int connections = 1, bool everyInterface = false);
    ~FakeServer();
    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;

    int port() const { return m_port; }
    int accepted() const { return m_accepted; }
    QList<QByteArray> lines() const;
    QList<QByteArray> mismatches() const;
    QByteArray data() const; // what ReadData collected

private:
    void serve(int connections);
    void play(int client);
    bool readLine(int client, QByteArray &buffer, QByteArray &line);

    std::vector<Step> m_script;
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
