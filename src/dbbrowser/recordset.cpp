/*
 * Maps view rows to table rows over a shared TableData, turns cells into text through valueText,
 * searches one field for a keyword, and writes chosen records as GBK text. A RecordSet without a
 * table has no fields and no rows.
 */
#include "dbbrowser/recordset.h"

#include "core/gbk.h"
#include "dbbrowser/valuetext.h"

#include <numeric>

namespace orvo::dbbrowser {

RecordSet::RecordSet(std::shared_ptr<TableData> table) : m_table(std::move(table))
{
    // With a table, the view lists every table row in order, 0 to rows - 1.
    m_rows.resize(size_t(m_table ? m_table->rows : 0));
    std::iota(m_rows.begin(), m_rows.end(), 0);
}

RecordSet::RecordSet(std::shared_ptr<TableData> table, std::vector<int> tableRows)
    : m_table(std::move(table)), m_rows(std::move(tableRows))
{
}

QString RecordSet::fieldName(int field) const
{
    if (!m_table || field < 0 || field >= fieldCount())
        return QString();
    return m_table->fields[size_t(field)].name;
}

QString RecordSet::readField(int field) const
{
    if (!atRecord() || field < 0 || field >= fieldCount())
        return QString();
    return text(m_current, field);
}

QString RecordSet::text(int viewRow, int field) const
{
    // Neither row nor field is range-checked here; readField and RecordModel::data check before
    // calling.
    return valueText(*m_table, tableRow(viewRow), field);
}

std::vector<int> findRows(const TableData &table, int field, const QString &keyword)
{
    std::vector<int> found;
    if (field < 0 || field >= table.fieldCount())
        return found;
    for (int row = 0; row < table.rows; ++row) {
        if (table.isNull(row, field))
            continue;
        if (keyword.isEmpty() || valueText(table, row, field).contains(keyword, Qt::CaseInsensitive))
            found.push_back(row);
    }
    return found;
}

namespace {

const QByteArray LineEnd = QByteArrayLiteral("\r\n");
const QByteArray Rule = QByteArray(30, '-');

// A field name padded with spaces to 20 bytes of GBK; longer names stay whole.
QByteArray fieldLabel(const QString &name)
{
    // Padding counts GBK bytes, not characters: a four-character Chinese name is 8 bytes and gets
    // 12 spaces.
    QByteArray label = gbk::encode(name);
    if (label.size() < 20)
        label.append(QByteArray(20 - label.size(), ' '));
    return label;
}

} // namespace

QByteArray exportRecords(const RecordSet &records, const std::vector<int> &viewRows)
{
    // Labels are built once and reused for every exported record.
    std::vector<QByteArray> labels;
    for (int field = 0; field < records.fieldCount(); ++field)
        labels.push_back(fieldLabel(records.fieldName(field)));
    QByteArray text;
    // View rows outside the set are skipped; a repeated row is exported again, in the order given.
    for (int viewRow : viewRows) {
        if (viewRow < 0 || viewRow >= records.recordCount())
            continue;
        // Each record is a numbered heading, a 30-dash rule, one "label: value" line per field,
        // then a rule and a blank line.
        text += gbk::encode(QStringLiteral("当前记录数:")) + QByteArray::number(viewRow + 1) + LineEnd;
        text += Rule + LineEnd;
        for (int field = 0; field < records.fieldCount(); ++field)
            text += labels[size_t(field)] + ": " + gbk::encode(records.text(viewRow, field)) + LineEnd;
        text += Rule + LineEnd + LineEnd;
    }
    return text;
}

} // namespace orvo::dbbrowser
