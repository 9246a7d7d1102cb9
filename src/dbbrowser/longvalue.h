#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace orvo::dbbrowser {

// A page of an Access file by its number: page-size bytes, or empty when the
// file has no such page.
using PageSource = std::function<QByteArray(qint64 page)>;

// The bytes of a long value (a memo) kept outside its row, from the value's
// 12-byte reference in the row: on one row of another page, or as a chain of
// rows each naming the next. Nothing when the reference or the chain is
// broken, names a row twice, or claims more than pageCount pages can hold: a
// damaged or forged file never makes the walk run on.
std::optional<QByteArray> readLongValue(const QByteArray &reference, int pageSize, bool jet3,
                                        qint64 pageCount, const PageSource &pages);

} // namespace orvo::dbbrowser
