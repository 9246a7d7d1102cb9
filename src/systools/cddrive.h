#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The CD drive: its tray and the disc's contents. The window and the tray
// menu see only CdDrive; the back end of this system uses /sys, ioctl and
// the mount table (another system would send its media commands).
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

// The texts of the missing-drive message.
inline constexpr const char *NoCdDriveText = "在您的电脑未发现光驱!";
inline constexpr const char *NoCdDriveTitle = "找不到光驱";

} // namespace orvo::systools
