/*
 * Drives DiarySession over a scratch store while the clock is frozen; the session binds one entry
 * file of a DiaryStore to an editor. ModelEditor stands in for the window's editor by keeping an
 * rtf::Document. Answers counts how often the session asks whether to save, and supplies the
 * reply. The cases combine show, writeNewEntry, chooseWeather and save. Switching dates asks only
 * after the text or the weather was changed. A "no" leaves the edited text shown but unbound, and
 * moving to a date without an entry keeps an untouched entry bound.
 */
#include "core/clock.h"
#include "diary/diarysession.h"
#include "diary_fixture.h"
#include "test_printers.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::diary;
using orvo::diary::test::richEditEntry;
using orvo::diary::test::ScratchStore;

namespace {

// An editor holding the RTF model, as the window's editor holds its document.
class ModelEditor : public EntryEditor {
public:
    // The model is serialised on every call, so what the session saves is always the writer's
    // output and not the bytes that were loaded.
    QByteArray content() const override { return rtf::write(document); }
    void setContent(const QByteArray &rtf) override { document = rtf::read(rtf); }
    // Typed text is appended to the last paragraph in the format of that paragraph's last run, the
    // way a cursor at the end would type. An empty paragraph is created first when the document
    // has none.
    void type(const QString &text)
    {
        if (document.paragraphs.isEmpty())
            document.paragraphs.append(rtf::Paragraph{});
        rtf::Paragraph &last = document.paragraphs.last();
        rtf::appendText(last, text, last.runs.isEmpty() ? rtf::CharFormat{} : last.runs.last().format);
    }
    QString text() const { return document.plainText(); }

