#pragma once

#include "dbbrowser/recordset.h"

#include <QAbstractTableModel>

namespace orvo::dbbrowser {

// The grid's rows: one per record of the view, one column per field, the
// texts made only for the cells on screen, so a large table fills at once.
class RecordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRecords(RecordSet records);
    // The columns stay, the rows go (a table is being replaced).
    void clearRows();
    void clear();
    const RecordSet &records() const { return m_records; }
    RecordSet &records() { return m_records; }
    // A value changed in the table underneath.
    void cellChanged(int viewRow, int field);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    RecordSet m_records;
};

} // namespace orvo::dbbrowser
