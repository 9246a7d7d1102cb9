/*
 * Holds the diary window's fixed data and the lookups on it. It covers the font-size list and the
 * point size each item sets, the colour squares keyed by their form label names, the year list
 * around the opening year, and the control hints with a lookup by control name. The lists are
 * function-local statics or values built on each call.
 */
#include "diary/diarytables.h"

namespace orvo::diary {

QStringList fontSizeItems()
{
    // The "字号" heading and the "----" separators are list items with no size; fontSizeOfItem
    // returns nothing for them.
    return {QStringLiteral("字号"), QStringLiteral("----"), QStringLiteral("常规"), QStringLiteral("中号"),
            QStringLiteral("大号"), QStringLiteral("----"), QStringLiteral("6"),    QStringLiteral("8"),
            QStringLiteral("9"),    QStringLiteral("12"),   QStringLiteral("16"),   QStringLiteral("20"),
            QStringLiteral("28"),   QStringLiteral("36"),   QStringLiteral("40"),   QStringLiteral("48"),
            QStringLiteral("72"),   QStringLiteral("----")};
}

std::optional<int> fontSizeOfItem(const QString &item)
{
    // The three named items map to fixed sizes; every other item is parsed as an integer.
    if (item == QStringLiteral("常规"))
        return 9;
    if (item == QStringLiteral("中号"))
        return 36;
    if (item == QStringLiteral("大号"))
        return 72;
    bool ok = false;
    // toInt fails for "字号" and "----", and points > 0 rejects zero and negative numbers, so all of
    // these return nullopt.
    const int points = item.toInt(&ok);
    if (ok && points > 0)
        return points;
    return std::nullopt;
}

const QList<ColourSquare> &colourSquares()
{
    // Built once on first call and kept for the program's lifetime, so the returned reference
    // stays valid. Each entry is a label name with red, green and blue values from 0 to 255.
    static const QList<ColourSquare> squares{
        {QStringLiteral("标签_颜色_黑"), 0, 0, 0},       {QStringLiteral("标签_颜色_红"), 255, 0, 0},
        {QStringLiteral("标签_颜色_黄"), 255, 255, 0},   {QStringLiteral("标签_颜色_蓝"), 0, 0, 255},
        {QStringLiteral("标签_颜色_绿"), 0, 255, 0},     {QStringLiteral("标签_颜色_橙"), 255, 128, 0},
        {QStringLiteral("标签_颜色_青"), 0, 202, 202},   {QStringLiteral("标签_颜色_紫"), 144, 0, 255},
        {QStringLiteral("标签_颜色_深灰"), 96, 96, 96},  {QStringLiteral("标签_颜色_红褐"), 128, 0, 0},
        {QStringLiteral("标签_颜色_深绿"), 0, 128, 0},   {QStringLiteral("标签_颜色_深紫"), 128, 0, 128},
        {QStringLiteral("标签_颜色_褐绿"), 128, 128, 0},
    };
    return squares;
}

QStringList allYears(int openingYear)
{
    QStringList years;
    // This gives 121 items; for opening year 2024 they run from 1964 to 2084, and index 60 holds
    // 2024, which matches AllYearsCurrentIndex.
    for (int year = openingYear - 60; year <= openingYear + 60; ++year)
        years.append(QString::number(year));
    return years;
}

const QList<ControlHint> &controlHints()
{
    // The search button and the keyword box share the same hint text.
    static const QList<ControlHint> hints{
        {QStringLiteral("组合框_字号大小"), QStringLiteral("[设置字号] - 设置您选择区域的字体大小!")},
        {QStringLiteral("按钮_搜索日记"),
         QStringLiteral("[日记搜索] - 搜索包含指定关键字的日记! 为空则显示所有编写的日记!")},
        {QStringLiteral("编辑框_搜索关键字"),
         QStringLiteral("[日记搜索] - 搜索包含指定关键字的日记! 为空则显示所有编写的日记!")},
        {QStringLiteral("按钮_撤消"), QStringLiteral("撤消到上一次操作的内容")},
        {QStringLiteral("按钮_剪切"), QStringLiteral("剪辑用户选择的文本!")},
        {QStringLiteral("按钮_复制"), QStringLiteral("复制用户选择的文本!")},
        {QStringLiteral("按钮_粘贴"), QStringLiteral("粘贴剪辑板中的文本到用户选择的位置!")},
        {QStringLiteral("按钮_编写日记"), QStringLiteral("[写日记] - 在用户选择的日期编写日记!")},
        {QStringLiteral("日记按钮_回到今天"), QStringLiteral("您选择的日期将回到今天!")},
        {QStringLiteral("按钮_还原"), QStringLiteral("[备份日记] - 还原备份的日记!")},
        {QStringLiteral("按钮_备份菜单"), QStringLiteral("[备份日记] - 备份您的日记!")},
        {QStringLiteral("组合框_最近年份显示"),
         QStringLiteral("直接跳到指定的年份,以便快速的查看和管理日记!")},
        {QStringLiteral("日记编辑区"), QStringLiteral("[日记编辑区] - 您编写日记的地方! 写完记得保存哦!")},
        {QStringLiteral("按钮_写过日记年份"), QStringLiteral("显示所有含有用户编写过日记的年份!")},
        {QStringLiteral("按钮_所有年份"), QStringLiteral("显示前60年和后60年的年份并指向今年!")},
        {QStringLiteral("按钮_天气"), QStringLiteral("查看和选择指定日期的天气情况!")},
        {QStringLiteral("日期框"),
         QStringLiteral("[用户选择的日期] - 指向一个日期,日记编辑区将显示此日的日记,"
                        "此用户可以在指向的日期编写/删除日记!")},
        {QStringLiteral("列表框_搜索结果显示"),
         QStringLiteral("显示的是包含您要搜索关键字的日记!选择即可查看!")},
        {QStringLiteral("按钮_删除"),
         QStringLiteral("[删除日记] - 删除日记选择区您所选择的日期或者月份的日记!")},
        {QStringLiteral("树型框_日历显示"),
         QStringLiteral("[日记选择区] - 您可以在指定的月份通过[写日记]按钮来创建日记!")},
        {QStringLiteral("按钮_保存日记"), QStringLiteral("[保存日记] - 保存您的日记!!")},
    };
    return hints;
}

QString hintFor(const QString &controlName)
{
    // Linear scan with an exact, case-sensitive comparison; the first match wins, and an unknown
    // name gives an empty string.
    for (const ControlHint &hint : controlHints())
        if (hint.controlName == controlName)
            return hint.hint;
    return {};
}

} // namespace orvo::diary
