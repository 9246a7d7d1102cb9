// The process manager's /proc readers: any stat or maps text must parse or
// be refused without a fault, and every module read must be consistent.

#include "fuzzcheck.h"
#include "systools/processes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = orvo::fuzz::bytesOf(data, size);
    if (const auto row = orvo::systools::parseProcStat(text))
        ORVO_FUZZ_CHECK(row->priority >= 1 && row->priority <= 15);
    for (const auto &module : orvo::systools::parseMaps(text)) {
        ORVO_FUZZ_CHECK(module.usage >= 1 && module.path.startsWith(u'/'));
        ORVO_FUZZ_CHECK(!module.name.contains(u'/'));
    }
    return 0;
}
