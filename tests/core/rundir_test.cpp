/*
 * Tests where the program keeps its data. RunDirectory is the current directory, which
 * ScratchRunDirectory sets, and dataPath joins a path written with either separator onto it. On
 * Linux, currentDataHomeFacts gathers facts about an executable folder and the environment, and
 * dataHomeFor picks the data home from them. The pick is the executable's own folder when it is
 * writable and not an install bin folder. Otherwise it is $XDG_DATA_HOME/Orvo when that variable
 * is absolute, else $HOME/.local/share/Orvo. windowsDataHomeFor applies the Windows rule, and
 * makeDataHome creates the chosen folder.
 */
#include "core/rundir.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace orvo;

TEST(RunDirectory, IsTheCurrentDirectoryAndResolvesBothSeparators)
{
    test::ScratchRunDirectory dir;
    const QString run = RunDirectory();
    // With no trailing slash, joining a name with '/' never doubles the separator.
    EXPECT_FALSE(run.endsWith(u'/'));
    // currentPath is compared with the canonical form of the scratch path, so a symbolic link in
    // the temporary path does not make them differ.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
    // A leading backslash or slash is dropped and the rest is joined after one '/'. Inner
    // backslashes become '/', and letter case is kept.
    EXPECT_EQ(dataPath(QStringLiteral("\\MainUsedFiles.xml")), run + QStringLiteral("/MainUsedFiles.xml"));
    EXPECT_EQ(dataPath(QStringLiteral("/DATA/Start_Up_Main.XML")),
              run + QStringLiteral("/DATA/Start_Up_Main.XML"));
    EXPECT_EQ(dataPath(QStringLiteral("\\DIARY\\2026\\12")), run + QStringLiteral("/DIARY/2026/12"));
    // A name with no leading separator is joined the same way.
    EXPECT_EQ(dataPath(QStringLiteral("Config.ini")), run + QStringLiteral("/Config.ini"));
}

