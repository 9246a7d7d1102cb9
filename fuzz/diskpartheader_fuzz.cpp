// Part headers of disk mails: any value must be read or refused without a
// fault; a value that was read describes a part a plan would make, and writes
// back to a value that reads the same.

#include "fuzzcheck.h"
#include "netdisk/diskparts.h"

using namespace orvo::netdisk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<PartHeader> header = parsePartHeader(orvo::fuzz::bytesOf(data, size));
    if (!header)
        return 0;
    ORVO_FUZZ_CHECK(isWellFormed(*header));
    ORVO_FUZZ_CHECK(parsePartHeader(formatPartHeader(*header)) == header);
    const qint64 partSize = partSizeOf(*header);
    if (partSize >= MinPartSize && header->count <= 1000) {
        const QList<PartHeader> plan = planParts(header->totalSize, partSize, header->fileId, header->sha256);
        ORVO_FUZZ_CHECK(plan.size() == header->count && plan[header->index - 1] == *header);
    }
    return 0;
}
