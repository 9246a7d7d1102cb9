/*
 * Checks the account table file against a layout written out by hand. A 548-byte header is
 * followed by fixed 204-byte records, and AccountStore's created file, added records, deletions
 * and cuts must match it byte for byte. The count is taken from the file length and not the
 * header, files that are too short or lack the leading tag are refused, and autofill derives the
 * login and servers from an address.
 */
#include "core/gbk.h"
#include "netdisk/accountstore.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace orvo;
using namespace orvo::netdisk;

namespace {

// The template written out by hand from the file layout, field by field.
QByteArray handWrittenTemplate()
{
    // The descriptors start at 116, one every 72 bytes: 116 + 6 × 72 = 548, so the sixth ends
    // exactly at the header's end.
    QByteArray h(548, '\0');
    h.replace(0, 4, "WEDB");
    h[6] = 0x01; // version 0x00010000
    const double created = 38499.3285648148;
    // Stored little-endian at offset 8, as the file layout has it.
    qToLittleEndian(created, h.data() + 8);
    h[20] = 0x21;
    // 204 is the record length, the same as 4 + 70 + 50 + 4 × 20 in handWrittenRecord.
    h[24] = char(204);
    h[112] = 6;
    const struct {
        const char *name;
        int offset, width;
    } fields[] = {{"邮箱", 4, 70},       {"登陆帐号", 74, 50},    {"发送服务器", 124, 20},
                  {"发送端口", 144, 20}, {"接收服务器", 164, 20}, {"接收端口", 184, 20}};
    for (int i = 0; i < 6; ++i) {
        const int at = 116 + i * 72;
        const QByteArray name = gbk::encode(QString::fromUtf8(fields[i].name));
        h.replace(at, name.size(), name);
        h[at + 20] = 10;
        // Each field's offset is the one before plus its width, starting at 4 after the record's
        // lead bytes: 4+70=74, 74+50=124, up to 184+20=204.
        h[at + 24] = char(fields[i].offset);
        h[at + 28] = char(fields[i].width);
    }
    return h;
}

QByteArray field(const char *utf8, int width)
{
    QByteArray bytes = gbk::encode(QString::fromUtf8(utf8));
    // Short values are padded with zero bytes up to the field width.
    bytes.resize(width, '\0');
    return bytes;
}

QByteArray handWrittenRecord(const char *address, const char *login, const char *smtp, const char *smtpPort,
                             const char *pop3, const char *pop3Port)
{
    return QByteArray(4, '\0') + field(address, 70) + field(login, 50) + field(smtp, 20) +
           field(smtpPort, 20) + field(pop3, 20) + field(pop3Port, 20);
}

void setCount(QByteArray &file, quint32 count)
{
    // The count is a little-endian 32-bit value at offset 16.
    qToLittleEndian(count, file.data() + 16);
}

AccountRecord account(const char *address, const char *login, const char *server)
{
    return {QString::fromUtf8(address), QString::fromUtf8(login),         QStringLiteral("smtp.") + server,
            QStringLiteral("25"),       QStringLiteral("pop3.") + server, QStringLiteral("110")};
}

} // namespace

class AccountStoreTest : public ::testing::Test {
protected:
    test::ScratchRunDirectory run;
    // path is set after run is built, since members are initialised in declaration order, so it
    // points into the scratch directory.
    QString path = AccountStore::defaultPath();

    void openFresh()
    {
        ASSERT_TRUE(AccountStore::createIfMissing(path).ok());
        ASSERT_TRUE(store.open(path).ok());
    }
    AccountStore store;
};

TEST_F(AccountStoreTest, MissingTableIsCreatedFromTheTemplateByteForByte)
{
    openFresh();
    EXPECT_EQ(test::readBytes(run.file(QStringLiteral("UCARD/Database.edb"))), handWrittenTemplate());
    EXPECT_EQ(store.count(), 0);
}

TEST_F(AccountStoreTest, RecordsAreWrittenByteForByteAndCountedInTheHeader)
{
    openFresh();
    // The address and login are stored in GBK in their fields.
    ASSERT_TRUE(store.add(account("张三@example.org", "张三", "example.org")).ok());
    QByteArray expected = handWrittenTemplate();
    setCount(expected, 1);
    expected +=
        handWrittenRecord("张三@example.org", "张三", "smtp.example.org", "25", "pop3.example.org", "110");
    EXPECT_EQ(test::readBytes(path), expected);

    ASSERT_TRUE(store.add(account("b@c.d", "b", "c.d")).ok());
    ASSERT_TRUE(store.add(account("e@f.g", "e", "f.g")).ok());
    setCount(expected, 3);
    expected += handWrittenRecord("b@c.d", "b", "smtp.c.d", "25", "pop3.c.d", "110") +
                handWrittenRecord("e@f.g", "e", "smtp.f.g", "25", "pop3.f.g", "110");
    EXPECT_EQ(test::readBytes(path), expected);

    // Deleting the middle record purges it: the file holds only live records.
    ASSERT_TRUE(store.goTo(2));
    ASSERT_TRUE(store.deleteCurrent().ok());
    QByteArray purged = handWrittenTemplate();
    setCount(purged, 2);
    purged +=
        handWrittenRecord("张三@example.org", "张三", "smtp.example.org", "25", "pop3.example.org", "110") +
        handWrittenRecord("e@f.g", "e", "smtp.f.g", "25", "pop3.f.g", "110");
    EXPECT_EQ(test::readBytes(path), purged);
}

