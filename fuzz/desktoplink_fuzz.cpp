// Desktop link files dropped on the network disk: any content must be read
// without a fault, and a target, when found, is a local path.

#include "fuzzcheck.h"
#include "netdisk/droppath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString target = orvo::netdisk::desktopLinkTarget(orvo::fuzz::bytesOf(data, size));
    ORVO_FUZZ_CHECK(target.isEmpty() || target.startsWith(QLatin1Char('/')));
    return 0;
}
