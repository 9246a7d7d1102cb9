#include "systools/cddrive.h"

#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <windows.h>

#include <mmsystem.h>

namespace orvo::systools {
namespace {

std::wstring wide(const QString &text)
{
    return text.toStdWString();
}

// An empty drive must not make the system ask the user to insert a disc.
class QuietDriveErrors {
public:
    QuietDriveErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &m_previous); }
    ~QuietDriveErrors() { SetThreadErrorMode(m_previous, nullptr); }
    QuietDriveErrors(const QuietDriveErrors &) = delete;
    QuietDriveErrors &operator=(const QuietDriveErrors &) = delete;

private:
    DWORD m_previous = 0;
};

QStringList logicalDriveRoots()
{
    const DWORD needed = GetLogicalDriveStringsW(0, nullptr);
    if (needed == 0)
        return {};
    std::vector<wchar_t> buffer(needed + 1);
    const DWORD filled = GetLogicalDriveStringsW(DWORD(buffer.size()), buffer.data());
    if (filled == 0 || filled >= buffer.size())
        return {}; // a drive came between the two calls; the next look sees it
    return driveRootsOf(QStringView(reinterpret_cast<const char16_t *>(buffer.data()), qsizetype(filled)));
}

} // namespace

std::shared_ptr<CdDrive> systemCdDrive()
{
    return std::make_shared<WindowsCdDrive>();
}

QString WindowsCdDrive::FindCdDrive()
{
    for (const QString &root : logicalDriveRoots())
        if (GetDriveTypeW(wide(root).c_str()) == DRIVE_CDROM)
            return root;
    return {};
}

Status WindowsCdDrive::sendTrayCommand(bool open)
{
    const MCIERROR error = mciSendStringW(wide(mciTrayCommand(open)).c_str(), nullptr, 0, nullptr);
    if (error == 0)
        return success();
    wchar_t text[256] = {};
    if (!mciGetErrorStringW(error, text, UINT(std::size(text))))
        return failure(QStringLiteral("光驱未执行命令"));
    return failure(QString::fromWCharArray(text));
}

void WindowsCdDrive::OpenCdTray()
{
    if (!FindCdDrive().isEmpty())
        std::ignore = sendTrayCommand(true); // failures are silent
}

void WindowsCdDrive::CloseCdTray()
{
    if (!FindCdDrive().isEmpty())
        std::ignore = sendTrayCommand(false); // failures are silent
}

QString WindowsCdDrive::discRoot(const QString &drive)
{
    if (drive.isEmpty())
        return {};
    const QuietDriveErrors quiet;
    // Reading the volume's name succeeds only with a readable disc in.
    if (!GetVolumeInformationW(wide(drive).c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0))
        return {};
    return drive;
}

} // namespace orvo::systools
