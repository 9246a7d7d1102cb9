// Shows the manager window over sample catalogues in a scratch run directory,
// for looking at it and taking screenshots:
//   launcher_manager_preview [mode]     mode 0 quick launch (default), 1 common tools
//   launcher_manager_preview sidebar    the sidebar with its trees filled
#include "app/autostart.h"
#include "app/sidebarwindow.h"
#include "core/appstate.h"
#include "core/rundir.h"
#include "launcher/catalog.h"
#include "launcher/choosefile.h"
#include "launcher/fileiconimage.h"
#include "launcher/itempicture.h"
#include "launcher/launchermanagerwindow.h"
#include "launcher/launchertool.h"

#include <QApplication>
#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace orvo;
using namespace orvo::launcher;

namespace {

// One sample entry: category, item title and target path, all as UTF-8.
struct Sample {
    const char *category;
    const char *title;
    const char *path;
};

// Renders the file's first icon, scaled, onto a white size-by-size RGB888 square; when there is no
// icon the square stays white.
RgbImage pictureOf(const QString &path, int size)
{
    QImage icon = FirstIconOnWhite(path);
    QImage picture(size, size, QImage::Format_RGB888);
    picture.fill(Qt::white);
    if (!icon.isNull()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(picture.rect(), icon);
    }
    // bytesPerLine is passed as the row stride because QImage rows may be padded beyond size*3
    // bytes.
    return RgbImage::fromRgb888(picture.constBits(), size, size, picture.bytesPerLine());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The temporary directory becomes the run directory before any catalogue path is computed, so
    // the samples are written only inside it.
    QTemporaryDir dir;
    setRunDirectory(dir.path());
    appState().QuickLaunchCatalogPath = QuickLaunchCatalogFile();
    // toInt gives 0 for "sidebar", so that argument still fills in the quick-launch data first.
    const int mode = argc > 1 ? QByteArray(argv[1]).toInt() : 0;
    qInfo("icon theme: %s", qPrintable(QIcon::themeName()));

    for (const char *category : {"办公", "网络", "图像", "开发"})
        AddCategory(QString::fromUtf8(category), QuickLaunchCatalogFile());
    // These are system paths that may be missing; then there is no icon, the picture stays white,
    // and the item is still added.
    const Sample quick[] = {
        {"办公", "LibreOffice 办公套件", "/usr/share/applications/libreoffice-startcenter.desktop"},
        {"办公", "Vim 文本编辑", "/usr/share/applications/vim.desktop"},
        {"办公", "使用说明", "/usr/share/doc/bash/README"},
        {"图像", "ImageMagick", "/usr/share/applications/display-im6.q16.desktop"},
        {"开发", "Python 3", "/usr/share/applications/python3.11.desktop"},
    };
    for (const Sample &s : quick) {
        const QString path = QString::fromUtf8(s.path);
        // Quick-launch pictures are 16 pixels and common-tools pictures 32; a failed save leaves
        // the item with an empty icon name.
        const QString icon = SaveNewItemPicture(pictureOf(path, 16)).valueOr(QString());
        AddItem(QString::fromUtf8(s.category), ItemNameFromTitle(QString::fromUtf8(s.title)), icon, path,
                QuickLaunchCatalogFile());
    }
    AddCategory(CommonToolsCategory, CommonToolsCatalogFile());
    const Sample common[] = {
        {"常用工具", "LibreOffice", "/usr/share/applications/libreoffice-startcenter.desktop"},
        {"常用工具", "Python 3", "/usr/share/applications/python3.11.desktop"},
        {"常用工具", "Vim", "/usr/share/applications/vim.desktop"},
        {"常用工具", "ImageMagick", "/usr/share/applications/display-im6.q16.desktop"},
    };
    for (const Sample &s : common) {
        const QString path = QString::fromUtf8(s.path);
        const QString icon = SaveNewItemPicture(pictureOf(path, 32)).valueOr(QString());
        AddItem(CommonToolsCategory, ItemNameFromTitle(QString::fromUtf8(s.title)), icon, path,
                CommonToolsCatalogFile());
    }

    if (argc > 1 && QByteArray(argv[1]) == "sidebar") {
        // Static, so the window lives until exec returns; installLauncherTool is called on it
        // before it is shown.
        static SidebarWindow sidebar(nullptr);
        installLauncherTool(sidebar);
        sidebar.show();
        return QApplication::exec();
    }

    LauncherManagerWindow window(mode);
    window.move(120, 90);
    window.show();
    // Each control is looked up by object name and used only if found; child(1) is the second
    // entry under the first common-tools node, and a missing child clears the selection.
    if (auto *categories = window.findChild<QTreeWidget *>(QStringLiteral("树型框_表显示")))
        categories->setCurrentItem(categories->topLevelItem(0));
    if (auto *items = window.findChild<QListWidget *>(QStringLiteral("列表框1")))
        items->setCurrentRow(1);
    if (auto *tools = window.findChild<QTreeWidget *>(QStringLiteral("树型框_常规启动")))
        if (QTreeWidgetItem *first = tools->topLevelItem(0))
            tools->setCurrentItem(first->child(1));
    return QApplication::exec();
}
