// Icons of Windows programs: any file must give an .ico or an error without a
// fault; an .ico it gives starts with a well-formed icon directory.

#include "fuzzcheck.h"
#include "launcher/peicon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto ico = orvo::launcher::firstPeIconAsIco(orvo::fuzz::bytesOf(data, size));
    if (!ico.ok())
        return 0;
    const QByteArray &bytes = ico.value();
    ORVO_FUZZ_CHECK(bytes.size() >= 6);
    const int count = uchar(bytes[4]) | uchar(bytes[5]) << 8;
    ORVO_FUZZ_CHECK(bytes.startsWith(QByteArray("\0\0\1\0", 4)));
    ORVO_FUZZ_CHECK(bytes.size() >= 6 + 16 * qsizetype(count));
    return 0;
}
