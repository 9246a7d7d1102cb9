/*
 * Stores the autostart command as a string value under the current user's Run key in the Windows
 * registry. Reading opens the key for query, fetches the value as text and hands it to
 * programOfRunValue. Writing an empty command deletes the value; any other command creates the key
 * if needed and stores runValueData's text as REG_SZ. Each opened key is held in a Key, which
 * closes it on every return path.
 */
#include "app/autostart.h"

#include <cwchar>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <windows.h>

namespace orvo {
namespace {

constexpr const wchar_t *RunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t *ValueName = L"Orvo";

struct KeyCloser {
    // Lets unique_ptr close registry handles, so no early return leaves one open.
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

Key openRunKey(REGSAM access)
{
    HKEY key = nullptr;
    // A missing key or refused access gives a null Key, which read turns into an empty string.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RunKey, 0, access, &key) != ERROR_SUCCESS)
        return nullptr;
    return Key(key);
}

QString writeError(LSTATUS code)
{
    return QStringLiteral("注册表写入失败 (%1)").arg(code);
}

// The value's text; empty when it is missing or holds no text.
QString readValue(HKEY key)
{
    DWORD type = 0;
    DWORD bytes = 0;
    // The first query passes no buffer and only learns the value's type and size in bytes; values
    // of any other type count as empty.
    if (RegQueryValueExW(key, ValueName, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    // Stored text need not end with a zero; one more unit makes room for it.
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
    // The size is reset to the whole buffer, since the call reads it as the room available and
    // writes back what it stored.
    bytes = DWORD(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, ValueName, nullptr, &type, reinterpret_cast<BYTE *>(text.data()), &bytes) !=
        ERROR_SUCCESS)
        return {};
    // wcsnlen stops at the first zero inside the buffer; for example 10 bytes give a 6-unit
    // buffer, and text of 5 units without a zero still ends at the spare unit.
    return QString::fromWCharArray(text.data(), qsizetype(wcsnlen(text.data(), text.size())));
}

} // namespace

QString RunKeyAutostart::read() const
{
    const Key key = openRunKey(KEY_QUERY_VALUE);
    return key ? programOfRunValue(readValue(key.get())) : QString();
}

Status RunKeyAutostart::write(const QString &command)
{
    if (command.isEmpty()) {
        const Key key = openRunKey(KEY_SET_VALUE);
        const LSTATUS deleted = key ? RegDeleteValueW(key.get(), ValueName) : ERROR_FILE_NOT_FOUND;
        // Nothing to remove is off already.
        if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND)
            return failure(writeError(deleted));
        return success();
    }
    HKEY created = nullptr;
    const LSTATUS opened =
        RegCreateKeyExW(HKEY_CURRENT_USER, RunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &created, nullptr);
    if (opened != ERROR_SUCCESS)
        return failure(writeError(opened));
    const Key key(created);
    const std::wstring data = runValueData(command).toStdWString();
    const LSTATUS set =
        RegSetValueExW(key.get(), ValueName, 0, REG_SZ, reinterpret_cast<const BYTE *>(data.c_str()),
                       DWORD((data.size() + 1) * sizeof(wchar_t)));
    if (set != ERROR_SUCCESS)
        return failure(writeError(set));
    return success();
}

} // namespace orvo
