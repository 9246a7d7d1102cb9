// Not a test: shows the account window with an IMAP account and its disk
// options chosen, in a scratch run directory (screenshots, looks).
#include "core/rundir.h"
#include "netdisk/accountstore.h"
#include "netdisk/diskoptions.h"
#include "netdisk/mailaccountwindow.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace orvo::netdisk;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir run;
    orvo::setRunDirectory(run.path());
    std::ignore = AccountStore::createIfMissing(AccountStore::defaultPath());
    {
        AccountStore store;
        std::ignore = store.open(AccountStore::defaultPath());
        std::ignore =
            store.add({"me@example.org", "me", "smtp.example.org", "465", "imap.example.org", "993"});
        std::ignore =
            store.add({"old@example.net", "old", "smtp.example.net", "25", "pop3.example.net", "995"});
    }
    DiskOptions::store(QStringLiteral("me@example.org"), {true, QStringLiteral("网盘"), true, 20});
    MailAccountWindow window;
    window.findChild<QTreeWidget *>(QStringLiteral("树型框_邮箱选择"))->topLevelItem(0)->setSelected(true);
    window.show();
    return app.exec();
}
