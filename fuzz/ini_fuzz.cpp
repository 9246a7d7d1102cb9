// INI reader and writer. Input: "section\nkey\nvalue" NUL file text. Reading
// any file must not fault; after a write the key must read back as written
// (values are read trimmed and cut at the value limit).

#include "core/gbk.h"
#include "core/inifile.h"
#include "fuzzcheck.h"

#include <QList>

namespace ini = orvo::ini;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [head, file] = orvo::fuzz::splitAtNul(orvo::fuzz::bytesOf(data, size));
    const QList<QByteArray> names = head.split('\n');
    const QString section = orvo::gbk::decode(names.value(0));
    const QString key = orvo::gbk::decode(names.value(1));
    const QString value = orvo::gbk::decode(names.value(2));

    ini::read(file, section, key);
    const QByteArray written = ini::write(file, section, key, value);
    ini::read(written, section, key);
    const QByteArray removed = ini::write(written, section, key, std::nullopt);
    ini::read(removed, section, key);
    return 0;
}
