#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

// The CD drive: its tray and the disc's contents. The window and the tray
// menu see only CdDrive; the Linux back end uses /sys, ioctl and the mount
// table, the Windows one the drive letters and media control commands.
namespace orvo::systools {

class CdDrive {
public:
    virtual ~CdDrive() = default;
    // The first CD drive (its device), or empty when the machine has none.
    virtual QString FindCdDrive() = 0;
    // Open and close the first drive's tray; failures are silent. Opening
    // unmounts a mounted disc first (the drive keeps its tray locked while the
    // disc is in use).
    virtual void OpenCdTray() = 0;
    virtual void CloseCdTray() = 0;
    // Where the disc in the drive can be browsed, mounting it when it is not
    // mounted and the system can; empty when there is no disc to show. May
    // wait for the mount: call it away from the window thread.
    virtual QString discRoot(const QString &drive) = 0;
};

// The drive of the system Orvo was built for.
std::shared_ptr<CdDrive> systemCdDrive();

#ifdef Q_OS_WIN
// Windows: the first drive letter whose type is a CD drive ("E:\"); the tray
// moves through the media control interface's CD audio device, and a disc
// is in when the drive's volume can be read.
class WindowsCdDrive : public CdDrive {
public:
    QString FindCdDrive() override;
    void OpenCdTray() override;
    void CloseCdTray() override;
    QString discRoot(const QString &drive) override;

    // Sends the tray command (what OpenCdTray and CloseCdTray do).
    Status sendTrayCommand(bool open);
};
#else
// Linux: drives are the sr* block devices, first by name.
class LinuxCdDrive : public CdDrive {
public:
    struct Paths {
        QString sysBlock = QStringLiteral("/sys/block");
        QString dev = QStringLiteral("/dev");
        QString mountInfo = QStringLiteral("/proc/self/mountinfo");
    };
    // Sends one request to an open device; the real one is ioctl(2).
    using DeviceRequest = std::function<int(int fd, unsigned long request)>;
    // Mounts (or unmounts) a device and says whether it worked; the real ones
    // ask UDisks2.
    using Mounter = std::function<bool(const QString &device)>;

    LinuxCdDrive();
    LinuxCdDrive(Paths paths, DeviceRequest request, Mounter mounter, Mounter unmounter = {});

    QString FindCdDrive() override;
    void OpenCdTray() override;
    void CloseCdTray() override;
    QString discRoot(const QString &drive) override;

    // Sends a tray request to a device (what OpenCdTray and CloseCdTray do).
    Status sendTrayRequest(const QString &device, unsigned long request);

private:
    Paths m_paths;
    DeviceRequest m_request;
    Mounter m_mounter;
    Mounter m_unmounter;
};

// The mount point of a device in /proc/self/mountinfo text (octal escapes
// such as \040 for a blank undone), or empty.
QString mountPointOf(const QByteArray &mountInfo, const QString &device);

// Mount and unmount through UDisks2 (udisksctl) when it is installed.
bool mountWithUdisks(const QString &device);
bool unmountWithUdisks(const QString &device);
#endif

// The drive roots in what GetLogicalDriveStringsW filled in ("C:\", "E:\",
// each ended by a zero, the list by an empty one), in its order.
QStringList driveRootsOf(QStringView filled);
// The media control command that opens or closes the tray and returns once
// the tray has moved.
QString mciTrayCommand(bool open);

// The texts of the missing-drive message.
inline constexpr const char *NoCdDriveText = "在您的电脑未发现光驱!";
inline constexpr const char *NoCdDriveTitle = "找不到光驱";

} // namespace orvo::systools
