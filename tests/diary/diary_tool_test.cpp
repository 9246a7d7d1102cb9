/*
 * Checks how the diary tool opens and closes inside the sidebar shell. When it is opened from the
 * sidebar's own button, the sidebar hides and comes back when the window goes. When it is opened
 * from the tray menu, the sidebar stays hidden. SetUp freezes the clock and installs the scripted
 * dialogs before the shell starts and the tool is installed, so both are in place for anything
 * those steps read. TearDown deletes any diary window still open and then resets the clock before
 * the base teardown.
 */
#include "../app/shellfixture.h"

#include "core/clock.h"
#include "diary/diarytool.h"
#include "diary/diarywindow.h"
#include "support/scripteddialogs.h"

#include <QAbstractButton>
#include <QTextEdit>

using namespace orvo;
using namespace orvo::diary;

namespace {

// The sidebar with the diary installed, its clock frozen.
class DiaryToolTest : public orvo::test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Clock::set(QDateTime(QDate(2026, 5, 28), QTime(20, 0)));
        // The guard is kept as a member so the scripted dialogs stay installed for the whole test
        // and go away with the fixture.
        auto [script, guard] = orvo::test::ScriptedDialogs::install();
        dialogs = script;
        dialogsGuard = std::move(guard);
        start();
        installDiaryTool(*sidebar);
    }
    void TearDown() override
    {
        // Deleting every top-level DiaryWindow here keeps a window left open by one test from
        // showing up in the next test's diaryCount().
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<DiaryWindow *>(w))
                delete w;
        Clock::reset();
        ShellTest::TearDown();
    }

    // Returns null once the router no longer holds a diary window, which the close checks below
    // rely on.
    DiaryWindow *diary() const { return qobject_cast<DiaryWindow *>(sidebar->router().window(Tool::Diary)); }
    // Counts top-level widgets directly rather than asking the router, so a window the router
    // dropped but did not destroy is still counted.
    static int diaryCount()
    {
        int count = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            count += qobject_cast<DiaryWindow *>(w) != nullptr;
        return count;
    }
    void clickInDiary(const char *name) const
    {
        auto *button = diary()->findChild<QAbstractButton *>(QString::fromUtf8(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    orvo::test::ScriptedDialogs *dialogs = nullptr;
    std::unique_ptr<orvo::test::ScriptedDialogs::Guard> dialogsGuard;
};

TEST_F(DiaryToolTest, OpenedFromTheSidebarAndClosedTheSidebarComesBack)
{
    child<QAbstractButton>("图形按钮_亲密日记薄")->click();
    ASSERT_NE(diary(), nullptr);
    EXPECT_TRUE(diary()->isVisible());
    EXPECT_FALSE(sidebar->isVisible()) << "the sidebar opening hides the sidebar";
    EXPECT_TRUE(DiaryStore::inRunDirectory().hasEntry(QDate(2026, 5, 28)));

    clickInDiary("图形按钮_关闭窗口");
    // settle() lets the queued close and deletion run before the router and the widget list are
    // checked.
    settle();
    EXPECT_EQ(diary(), nullptr);
    EXPECT_EQ(diaryCount(), 0) << "the window is destroyed";
    EXPECT_TRUE(sidebar->isVisible()) << "a window opened from the sidebar brings it back";
    EXPECT_TRUE(dialogs->shown.empty()) << "nothing changed, nothing asked";
}

TEST_F(DiaryToolTest, OpenedFromTheTrayMenuTheSidebarStaysHidden)
{
    sidebar->chooseMenuEntry(QStringLiteral("写日记"));
    ASSERT_NE(diary(), nullptr);
    EXPECT_TRUE(sidebar->router().openedFromTray(Tool::Diary));
    EXPECT_FALSE(sidebar->isVisible());

    // A second opening, through the other menu entry, must reuse the open window rather than add
    // one.
    sidebar->chooseMenuEntry(QStringLiteral("亲密日记薄"));
    EXPECT_EQ(diaryCount(), 1) << "one diary window at a time";

    diary()->findChild<QTextEdit *>(QStringLiteral("日记编辑区"))->insertPlainText(QStringLiteral("晚安"));
    // Queues the answer to the save question that the typed text will raise on close.
    dialogs->answers = {ui::Answer::Yes};
    clickInDiary("图形按钮_关闭窗口");
    settle();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, QStringLiteral("是否保存"));
    EXPECT_EQ(diaryCount(), 0);
    EXPECT_FALSE(sidebar->isVisible()) << "after a tray opening the sidebar stays hidden";
    EXPECT_FALSE(sidebar->router().openedFromTray(Tool::Diary)) << "the flag is cleared";
}

} // namespace
