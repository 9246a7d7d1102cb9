// The Access module: mdbtools' libmdb behind the browser's DatabaseAccess.
// Values are taken from the raw bytes of the row libmdb has cracked, so that
// numbers keep their full precision and a large table reads quickly. Jet 4
// texts are decoded here; Jet 3 code pages are converted by libmdb. Memos kept
// on other pages are read by our own bounded walk, never by libmdb's.
#include "dbbrowser/databaseaccess.h"
#include "dbbrowser/longvalue.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include <mdbtools.h>

namespace orvo::dbbrowser {
namespace {

struct HandleCloser {
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
using Handle = std::unique_ptr<MdbHandle, HandleCloser>;

struct TableCloser {
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};
using Table = std::unique_ptr<MdbTableDef, TableCloser>;

Result<Handle> openFile(const QString &path)
{
    Handle mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb)
        return failure(QStringLiteral("无法打开数据库文件 %1").arg(path));
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        return failure(QStringLiteral("无法读取数据库目录 %1").arg(path));
    return Result<Handle>(std::move(mdb));
}

FieldKind kindOf(int type)
{
    switch (type) {
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return FieldKind::Integer;
    case MDB_FLOAT:
        return FieldKind::Single;
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return FieldKind::Double;
    case MDB_MONEY:
        return FieldKind::Currency;
    case MDB_DATETIME:
        return FieldKind::DateTime;
    case MDB_BOOL:
        return FieldKind::YesNo;
    case MDB_TEXT:
    case MDB_MEMO:
        return FieldKind::Text;
    case MDB_BINARY:
    case MDB_OLE:
        return FieldKind::Binary;
    default:
        return FieldKind::Other;
    }
}

template <typename T> T rawAt(const unsigned char *page, int start)
{
    T value;
    std::memcpy(&value, page + start, sizeof value);
    return value;
}

// libmdb numbers an index's key columns by their place in the table's column
// list, counted from 1.
bool columnIndexed(MdbTableDef *table, unsigned position)
{
    for (unsigned i = 0; i < table->num_idxs; ++i) {
        auto *index = static_cast<MdbIndex *>(g_ptr_array_index(table->indices, i));
        for (unsigned k = 0; k < index->num_keys && k < MDB_MAX_IDX_COLS; ++k)
            if (index->key_col_num[k] == int(position) + 1)
                return true;
    }
    return false;
}

// Entries of type 2 only refer to another table's index; every other entry is
// an index kept in the file. One whose key columns libmdb could not read (it
// says "can't find column with internal id" and counts no keys) might cover
// any column, so no value of the table may be changed.
QString unreadableIndex(MdbTableDef *table)
{
    constexpr unsigned char ForeignReference = 2;
    for (unsigned i = 0; i < table->num_idxs; ++i) {
        auto *index = static_cast<MdbIndex *>(g_ptr_array_index(table->indices, i));
        if (index->index_type != ForeignReference && index->num_keys == 0)
            return QStringLiteral("无法读出索引“%1”包含哪些字段, 修改这个表可能破坏索引")
                .arg(QString::fromUtf8(index->name));
    }
    return QString();
}

FieldInfo describe(MdbTableDef *table, unsigned position)
{
    auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, position));
    FieldInfo field;
    field.name = QString::fromUtf8(col->name);
    field.kind = kindOf(col->col_type);
    field.storageType = col->col_type;
    field.size = col->col_size;
    field.fixed = col->is_fixed != 0;
    // The null mask is indexed as libmdb reads it: by col_num, which counts
    // deleted columns; row_col_num is another numbering.
    field.nullBit = col->col_num;
    field.fixedOffset = col->fixed_offset;
    field.variableIndex = int(col->var_col_num);
    field.indexed = columnIndexed(table, position);
    const char *required = mdb_col_get_prop(col, "Required");
    field.required = required && (std::strcmp(required, "yes") == 0 || std::strcmp(required, "1") == 0 ||
                                  std::strcmp(required, "True") == 0);
    return field;
}

// A decimal: a sign byte, then the unscaled value as four 32-bit words, the
// most significant first, each little-endian. libmdb's col_prec holds the scale.
double numericValue(const unsigned char *bytes, int scale)
{
    __extension__ unsigned __int128 unscaled = 0;
    for (int word = 0; word < 4; ++word)
        unscaled = (unscaled << 32) | rawAt<quint32>(bytes, 1 + 4 * word);
    double value = double(unscaled);
    for (int i = 0; i < scale && i < 40; ++i)
        value /= 10.0;
    return (bytes[0] & 0x80) ? -value : value;
}

