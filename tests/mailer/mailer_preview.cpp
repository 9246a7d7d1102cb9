// Shows the mail sender window over a sample recipient list in a scratch run
// directory, for looking at it and taking screenshots:
//   mailer_preview [panel | wait]
#include "core/rundir.h"
#include "mailer/mailsenderwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace orvo;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The scratch directory is removed when main returns, so the sample list exists only while the
    // window runs.
    QTemporaryDir dir;
    // The run directory is set before the list is written and before the window is created, so the
    // window finds the sample list there.
    setRunDirectory(dir.path());
    QFile list(dir.filePath(QStringLiteral("Email_List.xml")));
    if (list.open(QIODevice::WriteOnly))
        list.write("1\xA8\xA4zhangsan@example.com\xA1\xD1"
                   "0\xA8\xA4lisi@example.com\xA1\xD1"
                   "1\xA8\xA4wangwu@example.com");
    list.close();
    mailer::MailSenderWindow window;
    // With no argument, or with any other word, the window is shown as it is.
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    window.findChild<QLineEdit *>(QStringLiteral("编辑框_邮件主题"))->setText(QStringLiteral("周末聚会通知"));
    window.findChild<QPlainTextEdit *>(QStringLiteral("编辑框_邮件正文"))
        ->setPlainText(QStringLiteral("各位好:\n\n本周六晚上七点在老地方聚会,请准时参加。\n\n张三"));
    window.findChild<QListWidget *>(QStringLiteral("列表框_附件显示"))
        ->addItem(QStringLiteral("/home/zhangsan/文档/地图.png"));
    window.show();
    // The move comes after show, so it places the shown top-level window.
    window.move(40, 40);
    // "panel" opens the contact panel through its button. "wait" shows the sending wait picture
    // and raises it over its siblings.
    if (mode == QLatin1String("panel"))
        window.findChild<QAbstractButton *>(QStringLiteral("按钮_选择收件人"))->click();
    if (mode == QLatin1String("wait")) {
        auto *wait = window.findChild<QFrame *>(QStringLiteral("图片框_发送等待"));
        wait->show();
        wait->raise();
    }
    return app.exec();
}
