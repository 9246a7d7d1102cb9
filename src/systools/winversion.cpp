#include "systools/versioninfo.h"

#include <QByteArray>
#include <QDir>

#include <cstring>
#include <cwchar>
#include <optional>
#include <string>

#include <windows.h>

namespace orvo::systools {
namespace {

// The version block of the file as the system reads it; nothing for a file
// without one.
std::optional<QByteArray> versionBlockOf(const std::wstring &file)
{
    DWORD unused = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &unused);
    if (size == 0)
        return std::nullopt;
    QByteArray block(qsizetype(size), '\0');
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data()))
        return std::nullopt;
    return block;
}

// The string table the first translation entry names.
std::optional<QString> tableKeyOf(QByteArray &block)
{
    void *value = nullptr;
    UINT bytes = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &bytes) || bytes < sizeof(DWORD))
        return std::nullopt;
    // The entry is two 16-bit words, language then code page: the order
    // stringTableKey expects of the number they make together.
    DWORD translation = 0;
    std::memcpy(&translation, value, sizeof translation);
    return stringTableKey(quint32(translation));
}

QString stringOf(QByteArray &block, const QString &tableKey, const QString &name)
{
    const std::wstring query = versionStringQuery(tableKey, name).toStdWString();
    void *value = nullptr;
    UINT units = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &units) || units == 0)
        return {};
    // The count may or may not include the closing zero.
    const auto *text = static_cast<const wchar_t *>(value);
    return QString::fromWCharArray(text, qsizetype(wcsnlen(text, units)));
}

} // namespace

QStringList versionLinesOfFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    auto block = versionBlockOf(QDir::toNativeSeparators(path).toStdWString());
    const auto tableKey = block ? tableKeyOf(*block) : std::nullopt;
    if (!tableKey)
        return {};
    QHash<QString, QString> strings;
    for (const VersionLabel &label : VersionLabels) {
        const QString name = QString::fromLatin1(label.key);
        if (QString value = stringOf(*block, *tableKey, name); !value.isEmpty())
            strings.insert(name, std::move(value));
    }
    return versionLines(strings);
}

} // namespace orvo::systools
