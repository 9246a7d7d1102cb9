#pragma once

// The few file calls the block stream makes on a descriptor, in the form each
// system has them. Errors are as the C library reports them (-1, errno).

#include <QString>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
// The block stream's std::min must stay a function.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#endif

namespace orvo::mail::rawfile {

// Opened for reading, not handed on to programs we start; -1 on failure.
inline int openForReading(const QString &path)
{
#ifdef _WIN32
    // The wide call: an ANSI path cannot name every file.
    return _wopen(reinterpret_cast<const wchar_t *>(path.utf16()), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
#endif
}

inline void close(int fd)
{
#ifdef _WIN32
    _close(fd);
#else
    ::close(fd);
#endif
}

// The size of the open file, or -1.
inline std::int64_t size(int fd)
{
#ifdef _WIN32
    struct _stat64 status {};
    return _fstat64(fd, &status) == 0 ? std::int64_t(status.st_size) : -1;
#else
    struct stat status {};
    return fstat(fd, &status) == 0 ? std::int64_t(status.st_size) : -1;
#endif
}

// Reads at a position without regard to any other reader's: the bytes read,
// 0 at the end of the file, -1 on error.
inline std::int64_t readAt(int fd, char *buffer, std::size_t length, std::int64_t position)
{
#ifdef _WIN32
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    OVERLAPPED at{};
    at.Offset = DWORD(std::uint64_t(position) & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(std::uint64_t(position) >> 32);
    DWORD got = 0;
    if (ReadFile(handle, buffer, DWORD(length), &got, &at))
        return got;
    if (GetLastError() == ERROR_HANDLE_EOF)
        return 0;
    errno = EIO;
    return -1;
#else
    std::int64_t got;
    do {
        got = pread(fd, buffer, length, off_t(position));
    } while (got < 0 && errno == EINTR);
    return got;
#endif
}

} // namespace orvo::mail::rawfile
