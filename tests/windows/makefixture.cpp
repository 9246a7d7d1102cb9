// orvo_rundir_fixture OUT_DIR: writes the run directory rundir-fixture/ holds,
// each file through the calls its tool makes when a user fills it in, so the
// fixture is what Orvo itself writes. Run once when a writer's format changes
// on purpose, then commit the new files:
//   orvo_rundir_fixture /tmp/fixture && cp -r /tmp/fixture/. tests/windows/rundir-fixture/

#include "calendar/reminderpages.h"
#include "core/rundir.h"
#include "core/settings.h"
#include "diary/diarysession.h"
#include "diary/documenteditor.h"
#include "launcher/catalog.h"
#include "mailer/recipientlist.h"
#include "netdisk/accountstore.h"
#include "netdisk/keyring.h"
#include "netdisk/passwordmemory.h"
#include "search/searchhistory.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace orvo;

// Every step must have written its file; the first that did not ends the run.
void check(const Status &status, const char *what)
{
    if (status)
        return;
    std::fprintf(stderr, "orvo_rundir_fixture: %s: %s\n", what, qPrintable(status.error()));
    std::exit(1);
}

// The mini window's place as it is first shown.
void writeMiniWindowSettings()
{
    WriteSetting(int(SettingsKind::MiniWindow), QStringLiteral("显示窗口"), QStringLiteral("1"));
    WriteSetting(int(SettingsKind::MiniWindow), QStringLiteral("横向位置"), QStringLiteral("1180"));
    WriteSetting(int(SettingsKind::MiniWindow), QStringLiteral("纵向位置"), QStringLiteral("64"));
}

// A log-in that keeps its password (in the key ring, never in the file), then
// a city looked up in the weather window.
void writeLogInAndWeatherSettings()
{
    netdisk::PasswordMemory memory(
        []() -> Result<netdisk::KeyringBackend *> { return failure(QStringLiteral("no key ring")); });
    memory.setRemember(true, QStringLiteral("zhangsan@example.cn"));
    WriteSetting(int(SettingsKind::Weather), QStringLiteral("搜索城市"), QStringLiteral("杭州"));
}

void writeCatalogues()
{
    using namespace orvo::launcher;
    const QString quick = QuickLaunchCatalogFile();
    check(AddCategory(QStringLiteral("办公软件"), quick), "quick launch");
    check(AddItem(QStringLiteral("办公软件"), QStringLiteral("文本编辑器"),
                  QStringLiteral("ICON\\3f2a91c0.tmp.ico"), QStringLiteral("/usr/bin/gedit"), quick),
          "quick launch");
    check(AddItem(QStringLiteral("办公软件"), QStringLiteral("计算器"),
                  QStringLiteral("ICON\\5b07d1e4.tmp.ico"), QStringLiteral("/usr/bin/gnome-calculator"),
                  quick),
          "quick launch");
    check(AddCategory(QStringLiteral("网络工具"), quick), "quick launch");
    check(AddItem(QStringLiteral("网络工具"), QStringLiteral("火狐浏览器"),
                  QStringLiteral("ICON\\a90c4e12.tmp.ico"), QStringLiteral("/usr/bin/firefox"), quick),
          "quick launch");

    const QString common = CommonToolsCatalogFile();
    check(AddCategoryIfMissing(CommonToolsCategory, common), "common tools");
    check(AddItem(CommonToolsCategory, QStringLiteral("截图工具"), QStringLiteral("ICON\\c41d7702.tmp.ico"),
                  QStringLiteral("D:\\软件\\截图\\截图工具.exe"), common),
          "common tools");
    check(AddItem(CommonToolsCategory, QStringLiteral("记事本"), QStringLiteral("ICON\\e8b35a90.tmp.ico"),
                  QStringLiteral("C:\\Windows\\notepad.exe"), common),
          "common tools");
}

