#pragma once

// What the disk's tests against the real servers share: one test user's
// mailbox, its inbox emptied; a session that trusts the test authority; the
// account it works with (over POP3, or over IMAP once a test makes it so);
// and a scratch folder for the files.
#include "mail/pop3client.h"
#include "mail/smtpsender.h"
#include "mailservices.h"
#include "netdisk/disksession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace orvo::test {

class DiskServerFixture {
public:
    // Finds the services for the user and empties its inbox; false with the
    // reason in problem.
    bool start(const QString &user, QString &problem);

    // A file of the scratch folder holding bytes; its path.
    QString localFile(const QString &name, const QByteArray &bytes);
    netdisk::FetchResult fetch(const mail::MailAccount &a);
    netdisk::FetchResult fetch() { return fetch(account); }
    netdisk::DownloadResult download(const netdisk::DiskEntry &entry, const QString &path);
    static const netdisk::DiskEntry *find(const netdisk::FetchResult &r, const QString &name);

    MailServices s;
    mail::MailAccount account;
    mail::Pop3Client pop3;
    mail::SmtpSender smtp;
    netdisk::DiskSession session{pop3, smtp};
    QTemporaryDir files;
};

// A failed result's message, for the trace of an assertion.
template <typename T> std::string errorOf(const Result<T> &result)
{
    return result.ok() ? std::string() : result.error().toStdString();
}

// Names the instances of a test run over both protocols (its parameter:
// whether over IMAP).
inline std::string protocolName(const ::testing::TestParamInfo<bool> &info)
{
    return info.param ? "Imap" : "Pop3";
}

} // namespace orvo::test
