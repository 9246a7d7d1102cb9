/*
 * Tests the mail sender window without any network. The contact panel comes from the GBK list file
 * in the scratch run directory, and the check-mark buttons, apply, add, modify and delete are
 * followed both in the panel rows and in the file bytes. The body is loaded and saved through GBK
 * files, attachments are kept in order, save failures show warnings, and a send is refused before
 * it starts. Dialogs are scripted: file dialogs take dialogs->paths in order and questions take
 * dialogs->answers.
 */
#include "windowfixture.h"

#include "core/gbk.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace orvo;
using namespace orvo::test;

namespace {

// The same separator bytes as in the recipient list tests: SEP goes between entries, FLAG between
// the check flag and the address.
#define SEP "\xA1\xD1"
#define FLAG "\xA8\xA4"

class MailSenderWindowTest : public MailSenderFixture {};

} // namespace

TEST_F(MailSenderWindowTest, CreationShowsTheCheckedEntriesAndHidesThePanel)
{
    writeList("1" FLAG "a@x.cn" SEP "0" FLAG "b@y.cn" SEP "1" FLAG "c@z.cn");
    open();
    // Creating the window loads the list, fills the box with the checked addresses and saves the
    // list unchanged, as the byte check below shows.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("dede"));
    EXPECT_EQ(contactRows(), (QStringList{"[x] a@x.cn", "[ ] b@y.cn", "[x] c@z.cn"}));
    EXPECT_EQ(recipientBox(), QStringLiteral("a@x.cn;c@z.cn"));
    EXPECT_FALSE(control<QFrame>("外形框_联系人管理")->isVisibleTo(window.get()));
    EXPECT_FALSE(control<QFrame>("图片框_发送等待")->isVisibleTo(window.get()));
    EXPECT_EQ(listFile(), QByteArray("1" FLAG "a@x.cn" SEP "0" FLAG "b@y.cn" SEP "1" FLAG "c@z.cn"));

    click("按钮_选择收件人");
    EXPECT_TRUE(control<QFrame>("外形框_联系人管理")->isVisibleTo(window.get()));
    click("按钮_取消");
    EXPECT_FALSE(control<QFrame>("外形框_联系人管理")->isVisibleTo(window.get()));
}

TEST_F(MailSenderWindowTest, CheckMarksReachTheFileOnlyThroughApplyAndLastUntilTheNextEdit)
{
    // With every entry unchecked, the recipient box stays empty.
    writeList("0" FLAG "a@x.cn" SEP "0" FLAG "b@y.cn" SEP "0" FLAG "c@z.cn");
    open();
    EXPECT_EQ(recipientBox(), QString()) << "nothing checked leaves the box as it is";
    click("按钮_选择收件人");

    // Check buttons change marks only; nothing is saved.
    const QByteArray before = listFile();
    const struct {
        const char *button;
        QStringList rows;
    } steps[] = {
        {"按钮_收件人_全部选择", {"[x] a@x.cn", "[x] b@y.cn", "[x] c@z.cn"}},
        {"按钮_收件人_全部取消", {"[ ] a@x.cn", "[ ] b@y.cn", "[ ] c@z.cn"}},
        {"按钮_收件人_反向选择", {"[x] a@x.cn", "[x] b@y.cn", "[x] c@z.cn"}},
    };
    for (const auto &step : steps) {
        click(step.button);
        EXPECT_EQ(contactRows(), step.rows) << step.button;
    }
    // The three check buttons only change rows; the file bytes stay as they were before.
    EXPECT_EQ(listFile(), before);

    // Invert left all three checked; unchecking b leaves a and c for apply to put in the box.
    check(1, false);
    click("按钮_加入收件人");
    EXPECT_EQ(recipientBox(), QStringLiteral("a@x.cn;c@z.cn"));
    EXPECT_FALSE(control<QFrame>("外形框_联系人管理")->isVisibleTo(window.get()));

    // A new window rereads the file, so the marks saved by apply show again.
    open();
    EXPECT_EQ(contactRows(), (QStringList{"[x] a@x.cn", "[ ] b@y.cn", "[x] c@z.cn"}));

    click("按钮_选择收件人");
    control<QLineEdit>("编辑框_收件人_编辑区域")->setText(QStringLiteral("张三@w.cn"));
    click("按钮_收件人_添加");
    EXPECT_EQ(control<QLineEdit>("编辑框_收件人_编辑区域")->text(), QString());
    // Adding saves every mark as 0, even the a and c marks set by apply, and the name is stored in
    // GBK.
    EXPECT_EQ(listFile(), QByteArray("0" FLAG "a@x.cn" SEP "0" FLAG "b@y.cn" SEP "0" FLAG "c@z.cn" SEP
                                     "0" FLAG "\xD5\xC5\xC8\xFD@w.cn"));
    open();
    EXPECT_EQ(contactRows(), (QStringList{"[ ] a@x.cn", "[ ] b@y.cn", "[ ] c@z.cn", "[ ] 张三@w.cn"}));
}

