#include "core/modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <map>
#include <mutex>

namespace orvo {

QStringList moduleSearchPath()
{
    QStringList folders;
    const QString fromEnvironment = qEnvironmentVariable("ORVO_MODULE_PATH");
    for (const QString &folder : fromEnvironment.split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders << folder;
    if (QCoreApplication::instance()) {
        const QString programDir = QCoreApplication::applicationDirPath();
        folders << programDir + QStringLiteral("/modules");
#ifdef ORVO_MODULE_DIR_FROM_BINDIR
        // An installed copy finds its modules from where it lies, so a
        // package may be made from a build configured for another prefix.
        folders << QDir::cleanPath(programDir + QStringLiteral("/" ORVO_MODULE_DIR_FROM_BINDIR));
#endif
    }
#ifdef ORVO_MODULE_INSTALL_DIR
    folders << QStringLiteral(ORVO_MODULE_INSTALL_DIR);
#endif
    return folders;
}

namespace {
#ifdef Q_OS_WIN
constexpr QLatin1StringView ModuleSuffix(".dll");
#else
constexpr QLatin1StringView ModuleSuffix(".so");
#endif
constexpr QLatin1StringView ModulePrefix("lib");
} // namespace

QString moduleFileName(const QString &name)
{
    return ModulePrefix + name + ModuleSuffix;
}

QString moduleNameOfFile(const QString &fileName)
{
    const qsizetype nameLength = fileName.size() - ModulePrefix.size() - ModuleSuffix.size();
    if (nameLength <= 0 || !fileName.startsWith(ModulePrefix) || !fileName.endsWith(ModuleSuffix))
        return {};
    return fileName.mid(ModulePrefix.size(), nameLength);
}

Result<QObject *> loadModuleObject(const QString &name)
{
    // QPluginLoader keeps one root object per library; the lock keeps two
    // first uses from racing through the search.
    static std::mutex loading;
    static std::map<QString, QObject *> loaded; // features ask on every use: answer without a search
    std::lock_guard lock(loading);
    if (const auto known = loaded.find(name); known != loaded.end())
        return known->second;
    const QString fileName = moduleFileName(name);
    const QStringList folders = moduleSearchPath();
    QString lastError =
        QStringLiteral("Module %1 not found in %2").arg(fileName, folders.join(QDir::listSeparator()));
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(fileName);
        if (!QFileInfo(path).isFile())
            continue;
        QPluginLoader loader(path);
        if (QObject *root = loader.instance()) {
            loaded.emplace(name, root);
            return root;
        }
        lastError = loader.errorString();
    }
    return failure(lastError);
}

} // namespace orvo