// Two alarms and two memos; the first memo is then moved to another time, so
// its text comes after the other's in the texts file while the list keeps
// its place.
void writeReminders()
{
    using namespace orvo::calendar;
    const auto edited = [](const ListEdit &edit) {
        if (edit.refusal)
            check(failure(edit.refusal->text), "reminders");
        return edit.items;
    };
    const QStringList alarms = edited(AddAlarm({}, QStringLiteral("7"), QStringLiteral("30")));
    edited(AddAlarm(alarms, QStringLiteral("22"), QStringLiteral("05")));

    QStringList memos = edited(AddMemo({}, QDate(2026, 12, 24), QStringLiteral("19"), QStringLiteral("0"),
                                       QStringLiteral("平安夜聚餐\n带上礼物")));
    memos = edited(AddMemo(memos, QDate(2027, 1, 1), QStringLiteral("9"), QStringLiteral("30"),
                           QStringLiteral("元旦：给爷爷奶奶打电话")));
    edited(ModifyMemo(memos, 0, QDate(2026, 12, 24), QStringLiteral("18"), QStringLiteral("30"),
                      QStringLiteral("平安夜聚餐\n带上礼物和贺卡")));
}

// A new entry typed into the diary's editor, its font set as the diary
// window sets it, one line in bold, and saved with its weather.
void writeDiary()
{
    using namespace orvo::diary;
    QTextDocument document;
    QFont entryFont(QStringLiteral("宋体"));
    entryFont.setPointSize(9);
    document.setDefaultFont(entryFont);
    TextDocumentEditor editor(document);
    DiarySession session(DiaryStore::inRunDirectory(), editor);
    const DiarySession::NewEntry entry = session.writeNewEntry(QDate(2026, 12, 14), {});
    if (!entry.created)
        check(failure(QStringLiteral("the new entry was not written")), "diary");

    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("今天和朋友去西湖散步，湖边的柳树都黄了。"));
    cursor.insertBlock();
    applyFormatCommand(cursor, FormatCommand::Bold);
    cursor.insertText(QStringLiteral("晚上吃了片儿川。"));
    session.chooseWeather(WeatherMark::Overcast);
    check(session.save(), "diary");
}

// Two mailboxes added in the account window: the address fills in the rest.
void writeAccounts()
{
    using namespace orvo::netdisk;
    const QString path = AccountStore::defaultPath();
    check(AccountStore::createIfMissing(path), "accounts");
    AccountStore store;
    check(store.open(path), "accounts");
    struct Typed {
        QString address, smtpPort, pop3Port;
    };
    for (const Typed &typed :
         {Typed{QStringLiteral("zhangsan@example.cn"), {}, {}},
          Typed{QStringLiteral("lisi@example.com"), QStringLiteral("465"), QStringLiteral("995")}}) {
        const AutofillResult filled = autofillFromAddress(typed.address, typed.smtpPort, typed.pop3Port);
        check(store.add({typed.address, filled.login, filled.smtpServer, filled.smtpPort, filled.pop3Server,
                         filled.pop3Port}),
              "accounts");
    }
    // The first mailbox's server takes no TLS; its owner allowed plain text.
    PasswordMemory::setPlainTextAllowed(QStringLiteral("zhangsan@example.cn"), true);
}

void writeRecipients()
{
    using namespace orvo::mailer;
    check(SaveRecipientList({{QStringLiteral("wangwu@example.cn"), true},
                             {QStringLiteral("chen@公司.cn"), false},
                             {QStringLiteral("zhaoliu@example.com"), true}},
                            CheckMarks::Keep),
          "recipients");
}

void writeSearchHistory()
{
    const search::SearchHistory history;
    for (const QString &keyword :
         {QStringLiteral("杭州天气"), QStringLiteral("C++ & Qt 教程"), QStringLiteral("西湖 地图")})
        check(history.add(keyword), "search history");
}

} // namespace

int main(int argc, char **argv)
{
    // The diary's document lays out text; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: orvo_rundir_fixture OUT_DIR (missing or empty)\n");
        return 2;
    }
    const QString out = QFileInfo(args[1]).absoluteFilePath();
    if (!QDir(out).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) || !QDir().mkpath(out) ||
        !setRunDirectory(out)) {
        std::fprintf(stderr, "orvo_rundir_fixture: %s is not an empty folder\n", qPrintable(out));
        return 2;
    }
    writeMiniWindowSettings();
    writeCatalogues();
    writeReminders();
    writeDiary();
    writeAccounts();
    writeLogInAndWeatherSettings();
    writeRecipients();
    writeSearchHistory();
    return 0;
}
