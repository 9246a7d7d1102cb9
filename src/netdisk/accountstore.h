#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace orvo::netdisk {

// One account of the table: all six fields are texts, the ports too.
struct AccountRecord {
    QString address;    // "邮箱"
    QString login;      // "登陆帐号"
    QString smtpServer; // "发送服务器"
    QString smtpPort;   // "发送端口"
    QString pop3Server; // "接收服务器"
    QString pop3Port;   // "接收端口"

    bool operator==(const AccountRecord &) const = default;
};

// The account table "/UCARD/Database.edb": a fixed-record file (548-byte
// header, 204-byte records of six GBK text fields, zero-padded), kept in
// memory while open and written back whole, atomically, after every change.
// Record numbers are 1-based; a current record is kept as the windows expect.
class AccountStore {
public:
    static constexpr int HeaderSize = 548;
    static constexpr int RecordSize = 204;
    // A table this long is not an account list; refusing it keeps a hostile
    // file from taking the memory.
    static constexpr int MaxRecords = 100000;

    // The header written as the whole file when the table does not exist.
    static QByteArray templateBytes();
    // The table of the run directory.
    static QString defaultPath();
    // Creates the folder and writes the template when the file is missing.
    static Status createIfMissing(const QString &path);

    Status open(const QString &path);
    // Reads a table from its bytes (open does this with the file's contents);
    // changes are then kept in memory only.
    Status load(const QByteArray &bytes);
    void close();
    bool isOpen() const { return m_open; }

    int count() const { return int(m_records.size()); }
    void first() { m_current = count() > 0 ? 1 : 0; }
    bool goTo(int number);
    void next();
    // The current record number, 0 when there is none.
    int current() const { return m_current; }

    // A field of the current record by its table name ("邮箱", ...); empty
    // when there is no current record or no such field.
    QString field(const QString &name) const;
    AccountRecord record(int number) const;
    QList<AccountRecord> records() const;

    // Appends a record and makes it current.
    Status add(const AccountRecord &record);
    Status overwriteCurrent(const AccountRecord &record);
    // Deletes the current record and purges the table in the same write.
    Status deleteCurrent();

private:
    Status save();

    bool m_open = false;
    QString m_path;
    QByteArray m_header;
    QList<QByteArray> m_records; // raw 204-byte records
    int m_current = 0;
};

// The address autofill rule of the account window: from "local@domain" the
// login account and both servers; ports only where their boxes are empty.
// Nothing changes when there is no "@" or it is the last character.
struct AutofillResult {
    bool applies = false;
    QString login;
    QString smtpServer;
    QString pop3Server;
    QString smtpPort;
    QString pop3Port;
};
AutofillResult autofillFromAddress(const QString &address, const QString &smtpPort, const QString &pop3Port);

} // namespace orvo::netdisk
