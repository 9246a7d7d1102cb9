// GBK codec: decoding never faults, character lengths stay inside the bytes,
// decoded text encodes back to what decodes the same, and the byte-bounded
// cuts keep their bound and their character boundaries.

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
    // Two readings do not come back: decoding drops a byte-order mark that
    // opens the bytes (so a text opening with one, the bytes having held two,
    // loses it), and U+E7C7, read from 81 35 F4 37, is written as its GBK pair
    // A8BC, which reads as U+1E3F.
    const bool opensWithMark = text.startsWith(QChar::ByteOrderMark);
    QString kept = opensWithMark ? text.mid(1) : text;
    kept.replace(QChar(0xE7C7), QChar(0x1E3F));
    ORVO_FUZZ_CHECK(gbk::decode(encoded) == kept);

    const qsizetype limit = size ? qsizetype(data[0]) : 0;
    const QString left = gbk::leftBytes(text, limit);
    ORVO_FUZZ_CHECK(gbk::byteLength(left) <= limit);
    ORVO_FUZZ_CHECK(kept.startsWith(left));
    const QByteArray cut = gbk::truncateBytes(encoded, limit);
    ORVO_FUZZ_CHECK(cut.size() <= limit && encoded.startsWith(cut));
    ORVO_FUZZ_CHECK(gbk::encode(gbk::decode(cut)) == (opensWithMark ? cut.mid(4) : cut));
    return 0;
}
