/*
 * Changes one field of one row in an Access database file in place and keeps the in-memory
 * TableData in step. write checks that the row and field exist in a table read from the same file
 * and converts the text with storedValue. It refuses a file with a lock file beside it, one marked
 * read-only, or one with encrypted pages. It then reads the row's page, has locateRow and
 * rewriteField change it in memory, backs the file up once per path, and writes the page back with
 * a sync and a read-back comparison. Only then does the table take the new value.
 */
#include "dbbrowser/accesswriter.h"

#include "core/atomicfile.h"
#include "dbbrowser/datapage.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace orvo::dbbrowser {
namespace {

constexpr int HeaderSize = 0x80;

// The page size and generation from the file header; refuses what is not an
// Access file and files whose pages are encrypted.
Result<PageFormat> readFormat(QFile &file)
{
    file.seek(0);
    const QByteArray header = file.read(HeaderSize);
    const QByteArray signature = header.mid(4, 15);
    // The size check comes first, so the reads at offsets 0x14 and 0x3e below stay inside the
    // header; the signature is the 15 bytes from offset 4.
    if (header.size() < HeaderSize ||
        (signature != QByteArray("Standard Jet DB") && signature != QByteArray("Standard ACE DB")))
        return failure(QStringLiteral("不是 Access 数据库文件"));
    const quint32 version = qFromLittleEndian<quint32>(header.constData() + 0x14);
    // The database key; with the header's scrambling undone it is 0 unless
    // the pages are encrypted.
    const quint32 key = qFromLittleEndian<quint32>(header.constData() + 0x3e) ^ 0x4ebc8afbU;
    if (key != 0)
        return failure(QStringLiteral("数据库文件已加密, 不能就地修改"));
    PageFormat format;
    // Version 0 marks the older format with 2048-byte pages; any other version is taken to have
    // 4096-byte pages.
    format.jet3 = version == 0;
    format.pageSize = format.jet3 ? 2048 : 4096;
    return format;
}

bool openedElsewhere(const QString &path)
{
    // Access keeps a lock file beside a database it has open.
    const QFileInfo info(path);
    // completeBaseName drops only the last suffix, so for "data.v2.mdb" the code looks for
    // "data.v2.ldb" and "data.v2.laccdb".
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    return QFile::exists(base + QStringLiteral(".ldb")) || QFile::exists(base + QStringLiteral(".laccdb"));
}

Status writePage(QFile &file, qint64 offset, const QByteArray &page)
{
    // flush passes Qt's buffer to the system before syncToDisk asks for it to reach the disk; the
    // page is then read back and compared, so a write that did not land is reported.
    if (!file.seek(offset) || file.write(page) != page.size() || !file.flush())
        return failure(QStringLiteral("写入文件失败: %1").arg(file.errorString()));
    ORVO_TRY_STATUS(syncToDisk(file));
    file.seek(offset);
    if (file.read(page.size()) != page)
        return failure(QStringLiteral("写入后读回的内容不一致"));
    return success();
}

bool anyVariableField(const TableData &table)
{
    // The result goes to locateRow along with the row's place.
    for (const FieldInfo &field : table.fields)
        if (!field.fixed)
            return true;
    return false;
}

// What the table holds after the write, in its own form.
void keepInTable(TableData &table, int row, int fieldIndex, const StoredValue &value, const QString &text)
{
    const FieldInfo &field = table.fields[size_t(fieldIndex)];
    ColumnValues &column = table.columns[size_t(fieldIndex)];
    // A Yes/No field is never null; its value comes from present, as 1 or 0.
    column.nulls[size_t(row)] = field.kind == FieldKind::YesNo || value.present ? 0 : 1;
    const QByteArray &b = value.bytes;
    switch (field.kind) {
    case FieldKind::YesNo:
        column.ints[size_t(row)] = value.present ? 1 : 0;
        break;
    case FieldKind::Integer:
        // One-byte integers are read unsigned, and two- and four-byte ones as signed
        // little-endian, so bytes FF FF give -1; any other length stores 0.
        column.ints[size_t(row)] = b.size() == 1   ? qint64(quint8(b[0]))
                                   : b.size() == 2 ? qint64(qFromLittleEndian<qint16>(b.constData()))
                                   : b.size() == 4 ? qint64(qFromLittleEndian<qint32>(b.constData()))
                                                   : 0;
        break;
    case FieldKind::Currency:
        column.ints[size_t(row)] = b.size() == 8 ? qFromLittleEndian<qint64>(b.constData()) : 0;
        break;
    case FieldKind::Single:
        column.reals[size_t(row)] = b.size() == 4 ? double(qFromLittleEndian<float>(b.constData())) : 0.0;
        break;
    case FieldKind::Double:
    case FieldKind::DateTime:
        column.reals[size_t(row)] = b.size() == 8 ? qFromLittleEndian<double>(b.constData()) : 0.0;
        break;
    case FieldKind::Text:
        column.texts[size_t(row)] = value.present ? text : QString();
        break;
    // Other kinds keep their old value in memory; only their null flag changes.
    default:
        break;
    }
}

} // namespace

