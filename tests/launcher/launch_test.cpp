/*
 * Checks how a command line or file path becomes a LaunchCommand, how desktop entry Exec lines and
 * values are read, how arguments are quoted for ShellExecuteW, and that catalogue items start
 * without staying children of this process. A text naming an existing file is taken whole; any
 * other text is split on blanks, with double quotes grouping. Started programs are watched through
 * marker files they write, read with waitForFile, and through /proc.
 */
#include "launcher/catalog.h"
#include "launcher/desktopentry.h"
#include "launcher/launch.h"
#include "launchertest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::launcher;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

void writeScript(const QString &path, const QByteArray &body)
{
    // Prepends a shell line and adds owner execute permission so the file can be started directly.
    test::writeBytes(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
}

// Processes whose parent is this test: a started program must not be one.
QStringList ourChildren()
{
    QStringList children;
    const QByteArray self = QByteArray::number(getpid());
    // Entries that are not process directories have no stat file to open and are skipped.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The command name in stat sits in parentheses and may contain blanks, so fields are taken
        // after the last ')' and the blank after it: fields[0] is the state and fields[1] the
        // parent pid.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self)
            children << entry + u' ' + QString::fromLatin1(fields[0]);
    }
    return children;
}

struct CommandCase {
    const char *text;
    const char *program;
    const char *arguments; // joined by "|"
};

class SplitCommand : public testing::TestWithParam<CommandCase> {};

} // namespace

TEST_P(SplitCommand, TextNamingNoFileIsSplitByQuoting)
{
    const auto &c = GetParam();
    const auto command = launchCommandFor(u(c.text));
    ASSERT_TRUE(command.has_value()) << c.text;
    EXPECT_EQ(command->program, u(c.program)) << c.text;
    // An empty arguments string means no arguments, since splitting it would give one empty
    // string.
    EXPECT_EQ(command->arguments, *c.arguments ? u(c.arguments).split(u'|') : QStringList()) << c.text;
    EXPECT_EQ(command->workingDirectory, QString());
}

// None of these paths exist, so "/no/such dir/prog x" splits at its blank, the Windows path splits
// inside "Program Files", and outer blanks are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommand,
    testing::Values(CommandCase{"gedit", "gedit", ""}, CommandCase{"gedit a.txt  -b", "gedit", "a.txt|-b"},
                    CommandCase{"\"/opt/my app/run\" --name \"a b\"", "/opt/my app/run", "--name|a b"},
                    CommandCase{"/no/such dir/prog x", "/no/such", "dir/prog|x"},
                    CommandCase{"C:\\Program Files\\a.exe", "C:\\Program", "Files\\a.exe"},
                    CommandCase{"  spaced  ", "spaced", ""}));

TEST(Launch, NothingToStartForEmptyTexts)
{
    EXPECT_FALSE(launchCommandFor(QString()).has_value());
    EXPECT_FALSE(launchCommandFor(u("   ")).has_value());
    // StartCommandLine fails for an empty text and for a program that cannot be found.
    EXPECT_FALSE(StartCommandLine(QString()).ok());
    EXPECT_FALSE(StartCommandLine(u("/no/such/program-orvo")).ok());
}

TEST(Launch, ExistingFilesAreStartedWhole)
{
    test::ScratchRunDirectory dir;
    const QString script = dir.file(u("dir with blank/run me.sh"));
    writeScript(script, "true\n");
    const QString document = dir.file(u("notes and more.txt"));
    test::writeBytes(document, "text");
    // The executable script keeps its blanks as one program path with no arguments, while the
    // plain text file is handed to xdg-open as a single argument.
    EXPECT_EQ(launchCommandFor(script), (LaunchCommand{script, {}, {}}));
    EXPECT_EQ(launchCommandFor(document), (LaunchCommand{u("xdg-open"), {document}, {}}));
    // A relative text resolves in the run directory, the current directory.
    EXPECT_EQ(launchCommandFor(u("notes and more.txt")), (LaunchCommand{u("xdg-open"), {document}, {}}));
}

TEST(Launch, DesktopFilesStartThroughTheirExecLine)
{
    test::ScratchRunDirectory dir;
    const QString app = dir.file(u("app.desktop"));
    // In the expected result the quoted program keeps its blank, %U is dropped, %% becomes %, the
    // backslashes before s are removed leaving s, Path sets the working directory, and the Exec
    // line of the action group is not used.
    test::writeBytes(app, "[Desktop Entry]\nName=App\nExec=\"/opt/my app/run\" --flag %U -x 100%% \\\\s\n"
                          "Path=/tmp\nType=Application\n[Desktop Action new]\nExec=other\n");
    EXPECT_EQ(launchCommandFor(app),
              (LaunchCommand{u("/opt/my app/run"), {u("--flag"), u("-x"), u("100%"), u("s")}, u("/tmp")}));
    const QString link = dir.file(u("link.desktop"));
    test::writeBytes(link, "[Desktop Entry]\nType=Link\nURL=http://127.0.0.1/\n");
    // A Link entry is opened as a file by xdg-open, not through its URL.
    EXPECT_EQ(launchCommandFor(link), (LaunchCommand{u("xdg-open"), {link}, {}}));
    const QString broken = dir.file(u("broken.desktop"));
    test::writeBytes(broken, "[Desktop Entry]\nType=Application\nName=x\n");
    // An Application entry without Exec gives no command.
    EXPECT_FALSE(launchCommandFor(broken).has_value());
}