TEST_F(MailSenderWindowTest, AddModifyAndDeleteInThePanel)
{
    writeList("0" FLAG "a@x.cn" SEP "0" FLAG "b@y.cn" SEP "0" FLAG "c@z.cn" SEP "0" FLAG "d@w.cn");
    open();
    click("按钮_选择收件人");
    QLineEdit *edit = control<QLineEdit>("编辑框_收件人_编辑区域");

    // An address without @ is refused by both add and modify, each with its own warning, and the
    // list keeps its 4 rows.
    edit->setText(QStringLiteral("no-at-sign"));
    click("按钮_收件人_添加");
    click("按钮_收件人_修改");
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[0].text, QStringLiteral("请输入正确的邮箱!"));
    EXPECT_EQ(dialogs->shown[0].title, QStringLiteral("添加失败"));
    EXPECT_EQ(dialogs->shown[1].title, QStringLiteral("修改失败"));
    EXPECT_EQ(contacts()->count(), 4);

    // Selecting a row copies its address into the edit field, which modify then writes back to
    // that row.
    contacts()->setCurrentRow(1);
    EXPECT_EQ(edit->text(), QStringLiteral("b@y.cn")) << "selecting copies the address";
    edit->setText(QStringLiteral("bb@y.cn"));
    click("按钮_收件人_修改");
    EXPECT_EQ(contacts()->item(1)->text(), QStringLiteral("bb@y.cn"));

    check(0, true);
    check(2, true);
    // Only one answer is queued: the first delete gets No. The second delete finds the queue empty
    // and goes ahead.
    dialogs->answers = {ui::Answer::No};
    click("按钮_收件人_删除选择项");
    EXPECT_EQ(contacts()->count(), 4) << "No keeps them";
    click("按钮_收件人_删除选择项");
    EXPECT_EQ(dialogs->shown.back().title, QStringLiteral("真的删除吗?"));
    // Rows 0 and 2 are gone; the remaining rows and the file show no marks.
    EXPECT_EQ(contactRows(), (QStringList{"[ ] bb@y.cn", "[ ] d@w.cn"}));
    EXPECT_EQ(listFile(), QByteArray("0" FLAG "bb@y.cn" SEP "0" FLAG "d@w.cn"));

    // Deleting all leaves a list file of zero bytes, not a missing file.
    click("按钮_收件人_删除全部");
    EXPECT_EQ(dialogs->shown.back().text, QStringLiteral("您真的要删除所有收件人信息吗?"));
    EXPECT_EQ(contacts()->count(), 0);
    EXPECT_EQ(listFile(), QByteArray());
}

TEST_F(MailSenderWindowTest, BodyLoadSaveAndAttachments)
{
    open();
    const QString source = run.file(QStringLiteral("正文.txt"));
    // GBK bytes with a CRLF: loading decodes them and turns CRLF into a plain newline.
    writeBytes(source, "\xC4\xE3\xBA\xC3\r\nline 2");
    // The four paths are used in click order: load, save, then two attachment adds.
    dialogs->paths = {source, run.file(QStringLiteral("out")), run.file(QStringLiteral("a.bin")),
                      run.file(QStringLiteral("b.bin"))};
    click("按钮_载入文件内容");
    auto *body = control<QPlainTextEdit>("编辑框_邮件正文");
    EXPECT_EQ(body->toPlainText(), QStringLiteral("你好\nline 2"));
    body->setPlainText(QStringLiteral("再见"));
    click("按钮_保存正文内容");
    // The name "out" gets ".txt" added, and the body is written back in GBK.
    EXPECT_EQ(readBytes(run.file(QStringLiteral("out.txt"))), QByteArray("\xD4\xD9\xBC\xFB"));
    EXPECT_EQ(dialogs->shown[0].title, QStringLiteral("请选择要载入到邮件正文的文件"));
    EXPECT_EQ(dialogs->shown[1].title, QStringLiteral("请输入保存邮件正文的文件名"));

    click("按钮_清除正文内容");
    EXPECT_EQ(body->toPlainText(), QString());

    click("按钮_添加附件");
    click("按钮_添加附件");
    EXPECT_EQ(dialogs->shown[2].title, QStringLiteral("请选择要添加到邮件的附件"));
    EXPECT_EQ(control<QListWidget>("列表框_附件显示")->count(), 2);
    // Attachments keep the order in which they were added.
    EXPECT_EQ(window->attachments(), (QStringList{run.file("a.bin"), run.file("b.bin")}));
    click("按钮_清除附件");
    EXPECT_EQ(control<QListWidget>("列表框_附件显示")->count(), 0);
    EXPECT_TRUE(window->attachments().isEmpty());
}

