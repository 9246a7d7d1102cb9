// The mail sender window sending through the project's SMTP test server.
#include "windowfixture.h"

#include "dropproxy.h"
#include "mail/mailaccount.h"
#include "mail/mailinfo.h"
#include "mail/smtpsender.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace orvo;
using namespace orvo::test;

namespace {

class MailSenderSendTest : public MailSenderFixture {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test here, before any send is tried without a server.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("ORVO_TEST_SMTP_PORT"))
            << "start scripts/test-services.sh and load its env (./test does)";
        // The relay hides STARTTLS: a loopback log-in needs no certificate.
        proxy = std::make_unique<DropProxy>(qEnvironmentVariableIntValue("ORVO_TEST_SMTP_PORT"), 1000, true);
        mail::MailAccount account;
        account.address = QStringLiteral("orvo7@") + qEnvironmentVariable("ORVO_TEST_MAIL_DOMAIN");
        account.login = QStringLiteral("orvo7");
        account.password = qEnvironmentVariable("ORVO_TEST_MAIL_PASSWORD");
        account.smtpServer = QStringLiteral("127.0.0.1");
        // The account points at the relay's port, not at the upstream server, so every send goes
        // through the relay.
        account.smtpPort = proxy->port();
        mail::setCurrentMailAccount(account);
        // The mailbox is emptied first, so mails() counts only this test's deliveries.
        for (const QString &file : mails())
            QFile::remove(file);
    }

    // The batch tests of the logic send to orvo8 and orvo9 at the same time:
    // this suite has a mailbox of its own.
    QStringList mails() const
    {
        // Each message delivered to the mailbox is one file in this folder.
        const QDir dir(qEnvironmentVariable("ORVO_TEST_MAIL_ROOT") + QStringLiteral("/orvo6/Maildir/new"));
        QStringList files;
        for (const QString &name : dir.entryList(QDir::Files))
            files << dir.filePath(name);
        return files;
    }

    QString recipient() const
    {
        return QStringLiteral("orvo6@") + qEnvironmentVariable("ORVO_TEST_MAIL_DOMAIN");
    }

    void compose(const QString &recipients)
    {
        control<QLineEdit>("编辑框_邮件主题")->setText(QStringLiteral("主题"));
        control<QLineEdit>("编辑框_收件人")->setText(recipients);
        control<QPlainTextEdit>("编辑框_邮件正文")->setPlainText(QStringLiteral("正文"));
    }

    // Sends and waits for the end; the window stays responsive meanwhile.
    mailer::BatchSummary sendAndWait()
    {
        // The spy is made before the click, so a batch that ends quickly is still recorded.
        QSignalSpy finished(window.get(), &mailer::MailSenderWindow::batchFinished);
        click("图形按钮_发送邮件");
        // isSending is already true right after the click, which shows the batch does not block
        // the event loop.
        EXPECT_TRUE(window->isSending());
        EXPECT_TRUE(control<QFrame>("图片框_发送等待")->isVisible());
        EXPECT_TRUE(finished.wait(20000));
        EXPECT_FALSE(control<QFrame>("图片框_发送等待")->isVisible());
        // After a timeout, a default summary is returned, so the checks that follow fail instead
        // of reading an empty spy.
        return finished.isEmpty() ? mailer::BatchSummary{} : finished[0][0].value<mailer::BatchSummary>();
    }

    std::unique_ptr<DropProxy> proxy;
};

} // namespace

