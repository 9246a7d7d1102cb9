// The mail sender window while a batch goes out: how long the window thread
// is ever kept from its events. A 5 ms timer on the window thread records the
// longest gap between its ticks while the batch runs.
//   mailer_window_stall PORT COUNT ATTACHMENT   (an SMTP sink on 127.0.0.1)
// Prints "mails=<sent> ms=<wall time> max_gap_ms=<longest gap> ticks=<n>
// idle_max_gap_ms=<longest gap of the idle window before>".
#include "mail/mailaccount.h"
#include "mailer/mailsenderwindow.h"
#include "net/qt/qtnetwork.h"
#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

using namespace orvo;

namespace {

// Hands out the attachment and answers No to the summary.
class BenchDialogs : public ui::DialogProvider {
public:
    explicit BenchDialogs(QString path) : m_path(std::move(path)) {}
    void warn(QWidget *, const QString &text, const QString &) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    void inform(QWidget *, const QString &, const QString &) override {}
    ui::Answer ask(QWidget *, const QString &, const QString &, bool) override { return ui::Answer::No; }
    std::optional<QString> inputText(QWidget *, const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return m_path; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString folder(QWidget *, const QString &, const QString &) override { return {}; }

private:
    QString m_path;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    orvo::net::installNetworkBackend(&orvo::net::qtNetworkBackend());
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: %s PORT COUNT ATTACHMENT\n", argv[0]);
        return 2;
    }
    ui::Dialogs::install(std::make_unique<BenchDialogs>(args[3]));
    mail::MailAccount account;
    account.address = QStringLiteral("bench@orvo.test");
    account.smtpServer = QStringLiteral("127.0.0.1");
    account.smtpPort = args[1].toInt();
    mail::setCurrentMailAccount(account);

    mailer::MailSenderWindow window;
    window.show();
    window.findChild<QAbstractButton *>(QStringLiteral("按钮_添加附件"))->click();
    window.findChild<QLineEdit *>(QStringLiteral("编辑框_邮件主题"))->setText(QStringLiteral("批量测试"));
    QStringList recipients;
    for (int i = 0; i < args[2].toInt(); ++i)
        recipients << QStringLiteral("r%1@orvo.test").arg(i);
    window.findChild<QLineEdit *>(QStringLiteral("编辑框_收件人"))
        ->setText(recipients.join(QLatin1Char(';')));

    QElapsedTimer wall;
    QElapsedTimer sinceTick;
    qint64 maxGap = 0;
    int ticks = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        maxGap = std::max(maxGap, sinceTick.restart());
        ++ticks;
    });
    int sent = 0;
    QObject::connect(&window, &mailer::MailSenderWindow::batchFinished,
                     [&](const mailer::BatchSummary &summary) {
                         sent = summary.successes;
                         app.quit();
                     });
    // First the idle floor: the same timer for 3 s with nothing sent, so the
    // machine's own scheduling delays show apart from the batch's.
    qint64 idleGap = 0;
    QTimer::singleShot(200, [&] {
        sinceTick.start();
        tick.start();
    });
    QTimer::singleShot(3200, [&] {
        idleGap = maxGap;
        maxGap = 0;
        ticks = 0;
        wall.start();
        sinceTick.restart();
        window.findChild<QAbstractButton *>(QStringLiteral("图形按钮_发送邮件"))->click();
    });
    app.exec();
    std::printf("mails=%d ms=%lld max_gap_ms=%lld ticks=%d idle_max_gap_ms=%lld\n", sent,
                static_cast<long long>(wall.elapsed()), static_cast<long long>(maxGap), ticks,
                static_cast<long long>(idleGap));
    return 0;
}