QString libmdbText(MdbHandle *mdb, const MdbColumn *col)
{
    char *text = mdb_col_to_string(mdb, mdb->pg_buf, col->cur_value_start, col->col_type, col->cur_value_len);
    QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

// Jet 4 and ACE text: UTF-16LE, or "compressed" after an FF FE mark, where a
// zero byte switches between one byte and two bytes per character.
QString jet4Text(const unsigned char *bytes, int length)
{
    QString text;
    const bool compressed = length >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe;
    if (!compressed) {
        text.resize(length / 2);
        for (int i = 0; i < length / 2; ++i)
            text[i] = QChar(ushort(bytes[2 * i] | bytes[2 * i + 1] << 8));
        return text;
    }
    text.reserve(length);
    bool oneByte = true;
    for (int i = 2; i < length;) {
        if (bytes[i] == 0) {
            oneByte = !oneByte;
            ++i;
        } else if (oneByte) {
            text += QChar(ushort(bytes[i++]));
        } else if (i + 1 < length) {
            text += QChar(ushort(bytes[i] | bytes[i + 1] << 8));
            i += 2;
        } else {
            break;
        }
    }
    return text;
}

// Memos kept outside their row are read here rather than by libmdb, which
// follows a memo's chain of pages without end when the chain loops; the walk
// is bounded (readLongValue). Pages come from the file, the last one kept.
class LongValues {
public:
    LongValues(const QString &path, int pageSize, bool jet3)
        : m_file(path), m_pageSize(pageSize), m_jet3(jet3)
    {
        if (m_file.open(QIODevice::ReadOnly))
            m_pages = m_file.size() / pageSize;
    }

    std::optional<QByteArray> read(const unsigned char *field, int fieldLength)
    {
        const QByteArray reference(reinterpret_cast<const char *>(field), std::min(fieldLength, 12));
        return readLongValue(reference, m_pageSize, m_jet3, m_pages, [this](qint64 page) {
            if (page != m_pageNumber && m_file.seek(page * m_pageSize)) {
                m_page = m_file.read(m_pageSize);
                m_pageNumber = page;
            }
            return page == m_pageNumber ? m_page : QByteArray();
        });
    }

private:
    QFile m_file;
    int m_pageSize;
    bool m_jet3;
    qint64 m_pages = 0;
    qint64 m_pageNumber = -1;
    QByteArray m_page;
};

// Jet 3 text in the file's code page, converted by libmdb.
QString jet3Text(MdbHandle *mdb, const QByteArray &bytes)
{
    std::vector<char> text(size_t(bytes.size()) * 4 + 16, '\0');
    const int length =
        mdb_unicode2ascii(mdb, bytes.constData(), size_t(bytes.size()), text.data(), text.size());
    return QString::fromUtf8(text.data(), std::clamp(length, 0, int(text.size())));
}

// Texts are decoded here for Jet 4 and ACE, quickly; so are memos kept inside
// the row. Jet 3 code pages are libmdb's.
QString fieldText(MdbHandle *mdb, MdbColumn *col, LongValues &longValues)
{
    const unsigned char *value = mdb->pg_buf + col->cur_value_start;
    const bool jet3 = mdb->f->jet_version == MDB_VER_JET3;
    if (col->col_type == MDB_TEXT)
        return jet3 ? libmdbText(mdb, col) : jet4Text(value, col->cur_value_len);
    constexpr quint32 InlineMemo = 0x80000000U;
    const quint32 header = col->cur_value_len >= 12 ? rawAt<quint32>(value, 0) : 0;
    const int memoLength = int(header & 0x3fffffffU);
    if (col->cur_value_len >= 12 && (header & 0xc0000000U) == InlineMemo) {
        if (12 + memoLength > col->cur_value_len)
            return QString();
        return jet3 ? libmdbText(mdb, col) : jet4Text(value + 12, memoLength);
    }
    const std::optional<QByteArray> bytes = longValues.read(value, col->cur_value_len);
    if (!bytes)
        return QString();
    return jet3 ? jet3Text(mdb, *bytes)
                : jet4Text(reinterpret_cast<const unsigned char *>(bytes->constData()), int(bytes->size()));
}

// Stores the value libmdb located for the current row.
void keepValue(MdbHandle *mdb, MdbColumn *col, FieldKind kind, ColumnValues &values, LongValues &longValues)
{
    const int start = col->cur_value_start;
    const int length = col->cur_value_len;
    if (kind == FieldKind::YesNo) {
        // libmdb reports a yes/no field's null-mask bit as its length: set means "no".
        values.nulls.push_back(0);
        values.ints.push_back(length == 0 ? 1 : 0);
        return;
    }
    const bool null = length == 0 || start < 0 || start + length > MDB_PGSIZE;
    values.nulls.push_back(null ? 1 : 0);
    const unsigned char *page = mdb->pg_buf;
    if (keptAsInteger(kind)) {
        qint64 value = 0;
        if (!null) {
            switch (col->col_type) {
            case MDB_BYTE:
                value = page[start];
                break;
            case MDB_INT:
                value = rawAt<qint16>(page, start);
                break;
            case MDB_LONGINT:
                value = rawAt<qint32>(page, start);
                break;
            case MDB_MONEY:
                value = rawAt<qint64>(page, start);
                break;
            }
        }
        values.ints.push_back(value);
    } else if (keptAsReal(kind)) {
        double value = 0;
        if (!null) {
            if (col->col_type == MDB_FLOAT)
                value = double(rawAt<float>(page, start));
            else if (col->col_type == MDB_NUMERIC)
                value = length >= 17 ? numericValue(page + start, col->col_prec) : 0.0;
            else
                value = rawAt<double>(page, start);
        }
        values.reals.push_back(value);
    } else if (kind == FieldKind::Text) {
        values.texts.push_back(null ? QString() : fieldText(mdb, col, longValues));
    }
}

// The row count of the table definition is the file's word: space is
// reserved only for as many rows as the file's pages could hold (a stored row
// takes at least its offset entry, column count and one null-mask byte).
void reserveRows(TableData &data, unsigned rows, qint64 fileSize, int pageSize, bool jet3)
{
    const qint64 smallestRow = jet3 ? 4 : 5;
    const qint64 fit = fileSize / pageSize * ((pageSize - 14) / smallestRow);
    const size_t count = size_t(std::clamp<qint64>(std::min<qint64>(rows, fit), 0, 5'000'000));
    data.places.reserve(count);
    for (size_t i = 0; i < data.columns.size(); ++i) {
        ColumnValues &values = data.columns[i];
        const FieldKind kind = data.fields[i].kind;
        values.nulls.reserve(count);
        if (keptAsInteger(kind))
            values.ints.reserve(count);
        else if (keptAsReal(kind))
            values.reals.reserve(count);
        else if (kind == FieldKind::Text)
            values.texts.reserve(count);
    }
}

class MdbAccess : public QObject, public DatabaseAccess {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OrvoDatabaseAccess_iid)
    Q_INTERFACES(orvo::dbbrowser::DatabaseAccess)

public:
    Result<QStringList> listTables(const QString &path) override
    {
        ORVO_TRY(mdb, openFile(path));
        QStringList names;
        for (unsigned i = 0; i < (*mdb)->num_catalog; ++i) {
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index((*mdb)->catalog, i));
            if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
                names << QString::fromUtf8(entry->object_name);
        }
        return names;
    }

    Result<TableData> readTable(const QString &path, const QString &tableName) override
    {
        ORVO_TRY(opened, openFile(path));
        MdbHandle *mdb = opened->get();
        MdbCatalogEntry *entry = mdb_get_catalogentry_by_name(mdb, tableName.toUtf8().constData());
        if (!entry || entry->object_type != MDB_TABLE)
            return failure(QStringLiteral("没有表 %1").arg(tableName));
        Table table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get()))
            return failure(QStringLiteral("无法读取表 %1").arg(tableName));
        mdb_read_indices(table.get());
        return readRows(mdb, table.get(), tableName, path);
    }

    Status writeValue(const QString &, TableData &, int, int, const QString &) override
    {
        return failure(QStringLiteral("Access 文件由浏览器自己的写入程序修改"));
    }