TEST_F(MailSenderSendTest, SummaryNoKeepsTheFieldsAndYesClosesTheWindow)
{
    open();
    window->show();
    const QString own = run.file(QStringLiteral("own.txt"));
    writeBytes(own, "mine");
    // Another tool's attachment in the process-wide sender is not the window's.
    const QString foreign = run.file(QStringLiteral("foreign.txt"));
    writeBytes(foreign, "not mine");
    // This attachment is added to the shared sender before the send; the delivered mail must not
    // carry it.
    ASSERT_TRUE(mail::SmtpSender::shared().addAttachmentFile(foreign).ok());
    dialogs->paths = {own};
    click("按钮_添加附件");
    // Three pieces: the real mailbox, an empty piece between the two semicolons, and an address
    // with two @ signs. The expected total of 3 counts the empty piece as well.
    compose(recipient() + QStringLiteral(";;x@y@z.cn"));

    // No to the closing question must keep the window and its fields.
    dialogs->answers = {ui::Answer::No};
    const mailer::BatchSummary summary = sendAndWait();
    EXPECT_EQ(summary.total, 3);
    EXPECT_EQ(summary.successes, 1);
    const ScriptedDialogs::Shown &question = dialogs->shown.back();
    EXPECT_EQ(question.title, QStringLiteral("是否关闭doro?"));
    EXPECT_TRUE(question.text.contains(QStringLiteral("总发送邮件:3封\r\n    发送成功的邮件:1封")));
    // The details name the bad address, followed by the server's 553 reply.
    EXPECT_TRUE(question.details.contains(QStringLiteral("x@y@z.cn: ")) &&
                question.details.contains(QStringLiteral("553")))
        << question.details.toStdString();
    EXPECT_EQ(control<QLabel>("标签_说明")->text(),
              QStringLiteral(" ::: [邮件发送信息]  总发送邮件:3封   已发送邮件:3封   成功发送:1封"));
    EXPECT_EQ(control<QLineEdit>("编辑框_邮件主题")->text(), QStringLiteral("主题"));
    EXPECT_EQ(control<QPlainTextEdit>("编辑框_邮件正文")->toPlainText(), QStringLiteral("正文"));
    EXPECT_EQ(control<QListWidget>("列表框_附件显示")->count(), 1);
    // The 300 ms wait is longer than the 200 ms close timer, so a window closed by No would
    // already be hidden.
    QTest::qWait(300);
    EXPECT_TRUE(window->isVisible());

    const QStringList files = mails();
    ASSERT_EQ(files.size(), 1);
    Result<mail::MailInfo> info = mail::parseMail(readBytes(files[0]));
    ASSERT_TRUE(info.ok()) << info.error().toStdString();
    ASSERT_EQ(info->attachmentCount(), 1) << "only the window's own attachment";
    EXPECT_EQ(info->attachments[0].fileName(), QStringLiteral("own.txt"));
    // The shared sender is process-wide, so the foreign attachment is removed before other tests
    // run.
    mail::SmtpSender::shared().clearAttachments();

    dialogs->answers = {ui::Answer::Yes};
    sendAndWait();
    EXPECT_TRUE(window->isVisible()) << "closed by the 200 ms timer, not at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 2000));
}

TEST_F(MailSenderSendTest, NoConnectionShowsTheFailureAndHidesTheWaitPicture)
{
    mail::MailAccount account = mail::currentMailAccount();
    // A wrong password makes the log-in fail before any mail is sent.
    account.password = QStringLiteral("wrong");
    mail::setCurrentMailAccount(account);
    open();
    window->show();
    compose(recipient());
    const mailer::BatchSummary summary = sendAndWait();
    EXPECT_FALSE(summary.logIn.ok());
    EXPECT_EQ(dialogs->shown.back().title, QStringLiteral("连接失败!"));
    EXPECT_EQ(dialogs->shown.back().text,
              QStringLiteral("连接邮件发送服务器失败!请检测您的登陆配置信息!登录账号或密码错误？"));
    EXPECT_TRUE(mails().isEmpty());
}

TEST_F(MailSenderSendTest, ClosingTheWindowDuringABatchEndsItAfterTheMailInHand)
{
    open();
    window->show();
    QStringList many;
    // 200 copies of one recipient make a batch long enough to close the window in the middle of
    // it.
    for (int i = 0; i < 200; ++i)
        many << recipient();
    compose(many.join(QLatin1Char(';')));
    click("图形按钮_发送邮件");
    // Waiting for the first delivery makes sure the batch is running when the window goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mails().isEmpty(); }, 10000));
    // Destroying the window is the same as closing it during the batch.
    window.reset();
    // The batch's thread ends by itself; no more mails arrive after it.
    QTest::qWait(1500);
    // Two counts 500 ms apart must match, which shows the thread has stopped. Fewer than 200 shows
    // it stopped early and did not finish the batch.
    const qsizetype delivered = mails().size();
    QTest::qWait(500);
    EXPECT_EQ(mails().size(), delivered);
    EXPECT_LT(delivered, 200);
}
