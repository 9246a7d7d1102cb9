// RTF reader: any bytes must read without a fault, and whatever was read must
// write out and read back again (the diary saves what it opened).

#include "diary/rtf/reader.h"
#include "diary/rtf/writer.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = orvo::fuzz::bytesOf(data, size);
    orvo::rtf::looksLikeRtf(input);
    const orvo::rtf::Document document = orvo::rtf::read(input);
    const QByteArray written = orvo::rtf::write(document);
    ORVO_FUZZ_CHECK(orvo::rtf::looksLikeRtf(written));
    orvo::rtf::read(written);
    return 0;
}
