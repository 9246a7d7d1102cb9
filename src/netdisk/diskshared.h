#pragma once

// What the disk's POP3 and IMAP sessions share: the texts of their refusals,
// the bounds of a retrieval, scan progress and the way a file is attached.

#include "core/result.h"
#include "netdisk/disksession.h"

#include <QString>
#include <QTemporaryDir>

#include "mail/mailinfo.h"

namespace orvo::mail {
struct MailAccount;
} // namespace orvo::mail

#include <functional>
#include <optional>

namespace orvo::netdisk {

inline const QString GoneText = QStringLiteral("邮件已不在邮箱中");
inline const QString NotYetListedText = QStringLiteral("此文件是上次[刷新]之后上传的, 请先点击[刷新]");
inline const QString StaleText = QStringLiteral("邮件序号已随上次操作失效, 请先点击[刷新]");
inline const QString OtherMailboxText = QStringLiteral("文件列表属于另一个邮箱帐号, 请先点击[刷新]");
inline const QString NoListText = QStringLiteral("没有完整读取的文件列表, 请先点击[刷新]");
inline const QString ChangedText = QStringLiteral("邮箱中这个序号的邮件已不是列出的文件, 请先点击[刷新]");

// Free space left in the temporary folder beyond a retrieved mail.
inline constexpr qint64 TempReserve = 16 << 20;
// What a retrieved mail may exceed the size the fetch listed: servers count
// line ends differently (an LF-only store lists fewer bytes than it sends).
inline qint64 retrBound(qint64 listedSize)
{
    return listedSize + listedSize / 8 + 64 * 1024;
}
// How much of a listed mail the temporary folder may take, or a refusal when
// it has no room for it.
Result<qint64> retrievalBound(qint64 listedSize);

// Passes scan progress on when the percentage moves, and always for the first
// and the last message: a progress bar shows nothing finer, and the callback
// runs on the mail thread between replies.
class ProgressThrottle {
public:
    ProgressThrottle(int total, const std::function<void(int, int)> &progress)
        : m_total(total), m_progress(progress)
    {
    }
    void report(int done);
    // Reports the end of a run that broke off before the last message.
    void finish();

private:
    int m_total;
    const std::function<void(int, int)> &m_progress;
    int m_percent = -1;
    int m_done = 0;
};

// The path the mail composer attaches the file from. It names the attachment
// after the path's last part: a file whose bytes do not read back from its
// name, or whose name is not the one to show, is reached through a link (a
// copy on Windows) in linkFolder named as it is shown.
Result<QString> attachablePath(const LocalFile &file, std::optional<QTemporaryDir> &linkFolder);

// The file an upload sends: the path to attach (empty for a directory's
// mail), and the temporary folders holding its link or its sealed copy until
// the upload ends.
struct OutgoingFile {
    std::optional<QTemporaryDir> linkFolder;
    std::optional<QTemporaryDir> sealedFolder;
    QString path;
};
// Makes the file ready for an upload of this account: as it is, or, when the
// account seals its files, a sealed copy of the same name (what leaves the
// machine). The error's code is SendOutcome::Unreadable.
Status prepareOutgoing(const LocalFile &file, const mail::MailAccount &account, OutgoingFile &out);

// Saves a received file's attachment at savePath: unsealed with the passphrase
// when it was sealed. Whatever fails, nothing is left at savePath; an
// existing file there stays as it was. The error's code is a DownloadOutcome.
Status saveReceivedFile(const mail::MailAttachment &attachment, const QString &savePath,
                        const QString &passphrase);

// Sends one mail of an upload: the file to attach (empty: none) and the
// header lines to add. Its error's code is a SendOutcome.
using SendOneMail = std::function<Status(const QString &attachPath, const QList<QByteArray> &extraHeaders)>;
// Sends the file at path (empty: a directory's mail) under its name: in one
// mail, or, when larger than partSize (> 0), as numbered part mails, each
// part copied into a temporary file of that name just before it goes.
Status sendPayload(const QString &path, const QString &name, qint64 partSize, const SendOneMail &sendOne);

// A retrieved mail as the listed entry's: a disk mail of its directory and
// name with an attachment; otherwise an error whose code is a DownloadOutcome.
Result<mail::MailInfo> checkedMail(mail::MailInfo mail, const DiskEntry &entry);
// The mails that hold the entry: its own, or each of its parts as an entry.
QList<DiskEntry> mailsOf(const DiskEntry &entry);
// What a download of the entry receives in all: its mail's listed size, or
// its part mails' together.
qint64 totalMailSize(const DiskEntry &entry, qint64 listedSize);

// Retrieves one listed mail of a download (the file's, or one of its parts
// as an entry of its own), checked with checkedMail. doneBefore: what earlier
// parts brought, for the progress.
using FetchOneMail = std::function<Result<mail::MailInfo>(const DiskEntry &mail, qint64 doneBefore)>;
// Saves the entry's file at savePath from its mail, or from its part mails
// joined in order and checked against their checksum; unsealed with the
// passphrase when it was sealed. On any failure nothing is left at savePath.
// The error's code is a DownloadOutcome.
Status receiveFile(const DiskEntry &entry, const QString &savePath, const QString &passphrase,
                   const FetchOneMail &fetchOne);

} // namespace orvo::netdisk
