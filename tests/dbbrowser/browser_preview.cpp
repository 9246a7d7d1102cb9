// Not a test: shows the browser over a fixture with a table, a record and a
// field selected (screenshots, looks).
#include "dbbrowser/databasebrowserwindow.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    orvo::dbbrowser::DatabaseBrowserWindow window;
    window.openDatabase(QString::fromLocal8Bit(argv[1]));
    QObject::connect(&window, &orvo::dbbrowser::DatabaseBrowserWindow::tableShown, &window, [&] {
        auto *grid = window.findChild<QTreeView *>(QStringLiteral("列表框_字段显示"));
        grid->setCurrentIndex(grid->model()->index(2, 0));
        auto *panel = window.findChild<QTreeWidget *>(QStringLiteral("列表框_记录显示"));
        panel->setCurrentItem(panel->topLevelItem(1));
    });
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("树型框_表显示"));
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    window.show();
    return app.exec();
}