    rtf::Document document;
};

struct Answers {
    int asked = 0;
    bool answer = false;
    // The callback reads answer when it is called, not when it is made, so changing answer after
    // question() still takes effect.
    SaveQuestion question()
    {
        return [this] {
            ++asked;
            return answer;
        };
    }
};

// Sets the clock for the lifetime of the object and resets it on destruction, so later tests see
// the real clock again.
struct FrozenClock {
    explicit FrozenClock(QDate today) { Clock::set(QDateTime(today, QTime(9, 0))); }
    ~FrozenClock() { Clock::reset(); }
};

class DiarySessionTest : public testing::Test {
protected:
    const QDate Today{2008, 2, 14};
    FrozenClock clock{Today}; // before the session, which takes its opening date once
    const QDate Other{2008, 2, 15};
    ScratchStore s;
    ModelEditor editor;
    // The session keeps the store and the editor. Both are declared above it, so they are built
    // before the session and destroyed after it.
    DiarySession session{s.store, editor};
    Answers answers;
};

TEST_F(DiarySessionTest, NewEntryRightAfterOpeningIsTheTemplateWithSunnyMark)
{
    // Right after opening, nothing has been shown, so nothing is asked. The template is written
    // with 1 appended, and that byte reads back as Sunny.
    const DiarySession::NewEntry result = session.writeNewEntry(Today, answers.question());
    EXPECT_TRUE(result.created);
    EXPECT_TRUE(result.shown.loaded);
    EXPECT_EQ(result.shown.title, QStringLiteral("2008 年 2 月 14 日          星期四"));
    EXPECT_EQ(orvo::test::readBytes(s.store.entryPath(Today)), newEntryTemplate() + "1");
    EXPECT_EQ(session.currentEntryPath(), s.store.entryPath(Today));
    EXPECT_EQ(session.openingDate(), Today);
    EXPECT_EQ(answers.asked, 0);
}

TEST_F(DiarySessionTest, EntryNamedInAnyCaseIsOpenedAndSavedInPlace)
{
    // The lower-case extension must be found and rewritten in place. Creating a separate 14.DIL
    // beside it would fail the s.files() check.
    s.put(QStringLiteral("2008/02/14.dil"), richEditEntry("old"));
    EXPECT_TRUE(session.show(Today, answers.question()).loaded);
    editor.type(QStringLiteral(" new"));
    ASSERT_TRUE(session.save().ok());
    EXPECT_EQ(s.files(), QStringList{"2008/02/14.dil"});
    EXPECT_EQ(rtf::read(orvo::test::readBytes(s.store.entryPath(Today))).plainText(),
              QStringLiteral("old new"));
}

TEST_F(DiarySessionTest, NewEntryForADayWithOneLeavesTheFile)
{
    // The weather byte 4 reads back as Snow, and the file is left byte for byte as it was.
    const QByteArray existing = richEditEntry(R"(\'c8\'d5\'bc\'c7)", '4');
    s.put(Today, existing);
    const DiarySession::NewEntry result = session.writeNewEntry(Today, answers.question());
    EXPECT_FALSE(result.created);
    EXPECT_EQ(orvo::test::readBytes(s.store.entryPath(Today)), existing);
    EXPECT_EQ(editor.text(), QStringLiteral("日记"));
    EXPECT_EQ(result.shown.mark, WeatherMark::Snow);
}

TEST_F(DiarySessionTest, EntryOfAnotherProgramUnchangedAsksNothing)
{
    s.put(Today, richEditEntry(R"(\'c8\'d5\'bc\'c7)", '3')); // not byte for byte what we would write
    s.put(Other, richEditEntry("other"));
    // Leaving this untouched entry asks nothing even though its bytes differ from the writer's
    // output, so loading alone never counts as a change.
    session.show(Today, answers.question());
    const DiarySession::Shown shown = session.show(Other, answers.question());
    EXPECT_EQ(answers.asked, 0);
    EXPECT_TRUE(shown.loaded);
    EXPECT_EQ(editor.text(), QStringLiteral("other"));
}

TEST_F(DiarySessionTest, ChangedWeatherAloneAsks)
{
    s.put(Today, richEditEntry("text", '2'));
    session.show(Today, answers.question());
    // Wind is stored as 5. Changing only the mark is enough to ask, and the saved file then ends
    // with the closing line of the RTF followed by 5.
    session.chooseWeather(WeatherMark::Wind);
    answers.answer = true;
    const DiarySession::Shown shown = session.show(Other, answers.question());
    EXPECT_EQ(answers.asked, 1);
    EXPECT_TRUE(shown.saved);
    EXPECT_TRUE(orvo::test::readBytes(s.store.entryPath(Today)).endsWith("}\r\n5"));
}

TEST_F(DiarySessionTest, YesSavesTheEditedText)
{
    s.put(Today, richEditEntry("text"));
    session.show(Today, answers.question());
    editor.type(QStringLiteral("晴朗"));
    answers.answer = true;
    session.show(Other, answers.question());
    EXPECT_EQ(answers.asked, 1);
    EXPECT_EQ(rtf::read(orvo::test::readBytes(s.store.entryPath(Today))).plainText(),
              QStringLiteral("text晴朗"));
    EXPECT_TRUE(session.currentEntryPath().isEmpty()); // Other has no entry: unbound
}

TEST_F(DiarySessionTest, NoKeepsTheTextUnboundAndSaveDoesNothing)
{
    const QByteArray original = richEditEntry("text");
    s.put(Today, original);
    session.show(Today, answers.question());
    editor.type(QStringLiteral(" more"));
    answers.answer = false;
    // After a "no", the editor keeps the edited text and nothing new is loaded. save then succeeds
    // while writing neither file.
    const DiarySession::Shown shown = session.show(Other, answers.question());
    EXPECT_TRUE(shown.asked);
    EXPECT_FALSE(shown.loaded);
    EXPECT_EQ(editor.text(), QStringLiteral("text more"));
    EXPECT_TRUE(session.currentEntryPath().isEmpty());
    EXPECT_TRUE(session.save());
    EXPECT_EQ(orvo::test::readBytes(s.store.entryPath(Today)), original);
    EXPECT_FALSE(QFile::exists(s.store.entryPath(Other)));
}

TEST_F(DiarySessionTest, UnchangedDateWithoutEntryKeepsTheEntryBound)
{
    s.put(Today, richEditEntry("text"));
    session.show(Today, answers.question());
    session.show(Other, answers.question());
    EXPECT_EQ(session.currentEntryPath(), s.store.entryPath(Today));
}

TEST_F(DiarySessionTest, NewEntryAsksBeforeTheTemplateReplacesEditedText)
{
    s.put(Today, richEditEntry("text"));
    session.show(Today, answers.question());
    session.show(Other, answers.question()); // no entry: Today stays shown and bound
    editor.type(QStringLiteral(" edited"));
    answers.answer = true;
    // The edited text of Today is asked about and saved first; only then does Other get the
    // template with the sunny mark.
    const DiarySession::NewEntry result = session.writeNewEntry(Other, answers.question());
    EXPECT_TRUE(result.created);
    EXPECT_TRUE(result.shown.asked);
    EXPECT_EQ(rtf::read(orvo::test::readBytes(s.store.entryPath(Today))).plainText(),
              QStringLiteral("text edited"));
    EXPECT_EQ(orvo::test::readBytes(s.store.entryPath(Other)), newEntryTemplate() + "1");
}

TEST_F(DiarySessionTest, SavedEntryNoLongerCountsAsChanged)
{
    // Typing after writeNewEntry counts as a change. After save it no longer does, and the
    // template's mark still reads as Sunny.
    session.writeNewEntry(Today, answers.question());
    editor.type(QStringLiteral("x"));
    EXPECT_TRUE(session.hasUnsavedChanges());
    EXPECT_TRUE(session.save());
    EXPECT_FALSE(session.hasUnsavedChanges());
    EXPECT_EQ(weatherMarkOfFile(orvo::test::readBytes(s.store.entryPath(Today))), WeatherMark::Sunny);
}

TEST_F(DiarySessionTest, SaveIntoARemovedMonthFailsAndCreatesNothing)
{
    session.writeNewEntry(Today, answers.question());
    // The month directory is removed while the entry is still bound. The save then fails without
    // recreating the directory, and since the file is gone there is nothing left to ask about.
    QDir(s.store.monthDirectory(Today)).removeRecursively();
    editor.type(QStringLiteral("x"));
    EXPECT_FALSE(session.save());
    EXPECT_FALSE(QFile::exists(s.store.entryPath(Today)));
    EXPECT_FALSE(session.hasUnsavedChanges()); // nothing to ask about: the file is gone
}

} // namespace