// What ShellExecuteW is handed as parameters must split back into the same
// arguments by the Windows rules.
TEST(Launch, WindowsParametersQuoteBlanksQuotesAndTheirBackslashes)
{
    const struct {
        QStringList arguments;
        const char *parameters;
    } cases[] = {
        {{u("-n"), u("plain\\path")}, "-n plain\\path"},
        {{u("two words"), u("")}, "\"two words\" \"\""},
        {{u("say \"hi\"")}, "\"say \\\"hi\\\"\""},
        {{u("C:\\my dir\\")}, "\"C:\\my dir\\\\\""},
        {{u("a\\\"b")}, "\"a\\\\\\\"b\""},
        {{u("工具 箱")}, "\"工具 箱\""},
        {{}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(windowsParameters(c.arguments), u(c.parameters)) << c.parameters;
}

TEST(DesktopEntry, ExecQuotingAndFieldCodes)
{
    const struct {
        const char *exec, *args;
    } cases[] = {
        {"prog %f", "prog"},
        {"prog --file=%f %i %c %k", "prog|--file="},
        {"\"a \\\"b\\\" \\\\c\" d", "a \"b\" \\c|d"},
        {"prog \"\" x", "prog||x"},
        {"  prog   a\tb ", "prog|a|b"},
        {"prog 50%%", "prog|50%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(desktopExecArguments(u(c.exec)), u(c.args).split(u'|')) << c.exec;
    // Only the Desktop Entry group counts, the localised Icon[de] key does not match Icon, and
    // blanks around key and value are trimmed.
    EXPECT_EQ(desktopEntryValue("[Other]\nIcon=a\n[Desktop Entry]\nIcon[de]=b\n Icon = c \n", u("Icon")),
              u("c"));
    EXPECT_EQ(desktopEntryValue("[Desktop Entry]\nName=x\n", u("Icon")), std::nullopt);
}

TEST(Launch, RunningAnItemStartsItsProgramDetached)
{
    test::ScratchRunDirectory dir;
    const QString marker = dir.file(u("marker"));
    // Writes its arguments, then stays a while: long enough to be seen
    // running, not so long it outlives the test by much.
    const QString script = dir.file(u("my tools/write marker.sh"));
    // The script writes to a .tmp file and renames it, so waitForFile never reads a half-written
    // marker; sleep keeps the program alive while its parent is checked.
    writeScript(script, "echo \"started $*\" > \"" + marker.toUtf8() + ".tmp\"\nmv \"" + marker.toUtf8() +
                            ".tmp\" \"" + marker.toUtf8() + "\"\nsleep 2\n");
    const QString file = QuickLaunchCatalogFile();
    // Set-up steps: the assertions check their effect, not each outcome.
    std::ignore = AddCategory(u("工具"), file);
    std::ignore = AddItem(u("工具"), u("写标记"), {}, script, file);
    std::ignore = AddItem(u("工具"), u("带参数"), {}, u("\"") + script + u("\" one \"two three\""), file);
    const QString desktop = dir.file(u("marker.desktop"));
    test::writeBytes(desktop,
                     "[Desktop Entry]\nType=Application\nExec=\"" + script.toUtf8() + "\" desk %F\n");
    std::ignore = AddItem(u("工具"), u("桌面"), {}, desktop, file);

    const struct {
        const char *item, *written;
    } cases[] = {{"写标记", "started \n"}, {"带参数", "started one two three\n"}, {"桌面", "started desk\n"}};
    for (const auto &c : cases) {
        // Removing the marker first makes each case wait for its own program's write.
        QFile::remove(marker);
        const Status started = RunCatalogItem(u("工具"), u(c.item), file);
        ASSERT_TRUE(started.ok()) << c.item << ": " << started.error().toStdString();
        EXPECT_EQ(orvo::test::waitForFile(marker), QByteArray(c.written)) << c.item;
        EXPECT_EQ(ourChildren(), QStringList()) << c.item; // never our child, so never our zombie
    }
    // Unknown and empty item names fail.
    EXPECT_FALSE(RunCatalogItem(u("工具"), u("无此项"), file).ok());
    EXPECT_FALSE(RunCatalogItem(u("工具"), QString(), file).ok());
}

TEST(Launch, OtherFilesOpenWithTheAssociatedProgram)
{
    test::ScratchRunDirectory dir;
    // A stand-in for xdg-open first on PATH records what it was asked to open.
    const QString bin = dir.file(u("bin"));
    const QString marker = dir.file(u("opened"));
    writeScript(bin + u("/xdg-open"), "echo \"$1\" > \"" + marker.toUtf8() + ".tmp\"\nmv \"" +
                                          marker.toUtf8() + ".tmp\" \"" + marker.toUtf8() + "\"\n");
    const QByteArray path = qgetenv("PATH");
    // The fake xdg-open comes first on PATH while StartCommandLine runs; PATH is put back before
    // any assertion can end the test.
    qputenv("PATH", bin.toUtf8() + ':' + path);
    const QString document = dir.file(u("报告 2024.txt"));
    test::writeBytes(document, "text");
    const Status started = StartCommandLine(document);
    qputenv("PATH", path);
    ASSERT_TRUE(started.ok()) << started.error().toStdString();
    // The name, with a blank and non-ASCII characters, arrives as a single argument.
    EXPECT_EQ(QString::fromUtf8(orvo::test::waitForFile(marker)), document + u'\n');
}
