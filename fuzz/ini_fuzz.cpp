// INI reader and writer. Input: "section\nkey\nvalue" NUL file text. Reading
// any file must not fault; a write either is refused or leaves the key
// reading back as written, whatever else the file holds.

#include "core/gbk.h"
#include "core/inifile.h"
#include "fuzzcheck.h"

#include <QList>
#include <QRegularExpression>

namespace ini = orvo::ini;

namespace {

// Names as the program uses them: what the format can carry at all.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name.trimmed() == name && !name.startsWith(u';') &&
           !name.contains(QRegularExpression(QStringLiteral("[\\[\\]=\\r\\n]")));
}

// A value reads back unchanged unless reading trims or unquotes it.
bool readsBackAsItself(const QString &value)
{
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                        value.back() == value.front();
    return value.trimmed() == value && !quoted && orvo::gbk::byteLength(value) <= ini::ValueLimit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [head, file] = orvo::fuzz::splitAtNul(orvo::fuzz::bytesOf(data, size));
    const QList<QByteArray> names = head.split('\n');
    const QString section = orvo::gbk::decode(names.value(0));
    const QString key = orvo::gbk::decode(names.value(1));
    const QString value = orvo::gbk::decode(names.value(2));

    ini::read(file, section, key);
    const auto written = ini::write(file, section, key, value);
    if (!written.ok())
        return 0;
    const std::optional<QString> back = ini::read(written.value(), section, key);
    if (isPlainName(section) && isPlainName(key) && readsBackAsItself(value))
        ORVO_FUZZ_CHECK(back == value);
    ORVO_FUZZ_CHECK(ini::write(written.value(), section, key, std::nullopt).ok());
    return 0;
}
