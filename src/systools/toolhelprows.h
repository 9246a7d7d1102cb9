#pragma once

#include "systools/processes.h"

#include <QString>

#include <cstddef>

// The process and module entries of a Windows tool help snapshot as the
// lists' rows. Written over the entry's fields rather than its type, so the
// same rules are built and tried on any system; the back end passes
// PROCESSENTRY32W and MODULEENTRY32W.
namespace orvo::systools {

// A name in a fixed array of UTF-16 units: up to its terminating zero, or the
// whole array when the system filled it without one.
template <typename Unit, std::size_t N> QString fixedText(const Unit (&units)[N])
{
    static_assert(sizeof(Unit) == sizeof(char16_t), "UTF-16 code units");
    std::size_t length = 0;
    while (length < N && units[length] != 0)
        ++length;
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(units), qsizetype(length));
}

// Name, ids, base priority, threads and usage count; the path comes from the
// process itself, when it lets us ask.
template <typename ProcessEntry> ProcessRow processRowOf(const ProcessEntry &entry)
{
    ProcessRow row;
    row.name = fixedText(entry.szExeFile);
    row.pid = quint32(entry.th32ProcessID);
    row.parentPid = quint32(entry.th32ParentProcessID);
    row.priority = int(entry.pcPriClassBase);
    row.threads = int(entry.cntThreads);
    row.usage = int(entry.cntUsage);
    return row;
}

template <typename ModuleEntry> ModuleRow moduleRowOf(const ModuleEntry &entry)
{
    ModuleRow row;
    row.name = fixedText(entry.szModule);
    row.path = fixedText(entry.szExePath);
    row.id = quint64(entry.th32ModuleID);
    // An address of the other process: a number to show, never a pointer to follow.
    row.base = quint64(reinterpret_cast<quintptr>(entry.modBaseAddr));
    row.size = quint64(entry.modBaseSize);
    row.usage = int(entry.ProccntUsage);
    row.globalUsage = int(entry.GlblcntUsage);
    return row;
}

} // namespace orvo::systools
