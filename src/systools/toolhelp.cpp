#include "systools/processes.h"
#include "systools/toolhelprows.h"

#include <QDeadlineTimer>
#include <QSet>

#include <memory>
#include <vector>

#include <windows.h>

#include <tlhelp32.h>

namespace orvo::systools {
namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const
    {
        if (handle && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

bool isValid(const Handle &handle)
{
    return handle && handle.get() != INVALID_HANDLE_VALUE;
}

// Room for the longest path the system hands out.
constexpr DWORD LongestPath = 32768;

// Asks with the least right that tells the path, which other users' and
// protected processes still grant; empty when even that is refused.
QString imagePathOf(quint32 pid)
{
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process)
        return {};
    std::vector<wchar_t> path(LongestPath);
    DWORD length = LongestPath;
    if (!QueryFullProcessImageNameW(process.get(), 0, path.data(), &length))
        return {};
    return QString::fromWCharArray(path.data(), int(length));
}

// A module snapshot fails with ERROR_BAD_LENGTH while the process is still
// loading modules; a few tries get past that.
Handle moduleSnapshot(quint32 pid)
{
    constexpr int Tries = 5;
    for (int i = 0; i < Tries; ++i) {
        Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, pid));
        if (isValid(snapshot) || GetLastError() != ERROR_BAD_LENGTH)
            return snapshot;
    }
    return {};
}

BOOL CALLBACK askWindowToClose(HWND window, LPARAM pids)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (reinterpret_cast<const QSet<quint32> *>(pids)->contains(quint32(pid)))
        PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

} // namespace

std::shared_ptr<ProcessSource> systemProcessSource()
{
    return std::make_shared<ToolhelpSource>();
}

QList<ProcessRow> ToolhelpSource::processes()
{
    QList<ProcessRow> rows;
    const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!isValid(snapshot))
        return rows;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        ProcessRow row = processRowOf(entry);
        row.executablePath = imagePathOf(row.pid);
        rows.append(std::move(row));
    }
    return rows;
}

QList<ModuleRow> ToolhelpSource::modules(quint32 pid)
{
    QList<ModuleRow> rows;
    const Handle snapshot = moduleSnapshot(pid);
    if (!isValid(snapshot))
        return rows;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot.get(), &entry); more;
         more = Module32NextW(snapshot.get(), &entry))
        rows.append(moduleRowOf(entry));
    return rows;
}

void ToolhelpSource::endProcesses(const QList<quint32> &pids, std::chrono::milliseconds grace)
{
    // Opened before asking, so a process that ends meanwhile cannot hand its
    // id to a newcomer that would then be ended in its place.
    std::vector<Handle> processes;
    QSet<quint32> asked;
    for (quint32 pid : pids) {
        Handle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid));
        if (pid != 0 && process) {
            processes.push_back(std::move(process));
            asked.insert(pid);
        }
    }
    EnumWindows(askWindowToClose, reinterpret_cast<LPARAM>(&asked));
    const QDeadlineTimer deadline(grace);
    for (const Handle &process : processes)
        if (WaitForSingleObject(process.get(), DWORD(deadline.remainingTime())) == WAIT_TIMEOUT)
            TerminateProcess(process.get(), 1);
}

} // namespace orvo::systools
