#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The processes of the machine and the files mapped into one of them, and
// ending processes. The window sees only ProcessSource; the Linux back end
// reads /proc, the Windows one takes tool help snapshots.
namespace orvo::systools {

struct ProcessRow {
    QString name; // executable file name
    quint32 pid = 0;
    quint32 parentPid = 0;
    int priority = 0;
    int threads = 0;
    int usage = 0;
    QString executablePath; // empty when the system does not tell us
    // Ended, waiting only for its parent to collect it (a zombie).
    bool ended = false;
};

struct ModuleRow {
    QString name;
    QString path;
    quint64 id = 0;   // the file's inode number (Windows: the module's id)
    quint64 base = 0; // lowest address the file is mapped at
    quint64 size = 0; // bytes mapped, all mappings together
    int usage = 0;    // number of mappings in the process
    int globalUsage = 0;
};

class ProcessSource {
public:
    virtual ~ProcessSource() = default;
    // Every process, in the system's order; empty when none can be read.
    virtual QList<ProcessRow> processes() = 0;
    // The mapped files of one process; empty when they cannot be read.
    virtual QList<ModuleRow> modules(quint32 pid) = 0;
    // Asks each process to end, then ends by force those still there after
    // the grace time. Failures are not reported: the list shows what remains.
    virtual void endProcesses(const QList<quint32> &pids, std::chrono::milliseconds grace) = 0;
};

// The process source of the system Orvo was built for.
std::shared_ptr<ProcessSource> systemProcessSource();

#ifdef Q_OS_WIN
// Windows: tool help snapshots of the processes and of one process's modules;
// ending asks the process's top-level windows to close first.
class ToolhelpSource : public ProcessSource {
public:
    QList<ProcessRow> processes() override;
    QList<ModuleRow> modules(quint32 pid) override;
    void endProcesses(const QList<quint32> &pids, std::chrono::milliseconds grace) override;
};
#else
// Linux: reads a /proc tree (another root for tests).
class ProcFsSource : public ProcessSource {
public:
    explicit ProcFsSource(QString root = QStringLiteral("/proc"));
    QList<ProcessRow> processes() override;
    QList<ModuleRow> modules(quint32 pid) override;
    void endProcesses(const QList<quint32> &pids, std::chrono::milliseconds grace) override;

private:
    QString m_root;
};

// Parsers of the /proc files, for the back end and for tests.
// "pid (comm) state ppid ..." of /proc/<pid>/stat; the name is comm.
std::optional<ProcessRow> parseProcStat(const QByteArray &stat);
// /proc/<pid>/maps: each mapped file once, in order of its first mapping.
QList<ModuleRow> parseMaps(const QByteArray &maps);

// The priority column. Linux has nice values (-20 fastest .. 19 slowest)
// where the column expects the Windows base priority (8 normal, higher is
// faster): 8 - nice / 2, kept within 1..15.
int priorityFromNice(int nice);
#endif

} // namespace orvo::systools
