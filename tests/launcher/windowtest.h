#pragma once

#include "launcher/itempicture.h"
#include "launchertest.h"
#include "support/controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QColor &c, std::ostream *os)
{
    *os << (c.isValid() ? c.name(QColor::HexArgb).toStdString() : std::string("invalid colour"));
}
QT_END_NAMESPACE

namespace orvo::test {

inline QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

inline void click(const QWidget *window, const char *name)
{
    if (auto *button = findControl<QAbstractButton>(window, name))
        button->click();
}

// Runs pending events, including deferred deletions of closed windows.
inline void settle()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// A catalogue written by hand as the files hold it: GBK, CR LF line ends.
inline void writeCatalog(const QString &path, const char *utf8Lines)
{
    QString text = u(utf8Lines);
    text.replace(u("\n"), u("\r\n"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeBytes(path, gbk::encode(text));
}

// Writes a BMP picture to the run directory's "ICON\<name>": one colour in a
// white frame (the trees make the top-left colour transparent).
inline QString writePicture(const ScratchRunDirectory &dir, const QString &name, int size, QColor colour)
{
    auto picture = launcher::RgbImage::filled(size, size, 255, 255, 255);
    const char rgb[] = {char(colour.red()), char(colour.green()), char(colour.blue())};
    for (int y = 1; y < size - 1; ++y)
        for (int x = 1; x < size - 1; ++x)
            picture.rgb.replace((qsizetype(y) * size + x) * 3, 3, QByteArray(rgb, 3));
    writeBytes(dir.file(u("ICON/") + name), launcher::encodeBmp(picture));
    return u("ICON\\") + name;
}

// The colour a node's picture shows at a point, normal or selected.
inline QColor nodeColour(const QTreeWidgetItem *node, QPoint at, QIcon::Mode mode = QIcon::Normal)
{
    const QSize size = node->treeWidget()->iconSize();
    return node->icon(0).pixmap(size, mode).toImage().pixelColor(at);
}

inline QStringList topLevelTexts(const QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

inline QStringList childTexts(const QTreeWidgetItem *node)
{
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

inline QStringList iconFiles(const ScratchRunDirectory &dir)
{
    return QDir(dir.file(u("ICON"))).entryList(QDir::Files, QDir::Name);
}

// A shell script that writes its name and arguments into a marker file.
inline void writeMarkerScript(const QString &path, const QString &marker)
{
    writeBytes(path, "#!/bin/sh\necho \"ran $*\" > '" + marker.toUtf8() + "'\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
}

} // namespace orvo::test
