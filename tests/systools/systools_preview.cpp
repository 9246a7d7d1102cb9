// Not a test: shows the three system tool windows side by side (looks,
// screenshots).
#include "systools/cddrivewindow.h"
#include "systools/processmanagerwindow.h"
#include "systools/registrybackupwindow.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace orvo::systools;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    auto *processes = new ProcessManagerWindow;
    processes->move(0, 0);
    processes->show();
    // Makes the row whose first column reads bash current, if there is one, so the module and
    // version panes have content. With several matches the last one wins.
    auto *list = processes->findChild<QTreeWidget *>(QStringLiteral("超级列表框_进程信息"));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == QLatin1String("bash"))
            list->setCurrentItem(list->topLevelItem(i));
    // With the variable set, prints which row ended up current, or none.
    if (qEnvironmentVariableIsSet("ORVO_PREVIEW_DUMP"))
        qInfo("current: %s", list->currentItem() ? qPrintable(list->currentItem()->text(0)) : "none");
    auto *cd = new CdDriveWindow;
    cd->move(0, 600);
    cd->show();
    auto *registry = new RegistryBackupWindow(nullptr, nullptr);
    registry->move(400, 600);
    registry->show();
    // Once the version pane is filled, prints every item of the first list widget found; the
    // wildcard * matches all items.
    if (qEnvironmentVariableIsSet("ORVO_PREVIEW_DUMP"))
        QObject::connect(processes, &ProcessManagerWindow::versionShown, [processes] {
            for (QListWidgetItem *item : processes->findChildren<QListWidget *>().value(0)->findItems(
                     QStringLiteral("*"), Qt::MatchWildcard))
                qInfo("%s", qPrintable(item->text()));
        });
    return app.exec();
}
