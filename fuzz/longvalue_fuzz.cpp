// Walk of a long value's rows through the pages of an Access file. Input: the
// 12-byte reference, then pages of 2 KB (Jet 3, when the first byte is odd) or
// 4 KB, the first of them page 1. Any input must end the walk, counting the
// pages asked for; a value found has the length its reference claims.

#include "dbbrowser/longvalue.h"
#include "fuzzcheck.h"

#include <QtEndian>

namespace db = orvo::dbbrowser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = orvo::fuzz::bytesOf(data, size);
    if (input.size() < 13)
        return 0;
    const bool jet3 = (quint8(input[0]) & 1) != 0;
    const int pageSize = jet3 ? 2048 : 4096;
    const QByteArray reference = input.mid(1, 12);
    const QByteArray pages = input.mid(13);
    const qint64 pageCount = 1 + (pages.size() + pageSize - 1) / pageSize;
    qint64 asked = 0;
    const std::optional<QByteArray> value =
        db::readLongValue(reference, pageSize, jet3, pageCount, [&](qint64 page) {
            ++asked;
            ORVO_FUZZ_CHECK(page >= 1 && page < pageCount);
            QByteArray bytes = pages.mid((page - 1) * pageSize, pageSize);
            return bytes + QByteArray(pageSize - bytes.size(), '\0');
        });
    // At most one visit per row the file could hold.
    ORVO_FUZZ_CHECK(asked <= pageCount * 256);
    if (value)
        ORVO_FUZZ_CHECK(value->size() == (qFromLittleEndian<quint32>(reference.constData()) & 0x3fffffffU));
    return 0;
}
