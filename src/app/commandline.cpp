#include "app/commandline.h"

#include "core/rundir.h"

#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstring>

#ifndef ORVO_VERSION
#define ORVO_VERSION "unknown"
#endif

namespace orvo {
namespace {

bool isOneOf(const char *argument, const char *shortForm, const char *longForm)
{
    return std::strcmp(argument, shortForm) == 0 || std::strcmp(argument, longForm) == 0;
}

// Where this executable keeps its data, found as the start-up would, without
// creating anything.
QString dataHome()
{
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return dataHomeFor(currentDataHomeFacts(QFileInfo(executable).absolutePath()));
}

void print(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

QString versionText()
{
    return QStringLiteral("Orvo %1\n").arg(QStringLiteral(ORVO_VERSION));
}

QString facts()
{
    return QStringLiteral("Data folder: %1\n").arg(dataHome());
}

QString helpText()
{
    return versionText() +
           QStringLiteral(
               "Orvo超级工具箱: a sidebar docked at the screen's left edge, hiding into the tray,\n"
               "with a program launcher, diary, calendar with alarms and memos, weather, web\n"
               "search, network disk, mail sender, database browser and system tools.\n"
               "\n"
               "Usage: orvo [option]\n"
               "  -h, --help     show this help and exit\n"
               "  -v, --version  show the version and the data folder, and exit\n"
               "Any other option is passed to Qt (for example -platform, -style).\n"
               "\n") +
           facts();
}

} // namespace

std::optional<int> answerCommandLine(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (isOneOf(argv[i], "-h", "--help")) {
            print(helpText());
            return 0;
        }
        if (isOneOf(argv[i], "-v", "--version")) {
            print(versionText() + facts());
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace orvo