TEST_F(MailSenderWindowTest, AFailedSaveIsReported)
{
    // A folder where the list file belongs: every save of the list fails.
    ASSERT_TRUE(QDir().mkpath(run.file(QStringLiteral("Email_List.xml"))));
    const struct {
        const char *name;
        std::function<void()> act;
        const char *text;
    } cases[] = {
        {"list saved at creation", [&] { open(); }, "保存收件人列表失败"},
        {"list saved after an add",
         [&] {
             click("按钮_选择收件人");
             control<QLineEdit>("编辑框_收件人_编辑区域")->setText(QStringLiteral("a@x.cn"));
             click("按钮_收件人_添加");
         },
         "保存收件人列表失败"},
        {"body saved into a missing folder",
         [&] {
             dialogs->paths = {run.file(QStringLiteral("missing/out.txt"))};
             click("按钮_保存正文内容");
         },
         "保存邮件正文失败"},
    };
    // The cases run in order on one fixture: the window opened by the first case is the one the
    // later cases act on.
    for (const auto &c : cases) {
        // Clearing shown means the search below finds only this case's warning.
        dialogs->shown.clear();
        c.act();
        const auto warned =
            std::find_if(dialogs->shown.begin(), dialogs->shown.end(),
                         [](const ScriptedDialogs::Shown &shown) { return shown.kind == "warn"; });
        ASSERT_NE(warned, dialogs->shown.end()) << c.name;
        // Only the start of the text is fixed; more may follow it.
        EXPECT_TRUE(warned->text.startsWith(QString::fromUtf8(c.text)))
            << c.name << ": " << warned->text.toStdString();
        EXPECT_EQ(warned->title, QStringLiteral("保存失败")) << c.name;
    }
}

TEST_F(MailSenderWindowTest, SendRefusesAnEmptySubjectOrRecipientsWithoutAt)
{
    open();
    QSignalSpy finished(window.get(), &mailer::MailSenderWindow::batchFinished);
    const struct {
        const char *subject;
        const char *recipients;
        const char *title;
    } cases[] = {{"  ", "a@x.cn", "邮件主题为空"}, {"s", "a.x.cn;b", "收件人填写不正确"}};
    for (const auto &c : cases) {
        control<QLineEdit>("编辑框_邮件主题")->setText(QString::fromUtf8(c.subject));
        control<QLineEdit>("编辑框_收件人")->setText(QString::fromUtf8(c.recipients));
        click("图形按钮_发送邮件");
        EXPECT_EQ(dialogs->shown.back().title, QString::fromUtf8(c.title));
        EXPECT_FALSE(window->isSending());
    }
    // Neither refusal started a batch.
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(MailSenderWindowTest, HintsGoToTheHintLine)
{
    open();
    window->show();
    auto *hint = control<QLabel>("标签_说明");
    // An Enter event sent directly triggers the hint without a real mouse.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(control("按钮_添加附件"), &enter);
    EXPECT_EQ(hint->text(), QStringLiteral(" ::: 添加邮件附件!"));
    // For the body, the event goes to the viewport, which is where the editor takes mouse events.
    QApplication::sendEvent(control<QPlainTextEdit>("编辑框_邮件正文")->viewport(), &enter);
    EXPECT_EQ(hint->text(), QStringLiteral(" ::: 邮件编写区域! 编写邮件正文的地方!"));
}
