/*
 * Runs the listening side of FakeServer on a background thread that the constructor starts. The
 * thread accepts connections one after another, up to the given count, and plays a script of steps
 * on each. Received lines and DATA are stored under m_lock, and the accessors copy them out for
 * the test thread. Every wait polls in PollMs slices and checks m_stop, so the destructor can set
 * it, join the thread and only then close the listener.
 */
#include "fakeserver.h"

#include "support/testsockets.h"

#include <algorithm>
#include <chrono>

namespace orvo::test {

namespace {

// Length of one poll slice: a stop request is seen within about this many milliseconds.
constexpr int PollMs = 20;

// Returns true once fd is readable, false on a poll error or on stop; a timed-out poll just loops.
bool waitReadable(int fd, const std::atomic<bool> &stop)
{
    while (!stop) {
        pollfd entry = readableEntry(fd);
        const int ready = pollSockets(&entry, 1, PollMs);
        if (ready > 0)
            return true;
        if (ready < 0)
            return false;
    }
    return false;
}

} // namespace

FakeServer::FakeServer(std::vector<Step> script, int connections, bool everyInterface)
    : m_scripts{std::move(script)}
{
    listen(everyInterface);
    // listen() runs before the thread starts, so m_port is set when the constructor returns and
    // serve() has a socket to poll.
    m_thread = std::thread([this, connections] { serve(connections); });
}

FakeServer::FakeServer(std::vector<std::vector<Step>> scripts) : m_scripts(std::move(scripts))
{
    listen(false);
    m_thread = std::thread([this, connections = int(m_scripts.size())] { serve(connections); });
}

void FakeServer::listen(bool everyInterface)
{
    m_listener = listenOnFreePort(m_port, everyInterface);
}

FakeServer::~FakeServer()
{
    // Stop, join, then close: the thread is finished before its listener goes away.
    m_stop = true;
    m_thread.join();
    closeSocket(m_listener);
}

QList<QByteArray> FakeServer::lines() const
{
    std::lock_guard lock(m_lock);
    return m_lines;
}

QList<QByteArray> FakeServer::mismatches() const
{
    std::lock_guard lock(m_lock);
    return m_mismatches;
}

QByteArray FakeServer::data() const
{
    std::lock_guard lock(m_lock);
    return m_data;
}

void FakeServer::serve(int connections)
{
    for (int i = 0; i < connections && !m_stop; ++i) {
        if (!waitReadable(m_listener, m_stop))
            return;
        const int client = acceptClient(m_listener);
        if (client < 0)
            return;
        ++m_accepted;
        // The index is clamped to the last script: with 2 scripts and 4 connections, connections 2
        // and 3 both play script 1; the one-script constructor replays its single script each
        // time.
        play(client, m_scripts[std::min(size_t(i), m_scripts.size() - 1)]);
        closeSocket(client);
    }
}

// Bytes past the newline stay in buffer for the next step; the returned line keeps its '\n'. It
// fails on stop, a poll error, a closed peer or a receive error.
bool FakeServer::readLine(int client, QByteArray &buffer, QByteArray &line)
{
    for (;;) {
        const qsizetype end = buffer.indexOf('\n');
        if (end >= 0) {
            line = buffer.left(end + 1);
            buffer.remove(0, end + 1);
            return true;
        }
        if (!waitReadable(client, m_stop))
            return false;
        char chunk[65536];
        const long got = receiveSome(client, chunk, sizeof chunk);
        if (got <= 0)
            return false;
        buffer.append(chunk, got);
    }
}

bool FakeServer::sleepFor(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!m_stop && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, PollMs)));
    // False when stopped, which makes Trickle stop sending.
    return !m_stop;
}

void FakeServer::play(int client, const std::vector<Step> &script)
{
    QByteArray buffer;
    QByteArray line;
    for (const Step &step : script) {
        switch (step.kind) {
        case Step::Send:
            if (sendSome(client, step.bytes.constData(), long(step.bytes.size())) < 0)
                return;
            break;
        case Step::Expect: {
            if (!readLine(client, buffer, line))
                return;
            std::lock_guard lock(m_lock);
            m_lines << line.trimmed();
            // The prefix is compared with the untrimmed line, while lines and mismatches record
            // the trimmed form.
            if (!line.startsWith(step.bytes))
                m_mismatches << ("expected " + step.bytes + ", got " + line.trimmed());
            break;
        }
        case Step::ReadData:
            for (;;) {
                if (!readLine(client, buffer, line))
                    return;
                std::lock_guard lock(m_lock);
                m_data += line;
                // Only an exact ".\r\n" ends DATA; a "." with a bare LF is stored and reading goes
                // on.
                if (line == ".\r\n")
                    break;
            }
            break;
        case Step::Pause:
            sleepFor(step.ms);
            break;
        case Step::Trickle:
            for (const char byte : step.bytes) {
                if (sendSome(client, &byte, 1) < 0 || !sleepFor(step.ms))
                    return;
            }
            break;
        case Step::Close:
            return;
        }
    }
    // Script done: keep the connection until the client closes it.
    while (waitReadable(client, m_stop)) {
        char chunk[4096];
        if (receiveSome(client, chunk, sizeof chunk) <= 0)
            return;
    }
}

} // namespace orvo::test
