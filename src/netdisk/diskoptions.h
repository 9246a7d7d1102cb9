#pragma once

#include "mail/mailaccount.h"

#include <QString>

namespace orvo::netdisk {

// How an account keeps its disk, chosen in the account window and kept per
// mail address in the settings file beside the plain-text permission, never
// in the account table (whose records have a fixed layout other programs read).
struct DiskOptions {
    bool useImap = false;
    QString imapFolder;   // empty: the default folder
    bool encrypt = false; // the passphrase lives in the key ring, never here
    int partSizeMb = 0;   // 0: every file in one mail

    static constexpr int MinPartSizeMb = 1;
    static constexpr int MaxPartSizeMb = 2000;
    static constexpr int DefaultPartSizeMb = 20;

    bool operator==(const DiskOptions &) const = default;

    static DiskOptions of(const QString &address);
    static void store(const QString &address, const DiskOptions &options);
    // Puts the options into the account the disk works with.
    void applyTo(mail::MailAccount &account) const;
};

} // namespace orvo::netdisk
