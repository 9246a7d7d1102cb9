/*
 * Tests XdgAutostart, which keeps an autostart entry file in a fresh temporary directory, and the
 * two Run value helpers. The XdgAutostart tests write through store.write and read back with
 * store.read. fileText and writeEntry look at or replace the raw file, so the tests can check the
 * exact Exec line and feed hand-written entries. The Run value test checks runValueData and
 * programOfRunValue on their own and checks that their round trip gives back the program.
 */
#include "app/autostart.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// dir is declared before store, so it already exists when store is built from its path, and each
// test gets its own empty directory.
class XdgAutostartTest : public testing::Test {
protected:
    QByteArray fileText() const
    {
        QFile file(store.filePath());
        // A file that cannot be opened reads as an empty array, so a missing entry and an empty
        // entry look alike here.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeEntry(const QByteArray &text) const
    {
        QFile file(store.filePath());
        // ASSERT_TRUE inside a void helper returns only from the helper, so the calling test goes
        // on after a failed open.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir dir;
    XdgAutostart store{dir.path()};
};

} // namespace

TEST_F(XdgAutostartTest, OnWritesTheCommandOffKeepsADisabledEntry)
{
    EXPECT_EQ(store.read(), QString());
    for (const QString &command :
         {QStringLiteral("/opt/orvo/orvo"), QStringLiteral("/home/u/my apps/orvo")}) {
        ASSERT_TRUE(store.write(command).ok());
        EXPECT_EQ(store.read(), command);
    }
    // An empty command turns autostart off, and the checks below show the file is kept with
    // Hidden=true and an empty Exec line rather than removed.
    ASSERT_TRUE(store.write(QString()).ok());
    EXPECT_EQ(store.read(), QString());
    const QString text = QString::fromUtf8(fileText());
    ASSERT_FALSE(text.isEmpty()) << "the entry stays when autostart is off";
    EXPECT_TRUE(text.contains(QStringLiteral("Hidden=true")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\n")));
}

TEST_F(XdgAutostartTest, ExecIsEscapedInBothLayersAndReadsBack)
{
    // Each pair traces a command through both layers. 100% becomes 100%%. A path with a space or a
    // listed character is wrapped in double quotes. Inside the quotes, dollar, quote, backquote
    // and backslash get a backslash, which the string layer doubles again, so the command's \z is
    // written as four backslashes then z. Newline and tab are written as \n and \t.
    const struct {
        const char *command, *exec;
    } cases[] = {
        {"/opt/orvo/orvo", "/opt/orvo/orvo"},
        {"/opt/100%/orvo", "/opt/100%%/orvo"},
        {"/home/u/my apps/orvo", "\"/home/u/my apps/orvo\""},
        {"/home/u/a b/$HOME%d\"q'`x`\\z/orvo",
         "\"/home/u/a b/\\\\$HOME%%d\\\\\"q'\\\\`x\\\\`\\\\\\\\z/orvo\""},
        {"/home/u/工具 箱/orvo", "\"/home/u/工具 箱/orvo\""},
        {"/tmp/two\nlines\t/orvo", "\"/tmp/two\\nlines\\t/orvo\""},
        {"/tmp/(x)&y;z|*?#~<>/orvo", "\"/tmp/(x)&y;z|*?#~<>/orvo\""},
    };
    for (const auto &c : cases) {
        const QString command = QString::fromUtf8(c.command);
        ASSERT_TRUE(store.write(command).ok());
        EXPECT_EQ(store.read(), command);
        // Newlines on both sides keep a longer or shorter Exec value from matching, and the whole
        // file is printed on failure.
        EXPECT_TRUE(fileText().contains("\nExec=" + QByteArray(c.exec) + "\n")) << fileText().toStdString();
    }
}

TEST_F(XdgAutostartTest, OnlyAnEntryTheSessionRunsReadsOn)
{
    // read returns only the program: arguments such as --tray %U are dropped and spaces around =
    // are allowed. It gives empty for a field code, an unclosed quote, an unquoted $, a trailing
    // backslash, Hidden=true, X-GNOME-Autostart-enabled=false, or an Exec outside the [Desktop
    // Entry] group.
    const struct {
        const char *lines, *program;
    } cases[] = {
        {"Exec=/opt/orvo/orvo", "/opt/orvo/orvo"},
        {"Exec = /opt/orvo/orvo --tray %U", "/opt/orvo/orvo"},
        {"Exec=\"/opt/my apps/orvo\"", "/opt/my apps/orvo"},
        {"Exec=\"/opt/a\\$b/orvo\"", ""}, // "\$" is no string escape: the entry is invalid
        {"Exec=/opt/100%/orvo", ""},      // a field code inside the program
        {"Exec=\"/opt/my apps/orvo", ""},
        {"Exec=/opt/my$apps/orvo", ""}, // reserved character without quotes
        {"Exec=/opt/orvo/orvo\\", ""},
        {"Exec=/opt/orvo/orvo\nHidden=true", ""},
        {"Exec=/opt/orvo/orvo\nX-GNOME-Autostart-enabled=false", ""},
        {"Name=x\n[Other Group]\nExec=/opt/orvo/orvo", ""},
    };
    for (const auto &c : cases) {
        // Every case shares the same header and Type line, so only the lines after them differ.
        writeEntry("[Desktop Entry]\nType=Application\n" + QByteArray(c.lines) + "\n");
        EXPECT_EQ(store.read(), QString::fromUtf8(c.program)) << c.lines;
    }
}

// The Run value's data, written by us and as other tools leave it.
TEST(RunValue, QuotedPathWithBackslashesAndTheProgramReadBack)
{
    // Forward slashes become backslashes and the whole path is quoted.
    EXPECT_EQ(runValueData(QStringLiteral("C:/Program Files/Orvo/orvo.exe")),
              QStringLiteral("\"C:\\Program Files\\Orvo\\orvo.exe\""));
    // programOfRunValue returns the first program with forward slashes. Leading spaces and
    // arguments after the path are dropped. An unquoted path and one missing its closing quote are
    // still read, and empty data gives an empty program.
    const struct {
        const char *data, *program;
    } cases[] = {
        {"\"C:\\Program Files\\Orvo\\orvo.exe\"", "C:/Program Files/Orvo/orvo.exe"},
        {"  \"D:\\工具 箱\\orvo.exe\" /min", "D:/工具 箱/orvo.exe"},
        {"C:\\Orvo\\orvo.exe", "C:/Orvo/orvo.exe"},
        {"\"C:\\Orvo\\orvo.exe", "C:/Orvo/orvo.exe"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(programOfRunValue(QString::fromUtf8(c.data)), QString::fromUtf8(c.program)) << c.data;
    const QString program = QStringLiteral("C:/a b/orvo.exe");
    // A path with a space checks that writing and reading agree on quoting.
    EXPECT_EQ(programOfRunValue(runValueData(program)), program);
}
