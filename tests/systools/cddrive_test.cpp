/*
 * Tests LinuxCdDrive against a fake sys/block, dev and mount table inside a scratch directory,
 * with ioctl, mount and unmount replaced by lambdas that record their calls in the fixture's
 * fields. The mount lambda rewrites the table as though the disc were now mounted, and the unmount
 * lambda restores the root-only table, so the drive's later lookups see the state it produced.
 * Each test calls the drive and then reads requests, mounted and unmounted. The free functions for
 * Windows drive-root buffers and mountinfo parsing are tested directly.
 */
#include "support/testenv.h"
#include "systools/cddrive.h"

#include <QDir>

#include <string_view>

#include <gtest/gtest.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>

using namespace orvo::systools;

namespace {

// One recorded ioctl: the descriptor the drive opened and the request code.
struct Request {
    int fd;
    unsigned long code;
};

// A /sys/block and /dev of our own; the device is a plain file, the ioctl a
// recorder, the mounter one that writes the mount table.
class CdDriveFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(dir.file(QStringLiteral("sys/block")));
        QDir().mkpath(dir.file(QStringLiteral("dev")));
        paths = {dir.file(QStringLiteral("sys/block")), dir.file(QStringLiteral("dev")),
                 dir.file(QStringLiteral("mountinfo"))};
        // The initial mount table holds only the root file system, so no disc is mounted yet.
        orvo::test::writeBytes(paths.mountInfo, "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    }

    void addDrive(const QString &name)
    {
        // A drive is a directory under sys/block plus an empty plain file of the same name under
        // dev.
        QDir().mkpath(paths.sysBlock + u'/' + name);
        orvo::test::writeBytes(paths.dev + u'/' + name, "");
    }

    LinuxCdDrive drive()
    {
        return LinuxCdDrive(
            paths,
            [this](int fd, unsigned long code) {
                requests.push_back({fd, code});
                return requestResult;
            },
            [this](const QString &device) {
                mounted.append(device);
                // \040 is mountinfo's octal escape for a space, which discRoot is expected to turn
                // back into 'MY DISC'.
                orvo::test::writeBytes(paths.mountInfo, "36 22 11:0 / /media/u/MY\\040DISC ro - iso9660 " +
                                                            device.toUtf8() + " ro\n");
                return true;
            },
            [this](const QString &device) {
                unmounted.append(device);
                // Records how many ioctls had been sent when the unmount ran, so a test can check
                // the unmount came before the eject.
                unmountedBeforeRequest.push_back(requests.size());
                orvo::test::writeBytes(paths.mountInfo, "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
                return true;
            });
    }

    orvo::test::ScratchRunDirectory dir;
    LinuxCdDrive::Paths paths;
    std::vector<Request> requests;
    QStringList mounted;
    QStringList unmounted;
    std::vector<size_t> unmountedBeforeRequest; // how many requests had been sent then
    int requestResult = 0;
};

TEST_F(CdDriveFixture, FirstDriveByNameIsTheDrive)
{
    // With no drives at all, no device is found.
    EXPECT_EQ(drive().FindCdDrive(), QString());
    addDrive(QStringLiteral("sr1"));
    addDrive(QStringLiteral("sr0"));
    // sda sorts first but has only a sys entry and is not picked. sr0 wins over sr1 even though it
    // was added later, so the choice goes by name.
    QDir().mkpath(paths.sysBlock + QStringLiteral("/sda"));
    EXPECT_EQ(drive().FindCdDrive(), paths.dev + QStringLiteral("/sr0"));
}

TEST_F(CdDriveFixture, TrayRequestsGoToTheFirstDrive)
{
    LinuxCdDrive none = drive();
    none.OpenCdTray();
    EXPECT_TRUE(requests.empty()); // no drive: nothing happens, nothing is reported
    addDrive(QStringLiteral("sr0"));
    LinuxCdDrive cd = drive();
    cd.OpenCdTray();
    cd.CloseCdTray();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].code, (unsigned long)CDROMEJECT);
    EXPECT_EQ(requests[1].code, (unsigned long)CDROMCLOSETRAY);
    EXPECT_GE(requests[0].fd, 0);
    requestResult = -1;
    // A failing ioctl makes the request not ok. The missing device fails before any ioctl, so the
    // count rises by only one.
    EXPECT_FALSE(cd.sendTrayRequest(paths.dev + QStringLiteral("/sr0"), CDROMEJECT).ok());
    EXPECT_FALSE(cd.sendTrayRequest(paths.dev + QStringLiteral("/missing"), CDROMEJECT).ok());
    EXPECT_EQ(requests.size(), 3u);
}

