// Local files as the file dialog and a drop name them: names that are not
// valid UTF-8 (GBK bytes from a Windows archive) are opened by their bytes.
#include "netdisk/disksession.h"
#include "netdisk/droppath.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace orvo::netdisk;

namespace {

QByteArray create(const QTemporaryDir &dir, const QByteArray &name)
{
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd >= 0)
        ::close(fd);
    return path;
}

} // namespace

// Linux names files by bytes, which need not be UTF-8; Windows names them in
// UTF-16 and has no such names.
#ifndef _WIN32
TEST(LocalFile, NamesThatAreNotUtf8AreFoundByTheirBytes)
{
    struct Case {
        QByteArray name;
        const char *shown; // UTF-8
    };
    const Case cases[] = {
        {"plain.txt", "plain.txt"},
        {"a<victim@example.com>.txt", "a<victim@example.com>.txt"},
        {"\xC4\xE3\xBA\xC3.txt", "你好.txt"},
        {"\xCE\xC4\xBC\xFE", "文件"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        QTemporaryDir dir;
        const QByteArray path = create(dir, c.name);
        // The dialog hands over the name as the toolkit decoded it.
        const LocalFile picked = localFileOf(QFile::decodeName(path));
        EXPECT_EQ(picked.path, path);
        EXPECT_EQ(picked.name, QString::fromUtf8(c.shown));
        const LocalFile dropped = droppedFile(QUrl::fromEncoded("file://" + path.toPercentEncoding("/")));
        EXPECT_EQ(dropped.path, path);
        EXPECT_EQ(dropped.name, QString::fromUtf8(c.shown));
    }
}

TEST(LocalFile, TwoNamesThatReadTheSameAreNotGuessedBetween)
{
    QTemporaryDir dir;
    const QByteArray first = create(dir, "\xC4\xE3.txt");
    create(dir, "\xBA\xC3.txt");
    ASSERT_EQ(QFile::decodeName(first), QFile::decodeName(QFile::encodeName(dir.path()) + "/\xBA\xC3.txt"));
    const LocalFile picked = localFileOf(QFile::decodeName(first));
    EXPECT_FALSE(QFile::exists(QFile::decodeName(picked.path)));
    EXPECT_NE(picked.path, first);
}
#endif
