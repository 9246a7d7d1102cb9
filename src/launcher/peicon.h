#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

// Icons inside Windows executables and DLLs (PE/COFF images).
namespace orvo::launcher {

// The first icon group of the image's resources (RT_GROUP_ICON, first name or
// number, first language) with every picture it lists (RT_ICON), as the
// bytes of an .ico file. An error for anything that is not a PE image or has
// no icon.
Result<QByteArray> firstPeIconAsIco(const QByteArray &image);
Result<QByteArray> FirstPeIconFromFile(const QString &path);

} // namespace orvo::launcher
