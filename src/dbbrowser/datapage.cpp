/*
 * Converts text typed by the user into the bytes an Access data page stores for one column, and
 * patches one row of a page buffer in place. locateRow reads the page's row offset table and the
 * row's own tail (null mask and, for the newer format, the variable field offsets) into a
 * RowLayout. storedValue checks the field and turns the text into a StoredValue, and rewriteField
 * applies it to the located row. Callers run these in that order on the same page. The row keeps
 * its size and place, so no other row or page changes.
 */
#include "dbbrowser/datapage.h"

#include <QDateTime>
#include <QLocale>
#include <QtEndian>

#include <cmath>

namespace orvo::dbbrowser {
namespace {

// Column type codes of the file format.
enum StorageType : int {
    TypeBool = 0x01,
    TypeByte = 0x02,
    TypeInt = 0x03,
    TypeLong = 0x04,
    TypeMoney = 0x05,
    TypeFloat = 0x06,
    TypeDouble = 0x07,
    TypeDateTime = 0x08,
    TypeText = 0x0a,
};

// The low 13 bits of an offset table entry give the row's start inside the page; the upper bits
// hold the flags below.
constexpr int RowOffsetMask = 0x1fff;
// Flags of a row's entry in the page's offset table.
constexpr int MovedRow = 0x8000;   // the entry points to the row's place on another page
constexpr int DeletedRow = 0x4000; // the row is deleted

int u16(const QByteArray &page, int at)
{
    return qFromLittleEndian<quint16>(page.constData() + at);
}

void putU16(QByteArray &page, int at, int value)
{
    qToLittleEndian<quint16>(quint16(value), page.data() + at);
}

int fixedSize(int type)
{
    switch (type) {
    case TypeByte:
        return 1;
    case TypeInt:
        return 2;
    case TypeLong:
    case TypeFloat:
        return 4;
    case TypeMoney:
    case TypeDouble:
    case TypeDateTime:
        return 8;
    default:
        return 0;
    }
}

template <typename T> QByteArray littleEndian(T value)
{
    QByteArray bytes(int(sizeof(T)), '\0');
    qToLittleEndian<T>(value, bytes.data());
    return bytes;
}

// Integers as the user types them, in the field's range.
Result<QByteArray> integerBytes(int type, const QString &text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // The byte type is unsigned (0 to 255); the others are signed 16- and 32-bit integers.
    // Example: "300" for a byte field fails, and "-5" for an int gives FB FF.
    const qlonglong low = type == TypeByte ? 0 : type == TypeInt ? -32768 : -2147483648LL;
    const qlonglong high = type == TypeByte ? 255 : type == TypeInt ? 32767 : 2147483647LL;
    if (!ok || value < low || value > high)
        return failure(QStringLiteral("“%1”不是这个字段能存的整数 (%2 到 %3)").arg(text).arg(low).arg(high));
    if (type == TypeByte)
        return QByteArray(1, char(value));
    return type == TypeInt ? littleEndian<qint16>(qint16(value)) : littleEndian<qint32>(qint32(value));
}

// A number in the C form or in the user's locale.
std::optional<double> parseReal(const QString &text)
{
    bool ok = false;
    // The C form is tried first, so "1.5" works in every locale; "1,5" is then accepted only where
    // the system locale uses a comma.
    double value = text.trimmed().toDouble(&ok);
    if (!ok)
        value = QLocale::system().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Result<QByteArray> currencyBytes(const QString &text)
{
    // Exact to 1/10000 like the stored value: digits, not a double.
    QString digits = text.trimmed();
    // Example: in a comma locale "12,5" becomes "12.5", giving whole 12 and fraction "5" padded to
    // "5000", stored as 125000. More than four fraction digits or a second point are refused.
    digits.replace(QLocale::system().decimalPoint(), QStringLiteral("."));
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative || digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    const QStringList parts = digits.split(QLatin1Char('.'));
    const QString fraction = parts.size() > 1 ? parts[1] : QString();
    bool wholeOk = false, fractionOk = true;
    const qulonglong whole = parts[0].toULongLong(&wholeOk);
    qulonglong tenThousandths = 0;
    if (!fraction.isEmpty())
        tenThousandths = fraction.leftJustified(4, QLatin1Char('0')).toULongLong(&fractionOk);
    // The bound on the whole part keeps whole * 10000 + fraction inside a signed 64-bit value.
    if (!wholeOk || !fractionOk || parts.size() > 2 || fraction.size() > 4 || whole > 922337203685476ULL)
        return failure(QStringLiteral("“%1”不是金额 (最多四位小数)").arg(text));
    const qint64 value = qint64(whole * 10000 + tenThousandths);
    return littleEndian<qint64>(negative ? -value : value);
}

Result<QByteArray> dateBytes(const QString &text)
{
    // The time part is optional; a plain date is taken as midnight.
    QDateTime when = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid())
        when = QDateTime(QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!when.isValid())
        return failure(QStringLiteral("“%1”不是日期 (格式 2008-02-14 09:30:00)").arg(text));
    // Days from 1899-12-30; before it the fraction still counts forward.
    const qint64 days = QDate(1899, 12, 30).daysTo(when.date());
    const double fraction = when.time().msecsSinceStartOfDay() / 86400000.0;
    // Example: 1900-01-01 06:00 gives 2 + 0.25 = 2.25, and 1899-12-29 12:00 gives -1 - 0.5 = -1.5.
    const double value = days >= 0 ? double(days) + fraction : double(days) - fraction;
    return littleEndian<double>(value);
}

std::optional<bool> parseYesNo(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QStringLiteral("true") || t == QStringLiteral("1") || t == QStringLiteral("-1") ||
        t == QStringLiteral("yes") || t == QStringLiteral("是"))
        return true;
    if (t == QStringLiteral("false") || t == QStringLiteral("0") || t == QStringLiteral("no") ||
        t == QStringLiteral("否"))
        return false;
    return std::nullopt;
}

// Jet 4 text: compressed (one byte per character after an FF FE mark) when
// every character allows it and it is shorter, otherwise UTF-16LE.
QByteArray jet4Text(const QString &text)
{
    bool compressible = true;
    for (QChar c : text)
        compressible = compressible && c.unicode() > 0 && c.unicode() < 0x100;
    // The mark costs two bytes: compression pays from three characters on.
    if (compressible && text.size() > 2)
        return QByteArray("\xff\xfe", 2) + text.toLatin1();
    QByteArray bytes(int(text.size() * 2), '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

Result<QByteArray> presentBytes(const FieldInfo &field, const QString &text)
{
    switch (field.storageType) {
    case TypeByte:
    case TypeInt:
    case TypeLong:
        return integerBytes(field.storageType, text);
    case TypeFloat:
    case TypeDouble: {
        const std::optional<double> value = parseReal(text);
        if (!value)
            return failure(QStringLiteral("“%1”不是数字").arg(text));
        return field.storageType == TypeFloat ? littleEndian<float>(float(*value))
                                              : littleEndian<double>(*value);
    }
    case TypeMoney:
        return currencyBytes(text);
    case TypeDateTime:
        return dateBytes(text);
    case TypeText: {
        // field.size counts bytes, and the check uses the uncompressed UTF-16 length, so a text
        // that would only fit compressed is still refused.
        if (text.size() * 2 > field.size)
            return failure(QStringLiteral("文字超过字段长度 %1 个字符").arg(field.size / 2));
        return jet4Text(text);
    }
    default:
        return failure(QStringLiteral("这种字段 (备注、OLE、二进制、小数等) 不能就地修改"));
    }
}

} // namespace

Result<RowLayout> locateRow(const QByteArray &page, const PageFormat &format, quint32 definitionPage, int row,
                            bool hasVariableFields)
{
    // The row count sits at byte 8 in the older (jet3) format and at byte 12 in the newer one; the
    // two-byte offset entries follow it, one per row.
    const int countAt = format.jet3 ? 8 : 12;
    if (page.size() != format.pageSize || page[0] != 0x01)
        return failure(QStringLiteral("记录所在的页不是数据页"));
    if (definitionPage != 0 && qFromLittleEndian<quint32>(page.constData() + 4) != definitionPage)
        return failure(QStringLiteral("记录所在的页不属于这个表"));
    const int rows = u16(page, countAt);
    // The offset table must end inside the page, and every row must start after it.
    const int tableEnd = countAt + 2 + 2 * rows;
    if (row < 0 || row >= rows || tableEnd > format.pageSize)
        return failure(QStringLiteral("页中没有这条记录"));
    const int entry = u16(page, countAt + 2 + 2 * row);
    if (entry & DeletedRow)
        return failure(QStringLiteral("记录已被删除"));
    if (entry & MovedRow)
        return failure(QStringLiteral("记录存放在另一页, 不能就地修改"));
    RowLayout layout;
    layout.start = entry & RowOffsetMask;
    // Rows are packed from the page end backward, so a row ends where the row before it starts;
    // row 0 ends at the page end.
    layout.end = row == 0 ? format.pageSize : (u16(page, countAt + 2 * row) & RowOffsetMask);
    const int countSize = format.jet3 ? 1 : 2;
    if (layout.start < tableEnd || layout.end > format.pageSize || layout.end - layout.start < countSize + 1)
        return failure(QStringLiteral("记录的位置不合理"));
    layout.columnCount = format.jet3 ? quint8(page[layout.start]) : u16(page, layout.start);
    layout.fixedStart = layout.start + countSize;
    // One null bit per column, stored at the row's end. Example: 10 columns take 2 bytes.
    const int maskSize = (layout.columnCount + 7) / 8;
    layout.nullMaskStart = layout.end - maskSize;
    layout.variableTableStart = layout.nullMaskStart;
    if (layout.nullMaskStart < layout.fixedStart)
        return failure(QStringLiteral("记录的空值标记不合理"));
    if (hasVariableFields && !format.jet3) {
        const int countAtRow = layout.nullMaskStart - 2;
        if (countAtRow < layout.fixedStart)
            return failure(QStringLiteral("记录的变长字段表不合理"));
        const int variables = u16(page, countAtRow);
        // The variable field table sits just below the count and holds variables + 1 offsets read
        // downward, the last one marking the end of the variable data. Example: with the null mask
        // at 500 and 3 variables, the count is at 498, the offsets at 496, 494, 492 and 490, and
        // the table starts at 490.
        layout.variableTableStart = countAtRow - 2 * (variables + 1);
        if (layout.variableTableStart < layout.fixedStart)
            return failure(QStringLiteral("记录的变长字段表不合理"));
        // Variable data lies after the column count, never over it.
        int previous = layout.fixedStart - layout.start;
        for (int i = 0; i <= variables; ++i) {
            const int offset = u16(page, countAtRow - 2 - 2 * i);
            if (offset < previous || layout.start + offset > layout.variableTableStart)
                return failure(QStringLiteral("记录的变长字段位置不合理"));
            layout.variableOffsets.push_back(offset);
            previous = offset;
        }
    }
    return layout;
}

Result<StoredValue> storedValue(const FieldInfo &field, const QString &text)
{
    // Indexed fields are refused before the value is parsed, so no text is ever accepted for them.
    if (field.indexed)
        return failure(QStringLiteral("字段“%1”属于索引, 修改需要同时修改索引").arg(field.name));
    if (field.storageType == TypeBool) {
        const std::optional<bool> yes = parseYesNo(text);
        if (!yes)
            return failure(QStringLiteral("“%1”不是 TRUE 或 FALSE").arg(text));
        // A yes/no value has no bytes: the present flag itself carries true or false, and
        // rewriteField stores it as the null bit.
        return StoredValue{QByteArray(), *yes};
    }
    // Empty text means NULL: refused for required fields and for types without a fixed size other
    // than text.
    if (text.isEmpty()) {
        if (field.required)
            return failure(QStringLiteral("字段“%1”不允许为空").arg(field.name));
        if (field.storageType != TypeText && fixedSize(field.storageType) == 0)
            return failure(QStringLiteral("这种字段 (备注、OLE、二进制、小数等) 不能就地修改"));
        return StoredValue{QByteArray(), false};
    }
    ORVO_TRY(bytes, presentBytes(field, text));
    return StoredValue{*bytes, true};
}

namespace {

void setPresent(QByteArray &page, const RowLayout &row, int column, bool present)
{
    // Bit column % 8 of byte column / 8 in the mask; a set bit means a value is present. Example:
    // column 10 is bit 2 of the second byte.
    char &mask = page[row.nullMaskStart + column / 8];
    mask = char(present ? (mask | (1 << (column % 8))) : (mask & ~(1 << (column % 8))));
}

Status rewriteFixed(QByteArray &page, const RowLayout &row, const FieldInfo &field, const StoredValue &value)
{
    const int size = fixedSize(field.storageType);
    const int at = row.fixedStart + field.fixedOffset;
    // The fixed area ends where variable data starts, or at the variable table when the row has no
    // variable offsets, so a fixed value can never overrun variable data.
    const int fixedEnd =
        row.variableOffsets.empty() ? row.variableTableStart : row.start + row.variableOffsets[0];
    if (size == 0 || field.fixedOffset < 0 || at + size > fixedEnd)
        return failure(QStringLiteral("字段在记录中的位置不合理"));
    // NULL writes zeros of the field's size and clears the presence bit.
    const QByteArray bytes = value.present ? value.bytes : QByteArray(size, '\0');
    if (bytes.size() != size)
        return failure(QStringLiteral("字段的长度不对"));
    page.replace(at, size, bytes);
    setPresent(page, row, field.nullBit, value.present);
    return success();
}

// The new text takes the old one's place; the variable data after it moves up
// or down inside the row, whose size stays the same.
Status rewriteText(QByteArray &page, const RowLayout &row, const FieldInfo &field, const StoredValue &value)
{
    const int index = field.variableIndex;
    // The field needs both its start offset and the next one, which marks its end.
    if (index < 0 || index + 1 >= int(row.variableOffsets.size()))
        return failure(QStringLiteral("这条记录没有存放这个字段, 不能就地修改"));
    const int from = row.start + row.variableOffsets[size_t(index)];
    const int to = row.start + row.variableOffsets[size_t(index) + 1];
    const int dataEnd = row.start + row.variableOffsets.back();
    // Example: offsets 10, 20, 30 with index 0 and 6 new bytes. The old text spans 10 to 20 and
    // delta is -4, so the tail of 10 bytes moves to 16, bytes 26 to 29 are zeroed, and offsets 16
    // and 26 are written.
    const int delta = int(value.bytes.size()) - (to - from);
    // Growth may use only the free space between the variable data end and the variable table;
    // more would shift other rows.
    if (dataEnd + delta > row.variableTableStart)
        return failure(QStringLiteral("新的文字比记录中已有的空间长, 就地修改会移动其他记录"));
    const QByteArray tail = page.mid(to, dataEnd - to);
    // Replacing as many bytes as are inserted keeps the page size unchanged; the saved tail is
    // then laid over whatever follows the new text.
    page.replace(from, int(value.bytes.size()), value.bytes);
    page.replace(from + int(value.bytes.size()), int(tail.size()), tail);
    if (delta < 0)
        page.replace(dataEnd + delta, -delta, QByteArray(-delta, '\0'));
    const int countAtRow = row.nullMaskStart - 2;
    // Writes the shifted offsets back in the same downward order locateRow reads them. The
    // RowLayout passed in is not updated, so the row must be located again before another rewrite.
    for (size_t i = size_t(index) + 1; i < row.variableOffsets.size(); ++i)
        putU16(page, countAtRow - 2 - 2 * int(i), row.variableOffsets[i] + delta);
    setPresent(page, row, field.nullBit, value.present);
    return success();
}

} // namespace

Status rewriteField(QByteArray &page, const PageFormat &format, const RowLayout &row, const FieldInfo &field,
                    const StoredValue &value)
{
    // A field whose null bit lies beyond the row's column count is missing from this row, which
    // may have been stored with fewer columns.
    if (field.nullBit < 0 || field.nullBit >= row.columnCount)
        return failure(QStringLiteral("这条记录没有存放这个字段, 不能就地修改"));
    if (field.storageType == TypeBool) {
        setPresent(page, row, field.nullBit, value.present);
        return success();
    }
    if (field.fixed)
        return rewriteFixed(page, row, field, value);
    // Variable fields are rewritten only for text in the newer format; the older format keeps no
    // variable offsets in RowLayout.
    if (format.jet3 || field.storageType != TypeText)
        return failure(QStringLiteral("这种字段不能就地修改"));
    return rewriteText(page, row, field, value);
}

} // namespace orvo::dbbrowser