// The Linux rule, with the real write probe, folder permissions and environment.
#ifndef Q_OS_WIN
namespace {

// Sets or unsets an environment variable for the life of the object.
class EnvironmentValue {
public:
    // Any existing value is saved before the variable is set or unset, so the destructor can put
    // the environment back as it was.
    EnvironmentValue(const char *name, std::optional<QString> value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_previous = qgetenv(name);
        if (value)
            qputenv(name, value->toLocal8Bit());
        else
            qunsetenv(name);
    }
    ~EnvironmentValue()
    {
        // Restores the saved value, or unsets a variable that was not set before.
        if (m_previous)
            qputenv(m_name, *m_previous);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char *m_name;
    std::optional<QByteArray> m_previous;
};

// The kinds of executable folder: a writable scratch folder, a folder without write bits, /proc
// where writes fail, the system install bin folder, and the user's ~/.local/bin.
enum class Place {
    OwnWritableFolder,
    FolderWithoutWriteBits,
    ProcFileSystem,
    SystemBinFolder,
    UsersBinFolder
};
// How $XDG_DATA_HOME is set: to an absolute path, not at all, or to a relative path.
enum class Xdg { Absolute, Unset, Relative };

struct DataHomeCase {
    const char *name;
    Place place;
    Xdg xdg;
    // True when the data home must be the executable's own folder.
    bool besideItself;
};

} // namespace

// Where the data lives for the executable's folder and the environment, with
// the real write probe and the real $XDG_DATA_HOME and $HOME.
TEST(DataHome, BesideAWritableCopyElseInTheUsersDataDirectory)
{
    const DataHomeCase cases[] = {
        {"own folder, XDG set", Place::OwnWritableFolder, Xdg::Absolute, true},
        {"own folder, XDG unset", Place::OwnWritableFolder, Xdg::Unset, true},
        {"no write bits, XDG set", Place::FolderWithoutWriteBits, Xdg::Absolute, false},
        {"no write bits, XDG unset", Place::FolderWithoutWriteBits, Xdg::Unset, false},
        {"read-only file system, XDG set", Place::ProcFileSystem, Xdg::Absolute, false},
        {"read-only file system, XDG unset", Place::ProcFileSystem, Xdg::Unset, false},
        // The superuser may write to /usr/local/bin; installed is installed.
        {"install bin folder, XDG set", Place::SystemBinFolder, Xdg::Absolute, false},
        {"install bin folder, XDG unset", Place::SystemBinFolder, Xdg::Unset, false},
        // A relative $XDG_DATA_HOME is invalid and falls back to the default.
        {"install bin folder, XDG relative", Place::SystemBinFolder, Xdg::Relative, false},
        {"~/.local/bin, XDG set", Place::UsersBinFolder, Xdg::Absolute, false},
    };
    QTemporaryDir scratch;
    // Paths inside the scratch directory used as $HOME and $XDG_DATA_HOME.
    const QString home = scratch.filePath(QStringLiteral("home"));
    const QString xdg = scratch.filePath(QStringLiteral("xdg data"));
    const QString own = scratch.filePath(QStringLiteral("portable copy"));
    const QString locked = scratch.filePath(QStringLiteral("locked"));
    // A real, writable ~/.local/bin under the scratch home, which must still not count as a place
    // beside the executable.
    const QString usersBin = home + QStringLiteral("/.local/bin");
    ASSERT_TRUE(QDir().mkpath(own) && QDir().mkpath(locked) && QDir().mkpath(usersBin));
    // The owner may read and enter the folder but not write to it, so the write probe fails for a
    // user other than the superuser.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // HOME stays set to the scratch home for the whole loop and is restored when the test ends.
    const EnvironmentValue homeValue("HOME", home);

    for (const DataHomeCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.place == Place::FolderWithoutWriteBits && geteuid() == 0)
            continue; // write bits do not stop the superuser
        const QString exeDir = c.place == Place::OwnWritableFolder        ? own
                               : c.place == Place::FolderWithoutWriteBits ? locked
                               : c.place == Place::ProcFileSystem         ? QStringLiteral("/proc")
                               : c.place == Place::UsersBinFolder         ? usersBin
                                                                          : QStringLiteral("/usr/local/bin");
        // Set for each case and restored at the end of each iteration, before the next case sets
        // it again.
        const EnvironmentValue xdgValue("XDG_DATA_HOME", c.xdg == Xdg::Absolute ? std::optional(xdg)
                                                         : c.xdg == Xdg::Relative
                                                             ? std::optional(QStringLiteral("rel"))
                                                             : std::nullopt);
        // A case beside the executable expects the canonical executable folder. Otherwise an
        // absolute $XDG_DATA_HOME gets /Orvo appended, and an unset or relative one falls back to
        // $HOME/.local/share/Orvo.
        const QString expected = c.besideItself           ? QDir(exeDir).canonicalPath()
                                 : c.xdg == Xdg::Absolute ? xdg + QStringLiteral("/Orvo")
                                                          : home + QStringLiteral("/.local/share/Orvo");
        EXPECT_EQ(dataHomeFor(currentDataHomeFacts(exeDir)), expected);
    }
    // Gives the owner back the write bit on the locked folder before the scratch directory is
    // removed.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
#endif

TEST(DataHome, InstalledBinFolderMatchesWhateverItsSpelling)
{
    // The facts are built by hand, without probing the disk, so only the match against install bin
    // folders is tested.
    DataHomeFacts facts;
    facts.executableDir = QStringLiteral("/opt/orvo/bin");
    facts.executableDirWritable = true;
    // With its trailing slash, the listed folder still matches /opt/orvo/bin, so the writable
    // folder counts as installed and the data goes under the home folder.
    facts.installedBinDirs = {QStringLiteral("/opt/orvo/bin/")};
    facts.homeDir = QStringLiteral("/home/u");
    EXPECT_EQ(dataHomeFor(facts), QStringLiteral("/home/u/.local/share/Orvo"));
    // A listed parent does not match its child, so /opt/orvo/bin is a writable folder that is not
    // installed, and the data stays beside the executable.
    facts.installedBinDirs = {QStringLiteral("/opt/orvo")};
    EXPECT_EQ(dataHomeFor(facts), QStringLiteral("/opt/orvo/bin"));
}

// Windows paths arrive with "\\" from the system; the run directory is
// given in Qt's "/" wherever the rule runs.
TEST(DataHome, WindowsBesideTheProgramWhenWritableElseInAppData)
{
    const struct {
        const char *exeDir;
        bool writable;
        const char *appData;
        const char *home;
    } cases[] = {
        {"C:/Tools/Orvo", true, "C:\\Users\\u\\AppData\\Roaming", "C:/Tools/Orvo"},
        {"C:\\Tools\\Orvo\\", true, "", "C:/Tools/Orvo"},
        {"D:\\", true, "", "D:/"},
        {"C:/Program Files/Orvo", false, "C:\\Users\\u\\AppData\\Roaming\\",
         "C:/Users/u/AppData/Roaming/Orvo"},
        {"C:/Program Files/Orvo", false, "C:/Users/u/AppData/Roaming", "C:/Users/u/AppData/Roaming/Orvo"},
    };
    // exeDir may use either separator and may end with one. The result uses '/' and drops a
    // trailing separator except after a drive root, as in D:/. A writable folder wins even when
    // appData is given. Otherwise appData, normalised the same way, gets /Orvo appended.
    for (const auto &c : cases)
        EXPECT_EQ(windowsDataHomeFor(QString::fromUtf8(c.exeDir), c.writable, QString::fromUtf8(c.appData)),
                  QString::fromUtf8(c.home))
            << c.exeDir << " " << c.appData;
}

// The data directory is made with its missing parents, private to the user,
// and an existing one is left as it is.
TEST(DataHome, IsCreatedPrivateWithItsParents)
{
    QTemporaryDir scratch;
    const QString dir = scratch.filePath(QStringLiteral("home/.local/share/Orvo"));
    // makeDataHome also creates the missing home, .local and share parents.
    ASSERT_TRUE(makeDataHome(dir));
    // testFlags passes only if all three owner bits are set.
    EXPECT_TRUE(QFile::permissions(dir).testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
#ifndef Q_OS_WIN
    // Windows keeps the user's application data private by the folder's own
    // access rules, which these permission bits do not show.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The group and other bits are tested together: any single one set fails the check.
    EXPECT_FALSE(QFile::permissions(dir) & others);
#endif
    // A file placed in the folder must survive the second call, which shows that an existing
    // folder is neither recreated nor emptied.
    test::writeBytes(dir + QStringLiteral("/Config.ini"), "[x]\n");
    EXPECT_TRUE(makeDataHome(dir));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/Config.ini")));
}
