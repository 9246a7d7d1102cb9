// Version blocks of Windows programs: any block must give its strings or
// nothing without a fault, and a translation key is always eight hex digits.

#include "fuzzcheck.h"
#include "launcher/peicon.h"
#include "systools/versioninfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = orvo::fuzz::bytesOf(data, size);
    for (const QByteArray &block : {bytes, orvo::launcher::firstPeResource(bytes, 16).valueOr({})}) {
        const auto resource = orvo::systools::parseVersionBlock(block);
        if (!resource)
            continue;
        ORVO_FUZZ_CHECK(resource->translationKey.size() == 8);
        ORVO_FUZZ_CHECK(orvo::systools::versionLines(resource->strings).size() <= 12);
    }
    return 0;
}
