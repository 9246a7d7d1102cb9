/*
 * Reads a memo stored outside its row by following its long-value reference to one row, or a chain
 * of rows, on other data pages. rowAt turns a pointer into a live row's bytes after checking the
 * page and its row table. readLongValue takes the mode from the reference's flag bits and guards
 * the chain walk with a set of visited pointers.
 */
#include "dbbrowser/longvalue.h"

#include <QtEndian>

#include <set>

namespace orvo::dbbrowser {
namespace {

int u16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The row a long-value pointer names: its low byte is the row, the rest the
// page. Only live rows of data pages count.
std::optional<QByteArray> rowAt(quint32 pointer, int pageSize, bool jet3, qint64 pageCount,
                                const PageSource &pages)
{
    // Example: pointer 0x1203 names row 3 of page 18; page 0 and pages past the file's end are
    // refused.
    const qint64 pageNumber = pointer >> 8;
    const int row = int(pointer & 0xff);
    if (pageNumber <= 0 || pageNumber >= pageCount)
        return std::nullopt;
    const QByteArray page = pages(pageNumber);
    const int countAt = jet3 ? 8 : 12;
    if (page.size() != pageSize || page[0] != 0x01)
        return std::nullopt;
    const int rows = u16(page, countAt);
    const int tableEnd = countAt + 2 + 2 * rows;
    if (row >= rows || tableEnd > pageSize)
        return std::nullopt;
    const int entry = u16(page, countAt + 2 + 2 * row);
    if (entry & 0xc000) // deleted, or moved to another page
        return std::nullopt;
    const int start = entry & 0x1fff;
    // Rows are stored downward from the page end, so a row ends where the previous entry's row
    // starts. Example: row 0 starts at 4000 and row 1 at 3900, so row 1 spans 3900 to 4000.
    const int end = row == 0 ? pageSize : (u16(page, countAt + 2 * row) & 0x1fff);
    if (start < tableEnd || end > pageSize || end < start)
        return std::nullopt;
    return page.mid(start, end - start);
}

} // namespace

std::optional<QByteArray> readLongValue(const QByteArray &reference, int pageSize, bool jet3,
                                        qint64 pageCount, const PageSource &pages)
{
    if (reference.size() < 12 || pageSize <= 0 || pageCount <= 0)
        return std::nullopt;
    const quint32 header = u32(reference, 0);
    const qint64 length = header & 0x3fffffffU;
    const quint32 flags = header & 0xc0000000U;
    constexpr quint32 OneRow = 0x40000000U;
    constexpr quint32 Chain = 0;
    // A length beyond what all of the file's pages together hold is refused before any page is
    // read.
    if ((flags != OneRow && flags != Chain) || length > pageCount * pageSize)
        return std::nullopt;
    quint32 pointer = u32(reference, 4);
    if (flags == OneRow) {
        const std::optional<QByteArray> row = rowAt(pointer, pageSize, jet3, pageCount, pages);
        if (!row || row->size() < length)
            return std::nullopt;
        return row->left(int(length));
    }
    // Every step reaches a row not seen before, so the walk ends after at most
    // all rows of the file.
    QByteArray bytes;
    std::set<quint32> seen;
    while (bytes.size() < length) {
        // A pointer met a second time means the chain loops.
        if (!seen.insert(pointer).second)
            return std::nullopt;
        const std::optional<QByteArray> row = rowAt(pointer, pageSize, jet3, pageCount, pages);
        if (!row || row->size() < 4)
            return std::nullopt;
        // Each chain row starts with the 4-byte pointer to the next row; only the rest is value
        // data.
        bytes += row->mid(4);
        pointer = u32(*row, 0);
        // A zero pointer ends the chain even if too few bytes were gathered; the check below then
        // refuses it.
        if (pointer == 0)
            break;
    }
    if (bytes.size() < length)
        return std::nullopt;
    bytes.truncate(int(length));
    return bytes;
}

} // namespace orvo::dbbrowser
