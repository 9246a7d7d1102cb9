#include "core/atomicfile.h"

#include <QDir>
#include <QThread>

#include <string>

#include <windows.h>

#include <io.h>

namespace orvo {
namespace {

QString systemError(DWORD code)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString message =
        length ? QString::fromWCharArray(text, length).trimmed() : QStringLiteral("系统错误 %1").arg(code);
    LocalFree(text);
    return message;
}

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

Status syncToDisk(QFile &file)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    if (handle == INVALID_HANDLE_VALUE)
        return failure(systemError(ERROR_INVALID_HANDLE));
    // Network shares and some devices cannot flush; what they hold is written all the same.
    if (!FlushFileBuffers(handle) && GetLastError() != ERROR_INVALID_FUNCTION)
        return failure(systemError(GetLastError()));
    return success();
}

Status replaceFile(const QString &from, const QString &to)
{
    const std::wstring source = nativePath(from);
    const std::wstring target = nativePath(to);
    // A virus scanner or the search indexer may hold the target open for a
    // moment after it changed; the replace is tried again for a while then.
    constexpr int Tries = 10;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        if (attempt > 0)
            QThread::msleep(50);
        // rename() of the C library refuses an existing target; this replaces
        // it in one step, and returns once the move itself is on the disk.
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return success();
        error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION)
            break;
    }
    return failure(systemError(error));
}

} // namespace orvo
