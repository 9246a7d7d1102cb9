#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The fixed tables of the diary window: its font sizes, colour squares, year
// list and hint texts.
namespace orvo::diary {

// The items of the font-size list, in order.
QStringList fontSizeItems();
// The point size an item of that list sets: "常规" 9, "中号" 36, "大号" 72, a
// number item its number; nothing for "字号" and "----".
std::optional<int> fontSizeOfItem(const QString &item);

struct ColourSquare {
    QString labelName;
    int red, green, blue;
};
// The 13 colour squares of the formatting strip, in form order.
const QList<ColourSquare> &colourSquares();

// The year list of "所有年份": from openingYear - 60 to openingYear + 60.
QStringList allYears(int openingYear);
inline constexpr int AllYearsCurrentIndex = 60; // the opening year's item

struct ControlHint {
    QString controlName;
    QString hint;
};
const QList<ControlHint> &controlHints();
// The hint of a control, empty for a control without one.
QString hintFor(const QString &controlName);

inline constexpr char16_t NothingFoundText[] = u"搜索已经完毕!没有找到包含您查找的关键字的日记!";
inline constexpr char16_t NothingFoundTitle[] = u"没有找到";

} // namespace orvo::diary
