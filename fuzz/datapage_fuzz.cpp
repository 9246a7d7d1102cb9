// Access data page reader and in-place writer. Input: "format\nrow\ntype\n
// fixed\nbit\noffset\nvariable\ntext" NUL page (zero-padded to the page size).
// Any page must locate or be refused without fault; a rewrite that is done
// leaves a row that still locates at the same place with the same size.

#include "dbbrowser/datapage.h"
#include "fuzzcheck.h"

namespace db = orvo::dbbrowser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto [head, body] = orvo::fuzz::splitAtNul(orvo::fuzz::bytesOf(data, size));
    const QList<QByteArray> steer = head.split('\n');
    db::PageFormat format;
    format.jet3 = steer.value(0) == "jet3";
    format.pageSize = format.jet3 ? 2048 : 4096;
    QByteArray page = body.left(format.pageSize);
    page.append(QByteArray(format.pageSize - page.size(), '\0'));

    db::FieldInfo field;
    field.storageType = steer.value(2).toInt();
    field.fixed = steer.value(3) == "1";
    field.nullBit = steer.value(4).toInt();
    field.fixedOffset = steer.value(5).toInt();
    field.variableIndex = steer.value(6).toInt();
    field.size = 510;
    const int rowIndex = steer.value(1).toInt();

    const orvo::Result<db::RowLayout> row = db::locateRow(page, format, 0, rowIndex, !field.fixed);
    if (!row)
        return 0;
    const orvo::Result<db::StoredValue> value = db::storedValue(field, QString::fromUtf8(steer.value(7)));
    if (!value)
        return 0;
    if (!db::rewriteField(page, format, *row, field, *value))
        return 0;
    ORVO_FUZZ_CHECK(page.size() == format.pageSize);
    const orvo::Result<db::RowLayout> again = db::locateRow(page, format, 0, rowIndex, !field.fixed);
    ORVO_FUZZ_CHECK(again.ok());
    ORVO_FUZZ_CHECK(again->start == row->start && again->end == row->end);
    ORVO_FUZZ_CHECK(again->variableOffsets.size() == row->variableOffsets.size());
    return 0;
}
