#include "app/commandline.h"

#include "core/modules.h"
#include "core/rundir.h"

#include <QCoreApplication>
#include <QDir>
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
    return dataHomeFor(currentDataHomeFacts(QCoreApplication::applicationDirPath()));
}

// The first folder of the search that holds modules, with the modules it
// holds: whether the optional packages (the embedded browser) are there.
QString modulesFound()
{
    for (const QString &folder : moduleSearchPath()) {
        QStringList names;
        for (const QString &file : QDir(folder).entryList(QDir::Files, QDir::Name))
            if (const QString name = moduleNameOfFile(file); !name.isEmpty())
                names << name;
        if (names.isEmpty())
            continue;
        return QStringLiteral("%1 (%2)").arg(folder, names.join(QStringLiteral(", ")));
    }
    return QStringLiteral("none found");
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
    return QStringLiteral("Data folder: %1\nModules: %2\n").arg(dataHome(), modulesFound());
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
               "  -v, --version  show the version, the data folder and the modules, and exit\n"
               "Any other option is passed to Qt (for example -platform, -style).\n"
               "\n") +
           facts();
}

} // namespace

std::optional<int> answerCommandLine(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const bool help = isOneOf(argv[i], "-h", "--help");
        if (!help && !isOneOf(argv[i], "-v", "--version"))
            continue;
        // Only the program's own folder is wanted of it; it needs no display.
        QCoreApplication app(argc, argv);
        print(help ? helpText() : versionText() + facts());
        return 0;
    }
    return std::nullopt;
}

} // namespace orvo
