// Item pictures: any file must decode or be refused without a fault, and a
// decoded picture must encode and decode to the same pixels.

#include "fuzzcheck.h"
#include "launcher/itempicture.h"

using orvo::launcher::RgbImage;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<RgbImage> image = orvo::launcher::decodeBmp(orvo::fuzz::bytesOf(data, size));
    if (!image)
        return 0;
    ORVO_FUZZ_CHECK(!image->isNull());
    ORVO_FUZZ_CHECK(image->rgb.size() == qsizetype(image->width) * image->height * 3);
    const std::optional<RgbImage> again = orvo::launcher::decodeBmp(orvo::launcher::encodeBmp(*image));
    ORVO_FUZZ_CHECK(again && *again == *image);
    return 0;
}