Status AccessWriter::backUpOnce(const QString &path)
{
    // Only the first write to a path through this writer makes a copy, so the .bak holds the file
    // as it was before that first change.
    if (m_backedUp.contains(path))
        return success();
    // Opening the file first reports an unreadable source with the file's own error text.
    if (QFile source(path); !source.open(QIODevice::ReadOnly))
        return failure(source.errorString());
    // Copied in pieces: a database may be far larger than a file read whole.
    if (!copyFileAtomically(path, path + QStringLiteral(".bak")))
        return failure(QStringLiteral("无法建立备份 %1.bak").arg(path));
    m_backedUp.insert(path);
    return success();
}

Status AccessWriter::write(const QString &path, TableData &table, int tableRow, int fieldIndex,
                           const QString &text)
{
    // places may hold fewer rows than the rows count, so both bounds are checked.
    if (tableRow < 0 || tableRow >= table.rows || fieldIndex < 0 || fieldIndex >= table.fieldCount() ||
        size_t(tableRow) >= table.places.size())
        return failure(QStringLiteral("没有这条记录"));
    // A table with an empty sourcePath is accepted for any path.
    if (!table.sourcePath.isEmpty() && table.sourcePath != path)
        return failure(QStringLiteral("这个表不是从 %1 读出的").arg(path));
    if (!table.writeRefusal.isEmpty())
        return failure(table.writeRefusal);
    const FieldInfo &field = table.fields[size_t(fieldIndex)];
    ORVO_TRY(value, storedValue(field, text));
    if (openedElsewhere(path))
        return failure(QStringLiteral("数据库正被其他程序打开"));
    // A file marked read-only stays so, even for a user allowed to write it.
    QFile file(path);
    if (!(file.permissions() & QFileDevice::WriteOwner) || !file.open(QIODevice::ReadWrite))
        return failure(QStringLiteral("数据库文件是只读的: %1").arg(file.errorString()));
    ORVO_TRY(format, readFormat(file));
    const RowPlace place = table.places[size_t(tableRow)];
    // Example: page 10 of the 4096-byte format begins at offset 40960.
    const qint64 offset = qint64(place.page) * format->pageSize;
    file.seek(offset);
    QByteArray page = file.read(format->pageSize);
    Result<RowLayout> row =
        locateRow(page, *format, table.definitionPage, place.row, anyVariableField(table));
    ORVO_TRY_STATUS(row);
    // The page is changed in memory before any backup or write, so a value that cannot be placed
    // fails without touching the file.
    const Status changed = rewriteField(page, *format, *row, field, *value);
    if (!changed)
        return changed;
    // The backup comes after the change is known to fit and before the page is written.
    const Status backedUp = backUpOnce(path);
    if (!backedUp)
        return backedUp;
    const Status written = writePage(file, offset, page);
    if (!written)
        return written;
    // The table takes the new value only after the page was written and read back.
    keepInTable(table, tableRow, fieldIndex, *value, text);
    return success();
}

} // namespace orvo::dbbrowser
