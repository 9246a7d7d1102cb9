#include "core/gbk.h"
#include "core/inifile.h"
#include "support/testenv.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

using namespace orvo;

// A writer killed at random moments never leaves a torn settings file: the file
// parses, holds the key with a complete value, and keeps the other sections.
TEST(AtomicWrites, KilledWriterLeavesOldOrNewFile)
{
    test::ScratchRunDirectory dir;
    const QString path = dir.file("Config.ini");
    const QByteArray foreign = gbk::encode(QStringLiteral("; 注释\r\n[其他]\r\n键=值\r\n"));
    test::writeBytes(path, foreign);
    const QString padding(4000, QChar(u'填'));

    qint64 lastSeen = 0;
    for (int round = 0; round < 20; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(INI_WRITER_LOOP), {path});
        ASSERT_TRUE(writer.waitForStarted());
        ASSERT_TRUE(writer.waitForReadyRead(30000)) << "the writer did not begin";
        QThread::msleep(20 + QRandomGenerator::global()->bounded(60));
        writer.kill(); // SIGKILL, or TerminateProcess: no chance to finish the write
        writer.waitForFinished();

        const QByteArray bytes = test::readBytes(path);
        ASSERT_TRUE(bytes.startsWith(foreign)) << "round " << round << ": foreign lines lost";
        const auto value = ini::read(bytes, QStringLiteral("小窗口位置"), QStringLiteral("横向位置"));
        if (!value) {
            ASSERT_EQ(bytes, foreign) << "round " << round << ": key missing from a changed file";
            continue;
        }
        const auto parts = value->split(u'|');
        ASSERT_EQ(parts.size(), 2) << "round " << round;
        EXPECT_EQ(parts[1], padding) << "round " << round << ": value torn";
        EXPECT_GT(parts[0].toLongLong(), 0);
        lastSeen = parts[0].toLongLong();
    }
    EXPECT_GT(lastSeen, 0) << "the writer never completed a write";
}
