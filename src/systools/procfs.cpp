#include "systools/processes.h"

#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace orvo::systools {
namespace {

// The /proc files are small; one read() takes each whole.
QByteArray readSmallFile(const QByteArray &path, qsizetype limit = 4096)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes(limit, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < limit) {
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(limit - filled));
        if (got <= 0)
            break;
        filled += got;
    }
    ::close(fd);
    bytes.truncate(filled);
    return bytes;
}

// Maps can be long (hundreds of libraries); bounded so a hostile process
// cannot make us hold gigabytes.
constexpr qsizetype MaxMapsBytes = 16 * 1024 * 1024;

QByteArray readMaps(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    char buffer[65536];
    ssize_t got;
    while (bytes.size() < MaxMapsBytes && (got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

// The usage column. Windows counts references to a process; the nearest
// Linux figure is how many files the process holds open, which only the
// owner may count (0 for other users' processes).
int openFileCount(const QByteArray &fdDir)
{
    DIR *dir = ::opendir(fdDir.constData());
    if (!dir)
        return 0;
    int count = 0;
    while (const dirent *entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(dir);
    return count;
}

QString readLinkText(const QByteArray &link)
{
    char target[4096];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    QString path = QString::fromUtf8(target, length);
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return path;
}

QString baseName(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

bool isPid(const char *name)
{
    if (!*name)
        return false;
    for (; *name; ++name)
        if (*name < '0' || *name > '9')
            return false;
    return true;
}

// Windows programs under a compatibility layer run inside a loader whose
// file says nothing; their own name is in comm.
QString displayName(const QString &comm, const QString &executable)
{
    if (executable.isEmpty() || comm.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return comm;
    return baseName(executable);
}

bool isGone(const QByteArray &procDir, quint32 pid)
{
    if (pid == 0 || ::kill(pid_t(pid), 0) != 0)
        return true;
    const auto row = parseProcStat(readSmallFile(procDir + "/stat"));
    return !row || row->ended;
}

} // namespace

int priorityFromNice(int nice)
{
    return std::clamp(8 - nice / 2, 1, 15);
}

std::optional<ProcessRow> parseProcStat(const QByteArray &stat)
{
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open <= 0 || close < open)
        return std::nullopt;
    bool pidOk = false;
    ProcessRow row;
    row.pid = stat.left(open).trimmed().toUInt(&pidOk);
    // After ")": state, ppid, then 14 more fields up to nice (field 19) and
    // the thread count (field 20).
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    if (!pidOk || fields.size() < 18)
        return std::nullopt;
    bool ppidOk = false, niceOk = false, threadsOk = false;
    row.parentPid = fields[1].toUInt(&ppidOk);
    row.ended = fields[0] == "Z" || fields[0] == "X";
    const int nice = fields[16].toInt(&niceOk);
    row.threads = fields[17].toInt(&threadsOk);
    if (!ppidOk || !niceOk || !threadsOk)
        return std::nullopt;
    row.priority = priorityFromNice(nice);
    row.name = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
    return row;
}

QList<ModuleRow> parseMaps(const QByteArray &maps)
{
    QList<ModuleRow> modules;
    QHash<QString, qsizetype> indexOf;
    for (const QByteArray &line : maps.split('\n')) {
        // start-end perms offset dev inode path; the path may hold blanks.
        const qsizetype slash = line.indexOf(" /");
        if (slash < 0)
            continue;
        const QList<QByteArray> fields = line.left(slash).simplified().split(' ');
        const QList<QByteArray> range = fields.value(0).split('-');
        bool startOk = false, endOk = false;
        const quint64 start = range.value(0).toULongLong(&startOk, 16);
        const quint64 end = range.value(1).toULongLong(&endOk, 16);
        if (fields.size() < 5 || range.size() != 2 || !startOk || !endOk || end < start)
            continue;
        QString path = QString::fromUtf8(line.mid(slash + 1));
        if (path.endsWith(QLatin1String(" (deleted)")))
            path.chop(10);
        auto found = indexOf.constFind(path);
        if (found == indexOf.constEnd()) {
            found = indexOf.insert(path, modules.size());
            modules.append({baseName(path), path, fields[4].toULongLong(), start, 0, 0, 0});
        }
        ModuleRow &module = modules[*found];
        module.base = qMin(module.base, start);
        module.size += end - start;
        // Linux keeps no system-wide count of a file's users; both columns
        // show the mappings of this process.
        module.globalUsage = ++module.usage;
    }
    return modules;
}

std::shared_ptr<ProcessSource> systemProcessSource()
{
    return std::make_shared<ProcFsSource>();
}

ProcFsSource::ProcFsSource(QString root) : m_root(std::move(root)) {}

QList<ProcessRow> ProcFsSource::processes()
{
    QList<ProcessRow> rows;
    const QByteArray root = m_root.toUtf8();
    DIR *dir = ::opendir(root.constData());
    if (!dir)
        return rows;
    while (const dirent *entry = ::readdir(dir)) {
        if (!isPid(entry->d_name))
            continue;
        const QByteArray procDir = root + '/' + entry->d_name;
        auto row = parseProcStat(readSmallFile(procDir + "/stat"));
        if (!row || row->ended)
            continue; // ended meanwhile, or ended and not yet collected
        row->executablePath = readLinkText(procDir + "/exe");
        row->name = displayName(row->name, row->executablePath);
        row->usage = openFileCount(procDir + "/fd");
        rows.append(std::move(*row));
    }
    ::closedir(dir);
    return rows;
}

QList<ModuleRow> ProcFsSource::modules(quint32 pid)
{
    return parseMaps(readMaps(m_root.toUtf8() + '/' + QByteArray::number(pid) + "/maps"));
}

void ProcFsSource::endProcesses(const QList<quint32> &pids, std::chrono::milliseconds grace)
{
    for (quint32 pid : pids)
        if (pid > 0) // 0 would signal our own process group
            ::kill(pid_t(pid), SIGTERM);
    QList<quint32> remaining = pids;
    QElapsedTimer waited;
    waited.start();
    const QByteArray root = m_root.toUtf8();
    const auto gone = [&root](quint32 pid) { return isGone(root + '/' + QByteArray::number(pid), pid); };
    while (true) {
        remaining.removeIf(gone);
        if (remaining.isEmpty() || waited.elapsed() >= grace.count())
            break;
        QThread::msleep(20);
    }
    for (quint32 pid : remaining)
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
}

} // namespace orvo::systools
