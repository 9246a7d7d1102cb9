#pragma once

#include "dbbrowser/tabledata.h"

#include <QString>

#include <memory>
#include <vector>

namespace orvo::dbbrowser {

// The rows of the current view (a whole table, or the rows a search found)
// over the table they came from, with a current record.
class RecordSet {
public:
    RecordSet() = default;
    explicit RecordSet(std::shared_ptr<TableData> table);
    RecordSet(std::shared_ptr<TableData> table, std::vector<int> tableRows);

    int fieldCount() const { return m_table ? m_table->fieldCount() : 0; }
    QString fieldName(int field) const;
    int recordCount() const { return int(m_rows.size()); }

    // The current record; moving outside the rows leaves no current record.
    void moveTo(int viewRow) { m_current = viewRow; }
    void moveNext() { ++m_current; }
    int position() const { return m_current; }
    bool atRecord() const { return m_current >= 0 && m_current < recordCount(); }
    // The current record's field as text; empty without a current record.
    QString readField(int field) const;

    QString text(int viewRow, int field) const;
    int tableRow(int viewRow) const { return m_rows[size_t(viewRow)]; }
    const std::shared_ptr<TableData> &table() const { return m_table; }

private:
    std::shared_ptr<TableData> m_table;
    std::vector<int> m_rows;
    int m_current = 0;
};

// The table rows whose field contains the keyword, ignoring case, every
// character of the keyword taken literally. NULL never matches; an empty
// keyword finds every row whose field is not NULL.
std::vector<int> findRows(const TableData &table, int field, const QString &keyword);

// The export text of view rows (GBK, CR LF): the record number is the view row
// plus one. Empty when there is nothing to export.
QByteArray exportRecords(const RecordSet &records, const std::vector<int> &viewRows);

} // namespace orvo::dbbrowser
