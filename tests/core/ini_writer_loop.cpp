// Rewrites one key of an INI file with a growing counter until killed. The
// value is long so that a torn write would be likely if writes were not atomic.
#include "core/inifile.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    orvo::IniFile file(QString::fromLocal8Bit(argv[1]));
    const QString padding(4000, QChar(u'填'));
    // The killer's clock starts here, not at a start that may take longer
    // than the whole time it waits (Wine starts a process slowly).
    std::puts("writing");
    std::fflush(stdout);
    for (qint64 i = 1;; ++i)
        (void)file.write(QStringLiteral("小窗口位置"), QStringLiteral("横向位置"),
                         QString::number(i) + u'|' + padding);
}