TEST_F(CdDriveFixture, RealIoctlOnAPlainFileFailsQuietly)
{
    addDrive(QStringLiteral("sr0"));
    // The real ioctl on a plain file fails, and the request simply comes back not ok.
    EXPECT_FALSE(LinuxCdDrive(paths, [](int fd, unsigned long r) { return ::ioctl(fd, r, 0); }, {})
                     .sendTrayRequest(paths.dev + QStringLiteral("/sr0"), CDROMEJECT)
                     .ok());
}

TEST_F(CdDriveFixture, DiscRootFromTheMountTableOrAfterMounting)
{
    addDrive(QStringLiteral("sr0"));
    const QString device = paths.dev + QStringLiteral("/sr0");
    LinuxCdDrive cd = drive();
    // The first call finds no mount for the device, so it mounts it and reads the rewritten table.
    EXPECT_EQ(cd.discRoot(device), QStringLiteral("/media/u/MY DISC"));
    EXPECT_EQ(mounted, QStringList{device});
    mounted.clear();
    EXPECT_EQ(cd.discRoot(device), QStringLiteral("/media/u/MY DISC")); // already mounted
    EXPECT_TRUE(mounted.isEmpty());
}

// A disc mounted for browsing is unmounted before the eject, which the
// drive would refuse otherwise; a disc not mounted is ejected at once.
TEST_F(CdDriveFixture, OpeningTheTrayUnmountsABrowsedDiscFirst)
{
    addDrive(QStringLiteral("sr0"));
    const QString device = paths.dev + QStringLiteral("/sr0");
    LinuxCdDrive cd = drive();
    cd.OpenCdTray();
    EXPECT_TRUE(unmounted.isEmpty());
    ASSERT_EQ(cd.discRoot(device), QStringLiteral("/media/u/MY DISC"));
    requests.clear();
    cd.OpenCdTray();
    EXPECT_EQ(unmounted, QStringList{device});
    // No request had been sent when the unmount ran, so the unmount came before the eject.
    EXPECT_EQ(unmountedBeforeRequest, std::vector<size_t>{0});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].code, (unsigned long)CDROMEJECT);
    cd.CloseCdTray();
    // CloseCdTray does not unmount again; the count stays at one.
    EXPECT_EQ(unmounted.size(), 1);
}

TEST(WindowsDriveList, RootsInOrderUpToTheEmptyOne)
{
    using namespace std::string_view_literals;
    const struct {
        // Each case is a buffer as the system filled it: roots separated by NULs, with the list
        // ending at the first empty entry.
        std::u16string_view filled; // as long as the system says it filled
        QStringList roots;
    } cases[] = {
        {u"C:\\\0E:\\\0Z:\\\0"sv, {QStringLiteral("C:\\"), QStringLiteral("E:\\"), QStringLiteral("Z:\\")}},
        {u"C:\\\0\0E:\\\0"sv, {QStringLiteral("C:\\")}},
        {u"D:\\"sv, {QStringLiteral("D:\\")}},
        {u""sv, {}},
    };
    // The second case shows that anything after a double NUL is ignored. A last root with no
    // terminator still counts, and an empty buffer gives no roots.
    for (const auto &c : cases)
        EXPECT_EQ(driveRootsOf(QStringView(c.filled.data(), qsizetype(c.filled.size()))), c.roots)
            << c.roots.join(u',').toStdString();
}

TEST(MountInfo, SourceMatchedAndEscapesUndone)
{
    // \134 and \040 are octal escapes for a backslash and a space. The device is matched on the
    // source field after the '-' separator, and the broken line gives nothing.
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "40 22 11:0 / /mnt/a\\134b\\040c ro master:2 - udf /dev/sr0 ro\n"
                             "broken line\n";
    EXPECT_EQ(mountPointOf(table, QStringLiteral("/dev/sr0")), QStringLiteral("/mnt/a\\b c"));
    EXPECT_EQ(mountPointOf(table, QStringLiteral("/dev/sr1")), QString());
    // An empty table gives an empty mount point.
    EXPECT_EQ(mountPointOf({}, QStringLiteral("/dev/sr0")), QString());
}

} // namespace
