// Settings backup archives: any file must give its one entry within the size
// bound, or a refusal, without a fault.

#include "fuzzcheck.h"
#include "systools/registrybackup.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir dir;
    ORVO_FUZZ_CHECK(dir.isValid());
    const QString archive = dir.filePath(QStringLiteral("backup.rbak"));
    QFile file(archive);
    ORVO_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(orvo::fuzz::bytesOf(data, size));
    file.close();
    constexpr qint64 Bound = 1 << 20;
    const auto entry = orvo::systools::readArchiveEntry(archive, QStringLiteral("RegBack.reg"), Bound);
    if (entry)
        ORVO_FUZZ_CHECK(entry->size() <= Bound);
    return 0;
}
