/*
 * Maps an address's disk options to four per-address settings, each with a default, and back. of
 * reads and normalizes the stored texts, and store writes them back, handing writeSetting no value
 * wherever a value equals the default. applyTo copies the options into a MailAccount and turns
 * megabytes into bytes.
 */
#include "netdisk/diskoptions.h"

#include "core/settings.h"

#include <algorithm>

namespace orvo::netdisk {

namespace {

constexpr SettingTable Protocols{u"接收协议", u"POP3"};
constexpr SettingTable Folders{u"IMAP文件夹", u""};
constexpr SettingTable Encrypted{u"加密文件", u"0"};
constexpr SettingTable PartSizes{u"分卷大小", u"0"};

// Gives nullopt when the value is the table's default text, otherwise the value itself.
std::optional<QString> unlessDefault(const QString &value, QStringView fallback)
{
    return value == fallback ? std::nullopt : std::optional<QString>(value);
}

} // namespace

DiskOptions DiskOptions::of(const QString &address)
{
    DiskOptions options;
    if (address.isEmpty())
        return options;
    // Compared without regard to case, so a stored "imap" also selects IMAP.
    options.useImap =
        readSetting(Protocols, address).compare(QStringLiteral("IMAP"), Qt::CaseInsensitive) == 0;
    options.imapFolder = readSetting(Folders, address).trimmed();
    options.encrypt = readSetting(Encrypted, address) == QStringLiteral("1");
    const int part = readSetting(PartSizes, address).toInt();
    // Text that is not a number reads as 0, and 0 or less means one mail per file. Other values
    // are clamped: "5000" becomes 2000.
    options.partSizeMb = part <= 0 ? 0 : std::clamp(part, MinPartSizeMb, MaxPartSizeMb);
    return options;
}

void DiskOptions::store(const QString &address, const DiskOptions &options)
{
    if (address.isEmpty())
        return;
    writeSetting(
        Protocols, address,
        unlessDefault(options.useImap ? QStringLiteral("IMAP") : QStringLiteral("POP3"), Protocols.fallback));
    // Trimmed just as of trims it, so storing and then reading gives back the same folder.
    writeSetting(Folders, address, unlessDefault(options.imapFolder.trimmed(), Folders.fallback));
    writeSetting(
        Encrypted, address,
        unlessDefault(options.encrypt ? QStringLiteral("1") : QStringLiteral("0"), Encrypted.fallback));
    writeSetting(PartSizes, address, unlessDefault(QString::number(options.partSizeMb), PartSizes.fallback));
}

void DiskOptions::applyTo(mail::MailAccount &account) const
{
    account.useImap = useImap;
    account.imapFolder = imapFolder;
    account.encryptDisk = encrypt;
    // Widened before the shift, so 2000 MB becomes 2097152000 bytes without overflowing int. 20 MB
    // gives 20971520.
    account.diskPartSize = qint64(partSizeMb) << 20;
}

} // namespace orvo::netdisk