TEST_F(AccountStoreTest, ValuesLongerThanTheirFieldAreCutAtTheWidth)
{
    openFresh();
    AccountRecord long_ = account("a@b.c", "a", "b.c");
    long_.smtpServer = QStringLiteral("smtp.abcdefghijklmnop");                           // 21 bytes
    long_.pop3Server = QStringLiteral("pop3.") + QString::fromUtf8("网易邮箱服务器正式"); // 5 + 18 bytes
    ASSERT_TRUE(store.add(long_).ok());
    // Reopening reads the record back from the file, not from memory.
    ASSERT_TRUE(store.open(path).ok());
    ASSERT_TRUE(store.goTo(1));
    EXPECT_EQ(store.field(QStringLiteral("发送服务器")), QStringLiteral("smtp.abcdefghijklmno"));
    // A two-byte character that would straddle the edge is left out whole.
    EXPECT_EQ(store.field(QStringLiteral("接收服务器")),
              QStringLiteral("pop3.") + QString::fromUtf8("网易邮箱服务器"));
}

TEST_F(AccountStoreTest, CountComesFromTheLengthAndNavigationFollowsRecordOrder)
{
    QByteArray file = handWrittenTemplate();
    // Two whole records and a 100-byte tail make (408 + 100) / 204 round down to 2, which is the
    // expected count, not the 9 in the header.
    setCount(file, 9); // a header claiming more than the file holds
    file += handWrittenRecord("x@y.z", "x", "s", "25", "p", "110") +
            handWrittenRecord("u@v.w", "u", "s2", "26", "p2", "995") + QByteArray(100, 'j'); // partial tail
    QDir().mkpath(run.file(QStringLiteral("UCARD")));
    test::writeBytes(path, file);
    ASSERT_TRUE(store.open(path).ok());
    EXPECT_EQ(store.count(), 2);
    store.first();
    EXPECT_EQ(store.field(QStringLiteral("邮箱")), QStringLiteral("x@y.z"));
    store.next();
    EXPECT_EQ(store.field(QStringLiteral("接收端口")), QStringLiteral("995"));
    store.next();
    // next past the last record leaves no current record, so fields read as empty.
    EXPECT_EQ(store.field(QStringLiteral("邮箱")), QString()); // past the end
    ASSERT_TRUE(store.goTo(1));
    ASSERT_TRUE(store.overwriteCurrent(account("n@m.o", "n", "m.o")).ok());
    EXPECT_EQ(store.record(1).address, QStringLiteral("n@m.o"));
    EXPECT_EQ(store.record(2).address, QStringLiteral("u@v.w"));
    // After the overwrite, the file is the header plus two records: the partial tail is gone.
    EXPECT_EQ(test::readBytes(path).size(), 548 + 2 * 204);
}

TEST_F(AccountStoreTest, ForeignOrBrokenFilesAreRefused)
{
    QDir().mkpath(run.file(QStringLiteral("UCARD")));
    // Four bytes are too short for a header; 548 bytes of 'x' have the right size but not the
    // leading tag.
    for (const QByteArray &bytes : {QByteArray("WEDB"), QByteArray(548, 'x')}) {
        test::writeBytes(path, bytes);
        EXPECT_FALSE(store.open(path).ok());
        // After a refused open, adding fails too.
        EXPECT_FALSE(store.add(account("a@b.c", "a", "b.c")).ok());
    }
}

TEST(AccountAutofill, AddressFillsLoginAndServersAndOnlyEmptyPorts)
{
    const struct {
        const char *address, *smtpPort, *pop3Port;
        bool applies;
        const char *login, *smtp, *pop3, *smtpPortAfter, *pop3PortAfter;
    } cases[] = {
        {"user@example.org", "", "", true, "user", "smtp.example.org", "pop3.example.org", "25", "110"},
        {"user@example.org", "465", "995", true, "user", "smtp.example.org", "pop3.example.org", "465",
         "995"},
        {"a@b@c", "", "7", true, "a", "smtp.b", "pop3.b", "25", "7"},
        {"user@", "", "", false, "", "", "", "", ""},
        {"user", "", "", false, "", "", "", "", ""},
        {"@host", "", "", true, "", "smtp.host", "pop3.host", "25", "110"},
    };
    // Ports 25 and 110 fill in only when empty. "a@b@c" takes the login from before the first @
    // and the host from between the two @ signs. An address with nothing after @ does not apply,
    // while "@host" applies with an empty login.
    for (const auto &c : cases) {
        const AutofillResult r = autofillFromAddress(
            QString::fromUtf8(c.address), QString::fromUtf8(c.smtpPort), QString::fromUtf8(c.pop3Port));
        EXPECT_EQ(r.applies, c.applies) << c.address;
        // When autofill does not apply, the other fields are not checked.
        if (!c.applies)
            continue;
        EXPECT_EQ(r.login, QString::fromUtf8(c.login)) << c.address;
        EXPECT_EQ(r.smtpServer, QString::fromUtf8(c.smtp)) << c.address;
        EXPECT_EQ(r.pop3Server, QString::fromUtf8(c.pop3)) << c.address;
        EXPECT_EQ(r.smtpPort, QString::fromUtf8(c.smtpPortAfter)) << c.address;
        EXPECT_EQ(r.pop3Port, QString::fromUtf8(c.pop3PortAfter)) << c.address;
    }
}
