/*
 * Presents a RecordSet as a flat Qt table model: rows are view records, columns are fields, and
 * cell text is asked of the RecordSet only when a view requests the display role. Replacing the
 * set goes through a model reset, so attached views drop their old indexes.
 */
#include "dbbrowser/recordmodel.h"

namespace orvo::dbbrowser {

void RecordModel::setRecords(RecordSet records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
}

void RecordModel::clearRows()
{
    // Keeping the same table keeps fieldCount and the header names; only the row list is emptied.
    setRecords(RecordSet(m_records.table(), {}));
}

void RecordModel::clear()
{
    setRecords(RecordSet());
}

void RecordModel::cellChanged(int viewRow, int field)
{
    const QModelIndex cell = index(viewRow, field);
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
}

int RecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_records.recordCount();
}

int RecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_records.fieldCount();
}

QVariant RecordModel::data(const QModelIndex &index, int role) const
{
    // Out-of-range indexes get no value, so RecordSet::text is called only for existing cells.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() ||
        index.column() >= columnCount())
        return {};
    return m_records.text(index.row(), index.column());
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return m_records.fieldName(section);
}

} // namespace orvo::dbbrowser
