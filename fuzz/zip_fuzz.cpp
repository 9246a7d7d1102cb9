// ZIP unpacking, as diary restores use it: any archive must unpack or fail
// without a fault, and nothing may be written outside the target directory.

#include "core/zip.h"
#include "fuzzcheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zip = orvo::zip;

namespace {

// One scratch directory for the whole run: "archive.zip" and the target "out".
const QTemporaryDir &scratch()
{
    static const QTemporaryDir dir;
    ORVO_FUZZ_CHECK(dir.isValid());
    return dir;
}

void checkSafeName(const QString &name)
{
    const std::optional<QString> path = zip::safeRelativePath(name);
    if (!path)
        return;
    ORVO_FUZZ_CHECK(!path->isEmpty() && !path->startsWith(u'/') && !path->contains(u'\\'));
    for (const QString &part : path->split(u'/'))
        ORVO_FUZZ_CHECK(part != QStringLiteral(".."));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QDir base(scratch().path());
    const QString archive = base.filePath(QStringLiteral("archive.zip"));
    const QString target = base.filePath(QStringLiteral("out"));
    QDir(target).removeRecursively();
    QFile file(archive);
    ORVO_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ORVO_FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    file.close();

    if (const auto names = zip::entryNames(archive); names.ok())
        for (const QString &name : names.value())
            checkSafeName(name);
    // Whether it unpacked or not, what it left behind is checked below.
    std::ignore = zip::unpack(archive, target);

    const QStringList left =
        base.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    ORVO_FUZZ_CHECK(left.size() <= 2);
    QDir(target).removeRecursively();
    return 0;
}
