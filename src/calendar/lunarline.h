#pragma once

#include <QDate>
#include <QString>

namespace orvo::calendar {

// The one-line description of a day under the calendar, e.g.
// "[牛] [2021年2月12日]  [农历]:2021-1-1  [闰月]:假". A date outside the
// lunar calendar's range shows "[] ", zeros and "假".
QString FormatLunarLine(const QDate &date);

} // namespace orvo::calendar
