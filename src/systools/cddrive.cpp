/*
 * Drives the Linux CD back end. It finds the first sr* device under /sys/block and moves its tray
 * with ioctl requests on a non-blocking descriptor. It finds the disc's mount point by scanning
 * /proc/self/mountinfo, and mounts or unmounts through udisksctl. The ioctl call, the mounters and
 * the paths all come through the second constructor, which the default one fills with the real
 * system pieces. Opening the tray reads the mount table and unmounts before ejecting. discRoot
 * reads the table, mounts on a miss, and reads the table again.
 */
#include "systools/cddrive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace orvo::systools {
namespace {

// Mount tables are small; this bounds a strange one.
constexpr qsizetype MaxMountInfoBytes = 4 * 1024 * 1024;

QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash followed by three octal digits becomes one byte, so "a\040b" becomes "a b".
        // The bound requires all three digits to be present. A non-octal digit fails toInt, and
        // the backslash is then kept as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    // Bytes are collected first and decoded once, so escaped bytes of a multi-byte character join
    // up again.
    return QString::fromUtf8(out);
}

QByteArray readMountInfo(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file that cannot be opened gives empty text, and therefore no mount point.
    return file.read(MaxMountInfoBytes);
}

} // namespace

QString mountPointOf(const QByteArray &mountInfo, const QString &device)
{
    // Resolves a link to the device, so a mount listed under the real device name still matches.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    for (const QByteArray &line : mountInfo.split('\n')) {
        // id parent major:minor root mountpoint options [optional...] - type source super
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields varies, so the source is located from the lone "-"
        // separator. The mount point is field 4 and the source is two fields after the dash. Blank
        // and short lines are skipped.
        const qsizetype dash = fields.indexOf("-");
        if (dash < 5 || dash + 2 >= fields.size())
            continue;
        const QString source = unescapeMountField(fields[dash + 2]);
        if (source == device || (!canonical.isEmpty() && source == canonical))
            return unescapeMountField(fields[4]);
    }
    return {};
}

namespace {

bool runUdisks(const QString &command, const QString &device)
{
    // Without udisksctl on the PATH, no process is started and the answer is false.
    const QString udisksctl = QStandardPaths::findExecutable(QStringLiteral("udisksctl"));
    if (udisksctl.isEmpty())
        return false;
    QProcess udisks;
    udisks.start(udisksctl, {command, QStringLiteral("--no-user-interaction"), QStringLiteral("-b"), device});
    // --no-user-interaction keeps udisksctl from prompting. A 30-second timeout, a crash or a
    // nonzero exit all count as failure.
    return udisks.waitForFinished(30000) && udisks.exitStatus() == QProcess::NormalExit &&
           udisks.exitCode() == 0;
}

} // namespace

bool mountWithUdisks(const QString &device)
{
    return runUdisks(QStringLiteral("mount"), device);
}

bool unmountWithUdisks(const QString &device)
{
    return runUdisks(QStringLiteral("unmount"), device);
}

std::shared_ptr<CdDrive> systemCdDrive()
{
    return std::make_shared<LinuxCdDrive>();
}

LinuxCdDrive::LinuxCdDrive()
    : LinuxCdDrive(
          Paths{}, [](int fd, unsigned long request) { return ::ioctl(fd, request, 0); }, mountWithUdisks,
          unmountWithUdisks)
{
}

LinuxCdDrive::LinuxCdDrive(Paths paths, DeviceRequest request, Mounter mounter, Mounter unmounter)
    : m_paths(std::move(paths)), m_request(std::move(request)), m_mounter(std::move(mounter)),
      m_unmounter(std::move(unmounter))
{
}

QString LinuxCdDrive::FindCdDrive()
{
    // Entries are sorted by name, so sr0 comes before sr1, but sr10 sorts before sr2. The result
    // is a path such as "/dev/sr0".
    const QStringList drives =
        QDir(m_paths.sysBlock)
            .entryList({QStringLiteral("sr*")}, QDir::AllEntries | QDir::System, QDir::Name);
    return drives.isEmpty() ? QString() : m_paths.dev + u'/' + drives.first();
}

Status LinuxCdDrive::sendTrayRequest(const QString &device, unsigned long request)
{
    // Without O_NONBLOCK opening an empty drive waits for a disc.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failure(QStringLiteral("无法打开光驱"));
    // The descriptor is closed before the result is checked, so neither path leaks it.
    const int result = m_request(fd, request);
    ::close(fd);
    if (result != 0)
        return failure(QStringLiteral("光驱未执行命令"));
    return success();
}

void LinuxCdDrive::OpenCdTray()
{
    const QString drive = FindCdDrive();
    if (drive.isEmpty())
        return;
    // A mounted disc (one being browsed) keeps the tray locked and the eject
    // is refused; the disc is unmounted first.
    if (m_unmounter && !mountPointOf(readMountInfo(m_paths.mountInfo), drive).isEmpty())
        (void)m_unmounter(drive);
    (void)sendTrayRequest(drive, CDROMEJECT); // failures are silent
}

void LinuxCdDrive::CloseCdTray()
{
    if (const QString drive = FindCdDrive(); !drive.isEmpty())
        (void)sendTrayRequest(drive, CDROMCLOSETRAY); // failures are silent
}

QString LinuxCdDrive::discRoot(const QString &drive)
{
    QString root = mountPointOf(readMountInfo(m_paths.mountInfo), drive);
    // Mounts only when the disc is not already mounted and a mounter exists. The table is then
    // read again, because the mounter chooses the mount point.
    if (root.isEmpty() && m_mounter && m_mounter(drive))
        root = mountPointOf(readMountInfo(m_paths.mountInfo), drive);
    return root;
}

} // namespace orvo::systools
