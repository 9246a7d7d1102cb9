/*
 * Reads and writes a fixed-record account table: a header, then equal-sized records whose six text
 * fields sit at fixed byte offsets in GBK. The Fields table drives both the header's field
 * descriptors written by templateBytes and the per-record encode and decode helpers. AccountStore
 * keeps the header and the raw record bytes in memory after open or load, and add,
 * overwriteCurrent and deleteCurrent change that list and then call save, which rewrites the whole
 * file with a refreshed record count. A 1-based cursor, 0 when there is none, is moved by first,
 * goTo and next, and field, overwriteCurrent and deleteCurrent act on it. autofillFromAddress
 * derives the login, the servers and default ports from an address.
 */
#include "netdisk/accountstore.h"

#include "core/atomicfile.h"
#include "core/gbk.h"
#include "core/rundir.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <cstring>

namespace orvo::netdisk {

namespace {

// One text field of a record: the name its header descriptor carries, and its byte offset and
// width inside a record.
struct FieldLayout {
    const char *name; // UTF-8; stored in GBK
    int offset;
    int width;
};

// Each field starts where the previous one ends: 4+70=74, 74+50=124, and so on up to 184+20=204,
// which is RecordSize. The first four bytes of a record belong to no field, so encodeRecord leaves
// them zero.
constexpr std::array<FieldLayout, 6> Fields = {{{"邮箱", 4, 70},
                                                {"登陆帐号", 74, 50},
                                                {"发送服务器", 124, 20},
                                                {"发送端口", 144, 20},
                                                {"接收服务器", 164, 20},
                                                {"接收端口", 184, 20}}};

// Header offset of the record count, which load and save both rewrite from the number of records
// actually held.
constexpr int CountOffset = 16;
// The descriptors start here and take 72 bytes each, so the six of them end at 116+6*72=548, which
// is HeaderSize.
constexpr int DescriptorStart = 116;
constexpr int DescriptorSize = 72;
// The type code that templateBytes writes into every descriptor; all six fields use it.
constexpr int FieldTypeText = 10;
// 2005-05-27 07:53:08 in days from 1899-12-30: the template's creation time.
constexpr double TemplateCreated = 38499.3285648148;

// Writes a 32-bit little-endian word; the caller keeps offset+4 within the array, as every call
// here does with offsets inside the header.
void putWord(QByteArray &bytes, int offset, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + offset);
}

quint32 wordAt(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// The value as GBK bytes, cut at the width without splitting a character,
// padded with zero bytes.
void putText(QByteArray &record, const FieldLayout &field, const QString &value)
{
    const QByteArray bytes = gbk::truncateBytes(gbk::encode(value), field.width);
    std::memset(record.data() + field.offset, 0, size_t(field.width));
    std::memcpy(record.data() + field.offset, bytes.constData(), size_t(bytes.size()));
}

// Reads the field's full width and stops at the first zero byte. A value that fills the width
// exactly has no terminator and is decoded whole, which is how putText stores it.
QString textAt(const QByteArray &record, const FieldLayout &field)
{
    QByteArray bytes = record.mid(field.offset, field.width);
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return gbk::decode(bytes);
}

QByteArray encodeRecord(const AccountRecord &value)
{
    QByteArray record(AccountStore::RecordSize, '\0');
    // This order must match Fields, because the loop pairs texts[i] with Fields[i].
    const std::array<const QString *, 6> texts = {&value.address,  &value.login,      &value.smtpServer,
                                                  &value.smtpPort, &value.pop3Server, &value.pop3Port};
    for (size_t i = 0; i < Fields.size(); ++i)
        putText(record, Fields[i], *texts[i]);
    return record;
}

// The aggregate follows AccountRecord's member order, which is the same order as Fields.
AccountRecord decodeRecord(const QByteArray &record)
{
    return {textAt(record, Fields[0]), textAt(record, Fields[1]), textAt(record, Fields[2]),
            textAt(record, Fields[3]), textAt(record, Fields[4]), textAt(record, Fields[5])};
}

} // namespace

// Builds a header that declares zero records. createIfMissing writes it as the whole file, so a
// new table opens empty. Each descriptor holds the GBK name at its start, then the type at +20,
// the offset at +24 and the width at +28.
QByteArray AccountStore::templateBytes()
{
    QByteArray header(HeaderSize, '\0');
    std::memcpy(header.data(), "WEDB", 4);
    putWord(header, 4, 0x00010000);
    qToLittleEndian<double>(TemplateCreated, header.data() + 8);
    putWord(header, CountOffset, 0);
    putWord(header, 20, 33);
    putWord(header, 24, RecordSize);
    // The field count sits just before the first descriptor at 116.
    putWord(header, 112, quint32(Fields.size()));
    for (size_t i = 0; i < Fields.size(); ++i) {
        const int at = DescriptorStart + int(i) * DescriptorSize;
        const QByteArray name = gbk::encode(QString::fromUtf8(Fields[i].name));
        std::memcpy(header.data() + at, name.constData(), size_t(name.size()));
        putWord(header, at + 20, FieldTypeText);
        putWord(header, at + 24, quint32(Fields[i].offset));
        putWord(header, at + 28, quint32(Fields[i].width));
    }
    return header;
}

QString AccountStore::defaultPath()
{
    return dataPath(QStringLiteral("/UCARD/Database.edb"));
}

// An existing file is left as it is, whatever it holds; open is where its contents are checked.
Status AccountStore::createIfMissing(const QString &path)
{
    if (QFileInfo::exists(path))
        return success();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failure(QStringLiteral("无法创建目录 %1").arg(QFileInfo(path).absolutePath()));
    return writeFileAtomically(path, templateBytes());
}

// The size is checked before reading, so a file past the MaxRecords limit is never read into
// memory.
Status AccountStore::open(const QString &path)
{
    close();
    const QFileInfo info(path);
    if (info.size() > HeaderSize + qint64(MaxRecords) * RecordSize)
        return failure(QStringLiteral("帐号文件过大: %1").arg(path));
    ORVO_TRY(bytes, readWholeFile(path));
    if (Status loaded = load(*bytes); !loaded)
        return failure(QStringLiteral("不是帐号文件: %1").arg(path));
    // Set only after load succeeds, because load begins with close, which clears m_path. A path
    // set earlier would be lost, and save would then write nothing.
    m_path = path;
    return success();
}

Status AccountStore::load(const QByteArray &bytes)
{
    close();
    // Load succeeds only when the data starts with the magic, the record-size word at 24 equals
    // RecordSize, and the size is within the MaxRecords bound. Load itself never sets m_path.
    if (bytes.size() < HeaderSize || !bytes.startsWith("WEDB") || wordAt(bytes, 24) != RecordSize ||
        bytes.size() > HeaderSize + qint64(MaxRecords) * RecordSize)
        return failure(QStringLiteral("不是帐号文件"));
    m_header = bytes.left(HeaderSize);
    // The count comes from the length; a partial last record is not a record.
    const qsizetype records = (bytes.size() - HeaderSize) / RecordSize;
    for (qsizetype i = 0; i < records; ++i)
        m_records.append(bytes.mid(HeaderSize + i * RecordSize, RecordSize));
    // The header's stored count is replaced by the count taken from the length. A 1000-byte input
    // gives (1000-548)/204 = 2 records with 44 bytes left over, so the header says 2, and the next
    // save drops those 44 bytes.
    putWord(m_header, CountOffset, quint32(records));
    m_open = true;
    // The cursor goes to record 1, or to 0 when the table is empty.
    first();
    return success();
}

// With m_open false, add refuses, and with m_current 0, overwriteCurrent and deleteCurrent refuse.
void AccountStore::close()
{
    m_open = false;
    m_path.clear();
    m_header.clear();
    m_records.clear();
    m_current = 0;
}

// A number outside 1..count leaves the cursor where it was.
bool AccountStore::goTo(int number)
{
    if (number < 1 || number > count())
        return false;
    m_current = number;
    return true;
}

// With no current record, the cursor stays at 0. From the last record it moves one past the end
// and stays there. With 3 records: 3→4, then 4→4. At that point field returns empty and the
// modifying calls refuse.
void AccountStore::next()
{
    if (m_current >= 1)
        m_current = m_current < count() ? m_current + 1 : count() + 1;
}

// The name must equal one of the six UTF-8 names exactly; there is no trimming or case folding.
QString AccountStore::field(const QString &name) const
{
    if (m_current < 1 || m_current > count())
        return {};
    for (const FieldLayout &layout : Fields)
        if (name == QString::fromUtf8(layout.name))
            return textAt(m_records[m_current - 1], layout);
    return {};
}

// Uses 1-based numbers and does not move the cursor. An out-of-range number gives an all-empty
// record.
AccountRecord AccountStore::record(int number) const
{
    if (number < 1 || number > count())
        return {};
    return decodeRecord(m_records[number - 1]);
}

QList<AccountRecord> AccountStore::records() const
{
    QList<AccountRecord> all;
    for (const QByteArray &raw : m_records)
        all.append(decodeRecord(raw));
    return all;
}

// The same MaxRecords limit that load enforces, so a saved table can always be read back.
Status AccountStore::add(const AccountRecord &record)
{
    if (!m_open)
        return failure(QStringLiteral("帐号文件没有打开"));
    if (count() >= MaxRecords)
        return failure(QStringLiteral("帐号太多"));
    m_records.append(encodeRecord(record));
    m_current = count();
    return save();
}

Status AccountStore::overwriteCurrent(const AccountRecord &record)
{
    if (!m_open || m_current < 1 || m_current > count())
        return failure(QStringLiteral("没有选择帐号"));
    m_records[m_current - 1] = encodeRecord(record);
    return save();
}

// The cursor keeps its number, which now names the following record. With 3 records and current 3,
// removing it gives min(3,2)=2. Removing the only record gives 0.
Status AccountStore::deleteCurrent()
{
    if (!m_open || m_current < 1 || m_current > count())
        return failure(QStringLiteral("没有选择帐号"));
    m_records.removeAt(m_current - 1);
    m_current = qMin(m_current, count());
    return save();
}

Status AccountStore::save()
{
    if (m_path.isEmpty())
        return success(); // loaded from bytes: nothing to write to
    // The count in the header is refreshed before it is copied into the output.
    putWord(m_header, CountOffset, quint32(count()));
    QByteArray file = m_header;
    file.reserve(HeaderSize + count() * RecordSize);
    for (const QByteArray &raw : m_records)
        file += raw;
    return writeFileAtomically(m_path, file);
}

// Split on every "@": for "a@b@c", the login is "a" and the servers are "smtp.b" and "pop3.b". For
// "@x", the login is empty. A port box is replaced with 25 or 110 only when it is empty.
AutofillResult autofillFromAddress(const QString &address, const QString &smtpPort, const QString &pop3Port)
{
    AutofillResult result;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at < 0 || at == address.size() - 1)
        return result;
    const QStringList parts = address.split(QLatin1Char('@'));
    result.applies = true;
    result.login = parts[0];
    result.smtpServer = QStringLiteral("smtp.") + parts[1];
    result.pop3Server = QStringLiteral("pop3.") + parts[1];
    result.smtpPort = smtpPort.isEmpty() ? QStringLiteral("25") : smtpPort;
    result.pop3Port = pop3Port.isEmpty() ? QStringLiteral("110") : pop3Port;
    return result;
}

} // namespace orvo::netdisk
