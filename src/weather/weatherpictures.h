#pragma once

#include <QIcon>
#include <QPixmap>

namespace orvo::weather {

// The five 23 x 23 weather pictures on white, in picture-list order.
QPixmap weatherPicture(int index);
// A city's tree icon: its picture, and the selection picture while selected.
QIcon cityIcon(int picture);

} // namespace orvo::weather
