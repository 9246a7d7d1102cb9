// GBK codec: decoding never faults, character lengths stay inside the bytes,
// and the byte-bounded cuts keep their bound and their character boundaries.

#include "core/gbk.h"
#include "fuzzcheck.h"

namespace gbk = orvo::gbk;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = orvo::fuzz::bytesOf(data, size);
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = gbk::charLengthAt(bytes, i);
        ORVO_FUZZ_CHECK(length == 1 || length == 2 || length == 4);
        ORVO_FUZZ_CHECK(i + length <= bytes.size());
        i += length;
    }

    const QString text = gbk::decode(bytes);
    const QByteArray encoded = gbk::encode(text);
    ORVO_FUZZ_CHECK(gbk::byteLength(text) == encoded.size());
    ORVO_FUZZ_CHECK(gbk::decode(encoded) == text);

    const qsizetype limit = size ? qsizetype(data[0]) : 0;
    const QString left = gbk::leftBytes(text, limit);
    ORVO_FUZZ_CHECK(gbk::byteLength(left) <= limit);
    ORVO_FUZZ_CHECK(text.startsWith(left));
    const QByteArray cut = gbk::truncateBytes(encoded, limit);
    ORVO_FUZZ_CHECK(cut.size() <= limit && encoded.startsWith(cut));
    ORVO_FUZZ_CHECK(gbk::encode(gbk::decode(cut)) == cut);
    return 0;
}
