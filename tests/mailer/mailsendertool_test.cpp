/*
 * Checks the mail sender tool in the sidebar. Whether it is opened from the sidebar or from the
 * tray, the sidebar hides and at most one mail sender window exists, even when it is opened a
 * second time. Its own close button destroys the window, brings the sidebar back only when the
 * window came from the sidebar, and leaves no tray mark behind.
 */
#include "../app/shellfixture.h"

#include "mailer/mailsendertool.h"
#include "mailer/mailsenderwindow.h"
#include "support/scripteddialogs.h"

#include <QAbstractButton>

using namespace orvo;

namespace {

// The sidebar with the mail sender installed.
class MailSenderToolTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The script itself is not used here; the guard is kept as a member so scripted dialogs
        // last the whole test.
        auto [script, guard] = test::ScriptedDialogs::install();
        dialogsGuard = std::move(guard);
        start();
        mailer::installMailSenderTool(*sidebar);
    }

    QWidget *mailSender() const { return sidebar->router().window(Tool::MailSender); }

    std::unique_ptr<test::ScriptedDialogs::Guard> dialogsGuard;
};

TEST_F(MailSenderToolTest, ClosingFollowsTheWayTheWindowWasOpened)
{
    // Both modes run in the same fixture, so the tray pass also shows that closing after the
    // sidebar pass left the router clean.
    for (bool fromTray : {false, true}) {
        SCOPED_TRACE(fromTray ? "tray" : "sidebar");
        sidebar->showNormal();
        settle();
        ToolRouter &router = sidebar->router();
        if (fromTray)
            router.openFromTray(Tool::MailSender);
        else
            router.openFromSidebar(Tool::MailSender);
        ASSERT_NE(qobject_cast<mailer::MailSenderWindow *>(mailSender()), nullptr);
        EXPECT_FALSE(sidebar->isVisible());
        // A second open while the window exists must reuse it; the count below checks that.
        router.openFromSidebar(Tool::MailSender);
        const QWidgetList windows = QApplication::topLevelWidgets();
        EXPECT_EQ(
            std::count_if(windows.begin(), windows.end(),
                          [](QWidget *w) { return qobject_cast<mailer::MailSenderWindow *>(w) != nullptr; }),
            1)
            << "one mail sender at a time";

        mailSender()->findChild<QAbstractButton *>(QStringLiteral("图形按钮_关闭窗口"))->click();
        // settle lets queued events run before the window is expected to be gone.
        settle();
        EXPECT_EQ(mailSender(), nullptr);
        EXPECT_EQ(sidebar->isVisible(), !fromTray);
        EXPECT_FALSE(sidebar->router().openedFromTray(Tool::MailSender));
    }
}

} // namespace
