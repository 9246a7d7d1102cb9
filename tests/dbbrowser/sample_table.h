/*
 * Builds an in-memory TableData for the browser tests: field 0 holds the given texts and field 1
 * numbers the rows, one row per entry.
 */
#pragma once

#include "dbbrowser/tabledata.h"

#include <memory>
#include <optional>

namespace orvo::dbbrowser::test {

// A small table of one text field and one integer field, built by hand.
inline std::shared_ptr<TableData> sampleTable(const std::vector<std::optional<QString>> &texts)
{
    auto table = std::make_shared<TableData>();
    table->tableName = QStringLiteral("样本");
    table->fields = {FieldInfo{QStringLiteral("姓名地址"), FieldKind::Text},
                     FieldInfo{QStringLiteral("编号"), FieldKind::Integer}};
    table->columns.resize(2);
    for (size_t row = 0; row < texts.size(); ++row) {
        table->columns[0].texts.push_back(texts[row].value_or(QString()));
        // A missing text is stored as an empty string with its null flag set, so null and empty
        // stay distinct; {"a", nullopt} gives nulls 0 then 1.
        table->columns[0].nulls.push_back(texts[row] ? 0 : 1);
        // Integers count from 1, so the row at index 6 holds 7.
        table->columns[1].ints.push_back(qint64(row) + 1);
        table->columns[1].nulls.push_back(0);
    }
    table->rows = int(texts.size());
    return table;
}

} // namespace orvo::dbbrowser::test