private:
    static TableData readRows(MdbHandle *mdb, MdbTableDef *table, const QString &tableName,
                              const QString &path)
    {
        TableData data;
        data.tableName = tableName;
        data.sourcePath = path;
        data.writeRefusal = unreadableIndex(table);
        const bool jet3 = mdb->f->jet_version == MDB_VER_JET3;
        const int pageSize = jet3 ? 2048 : 4096;
        LongValues longValues(path, pageSize, jet3);
        data.definitionPage = quint32(table->entry->table_pg);
        std::vector<MdbColumn *> cols;
        for (unsigned i = 0; i < table->num_cols; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
            cols.push_back(col);
            data.fields.push_back(describe(table, i));
        }
        data.columns.resize(cols.size());
        reserveRows(data, table->num_rows, QFileInfo(path).size(), pageSize, jet3);
        mdb_rewind_table(table);
        // libmdb decodes Jet 3 memos kept in the row; the row's own fields
        // are taken first, the memos after them.
        std::vector<size_t> order;
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i]->col_type != MDB_MEMO)
                order.push_back(i);
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i]->col_type == MDB_MEMO)
                order.push_back(i);
        while (mdb_fetch_row(table)) {
            for (size_t i : order)
                keepValue(mdb, cols[i], data.fields[i].kind, data.columns[i], longValues);
            // cur_row has already moved past the row just read.
            data.places.push_back(RowPlace{table->cur_phys_pg, quint16(table->cur_row - 1)});
            ++data.rows;
        }
        return data;
    }
};

} // namespace
} // namespace orvo::dbbrowser

#include "mdbaccess.moc"
