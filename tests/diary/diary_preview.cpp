// Shows the diary window over sample entries in a scratch run directory, for
// looking at it and taking screenshots:
//   diary_preview [weather | backup | results | menu]
#include "core/clock.h"
#include "core/rundir.h"
#include "diary/diarywindow.h"
#include "sample_entries.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

using namespace orvo;
using namespace orvo::diary;

namespace {

void put(const DiaryStore &store, QDate date, const QByteArray &bytes)
{
    QDir().mkpath(store.monthDirectory(date));
    QFile file(store.entryPath(date));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void writeSamples(const DiaryStore &store, QDate today)
{
    const QString body = QStringLiteral(
        "早上下了一场小雨，空气很清新。骑车去公司的路上看见路边的栀子花开了，香气一路跟着我。\n"
        "中午和同事在楼下的小馆子吃了牛肉面，聊起周末去爬山的计划。下午把拖了一周的报告写完了，心里轻松了许多"
        "。\n"
        "晚上给妈妈打了电话，她说家里的橘子树今年结了很多果子。睡前读了几页书，明天继续加油！");
    put(store, today, test::sampleEntry(QStringLiteral("栀子花开"), body, '3'));
    put(store, today.addDays(-2),
        test::sampleEntry(QStringLiteral("周末爬山"), QStringLiteral("山顶的风很大。"), '5'));
    put(store, today.addDays(-5),
        test::sampleEntry(QStringLiteral("读书笔记"), QStringLiteral("读完了一本小说。"), '2'));
    put(store, today.addMonths(-1),
        test::sampleEntry(QStringLiteral("搬家"), QStringLiteral("新家离公司更近了。"), '1'));
    put(store, today.addMonths(-1).addDays(3),
        test::sampleEntry(QStringLiteral("下雪了"), QStringLiteral("第一场雪。"), '4'));
    put(store, today.addYears(-1),
        test::sampleEntry(QStringLiteral("去年今日"), QStringLiteral("一年前的今天。"), '1'));
}

QAbstractButton *button(QWidget &window, const char *name)
{
    return window.findChild<QAbstractButton *>(QString::fromUtf8(name));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir run;
    setRunDirectory(run.path());
    const QDate today(2026, 5, 28);
    Clock::set(QDateTime(today, QTime(21, 30)));
    writeSamples(DiaryStore::inRunDirectory(), today);

    DiaryWindow window;
    window.move(60, 60);
    window.show();
    const QString mode = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    QTimer::singleShot(300, &window, [&window, mode] {
        if (mode == QLatin1String("weather")) {
            button(window, "按钮_天气")->click();
        } else if (mode == QLatin1String("backup")) {
            button(window, "按钮_备份菜单")->click();
        } else if (mode == QLatin1String("results")) {
            window.findChild<QLineEdit *>(QStringLiteral("编辑框_搜索关键字"))->setText(QStringLiteral("雪"));
            button(window, "按钮_搜索日记")->click();
        } else if (mode == QLatin1String("menu")) {
            auto *editor = window.findChild<QTextEdit *>(QStringLiteral("日记编辑区"));
            Q_EMIT editor->customContextMenuRequested(QPoint(120, 90));
        }
    });
    return app.exec();
}
