#pragma once

#include "dbbrowser/tabledata.h"

#include <QString>

namespace orvo::dbbrowser {

// The text a value is shown and exported as: integers in digits, single
// precision "%.4f", double and decimal "%.8f", currency in the user's locale,
// dates "%Y-%m-%d %H:%M:%S", yes/no "TRUE"/"FALSE", texts as stored, binary
// values "[BLOB]", anything else "UN_KNOW"; NULL is empty.
QString valueText(const TableData &table, int row, int field);

// The pieces, for values not in a table.
QString currencyText(qint64 tenThousandths);
QString dateTimeText(double daysSince1899);

} // namespace orvo::dbbrowser
