#pragma once

#include "core/result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

namespace orvo {

// Heavy libraries (sound, web engine, MIME, key ring, databases) are kept out
// of the program's start: each feature that needs one is built as a module, a
// Qt plugin in the "modules" folder beside the program (or the installed
// module folder), and loaded when the feature is first used.
//
// The folders searched, in order: $ORVO_MODULE_PATH (separated by ":", on
// Windows by ";"), the
// "modules" folder beside the executable, the module folder of an install
// whose bin directory holds the executable, the installed module folder.
QStringList moduleSearchPath();

// The file of the module "name": "lib<name>.so", on Windows "lib<name>.dll".
QString moduleFileName(const QString &name);
// The module a file in a module folder holds, or empty for another file.
QString moduleNameOfFile(const QString &fileName);

// The root object of the module "name" (its moduleFileName), loaded on the
// first call; later calls return the same object. Thread-safe.
Result<QObject *> loadModuleObject(const QString &name);

// The module's root object as the interface it implements.
template <typename Interface> Result<Interface *> loadModule(const QString &name)
{
    ORVO_TRY(root, loadModuleObject(name));
    if (auto *face = qobject_cast<Interface *>(*root))
        return face;
    return failure(QStringLiteral("Module %1 does not provide the expected interface").arg(name));
}

// A module that programs linking its implementation in (benchmarks, fuzz
// targets) install instead of loading it. Features ask on every use, so the
// answer is kept once found.
template <typename Interface> class InstallableModule {
public:
    explicit InstallableModule(const char *name) : m_name(name) {}

    void install(Interface *implementation) { m_found.store(implementation); }

    // The installed implementation, else the module, loaded on first use.
    Result<Interface *> get()
    {
        if (Interface *found = m_found.load())
            return found;
        Result<Interface *> loaded = loadModule<Interface>(QString::fromLatin1(m_name));
        if (loaded)
            m_found.store(*loaded);
        return loaded;
    }

private:
    const char *m_name;
    std::atomic<Interface *> m_found{nullptr};
};

} // namespace orvo
