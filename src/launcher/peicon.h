#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

// Icons inside Windows executables and DLLs (PE/COFF images).
namespace orvo::launcher {

// Bounds on what one icon group yields. A group may name the same picture up
// to 65,535 times (gigabytes from a small file); real groups list a few dozen
// sizes and depths at most, and 64 uncompressed 256-pixel pictures (about
// 17 MB) fit the byte bound. Pictures past either bound are left out.
inline constexpr int MaxIconImagesPerGroup = 64;
inline constexpr qsizetype MaxIconFileBytes = 20 * 1024 * 1024;

// The first icon group of the image's resources (RT_GROUP_ICON, first name or
// number, first language) with every picture it lists (RT_ICON), as the
// bytes of an .ico file, within the bounds above. An error for anything that
// is not a PE image or has no icon.
Result<QByteArray> firstPeIconAsIco(const QByteArray &image);
Result<QByteArray> FirstPeIconFromFile(const QString &path);

// The bytes of the first resource of a type (first name or number, first
// language), e.g. 16 for the version block. An error for anything that is not
// a PE image or has no such resource.
Result<QByteArray> firstPeResource(const QByteArray &image, quint32 type);

} // namespace orvo::launcher
