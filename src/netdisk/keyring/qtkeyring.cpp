// The key ring module: QtKeychain behind the disk's KeyringBackend.
#include "netdisk/keyring.h"

#include <QEventLoop>
#include <QObject>

#include <qt6keychain/keychain.h>

namespace orvo::netdisk {

namespace {

// Every secret is stored under this one service name; the caller's key tells the secrets apart.
const QString Service = QStringLiteral("Orvo mail");

// Runs a job to its end on the calling thread.
void finish(QKeychain::Job &job)
{
    // The local loop waits for finished, so the call blocks while the calling thread's events
    // still run.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // Connected before start so an early finished is not missed. Auto-delete is off because each
    // job lives on its caller's stack.
    job.setAutoDelete(false);
    job.start();
    loop.exec();
}

} // namespace

class QtKeyring : public QObject, public KeyringBackend {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OrvoKeyringBackend_iid)
    Q_INTERFACES(orvo::netdisk::KeyringBackend)

public:
    Result<std::optional<QString>> read(const QString &key) override
    {
        QKeychain::ReadPasswordJob job(Service);
        job.setKey(key);
        finish(job);
        // A missing entry is no error and reads as nullopt.
        if (job.error() == QKeychain::EntryNotFound)
            return std::optional<QString>();
        if (job.error() != QKeychain::NoError)
            return failure(job.errorString());
        return std::optional<QString>(job.textData());
    }

    Status write(const QString &key, const QString &secret) override
    {
        QKeychain::WritePasswordJob job(Service);
        job.setKey(key);
        job.setTextData(secret);
        finish(job);
        if (job.error() != QKeychain::NoError)
            return failure(job.errorString());
        return success();
    }

    Status remove(const QString &key) override
    {
        QKeychain::DeletePasswordJob job(Service);
        job.setKey(key);
        finish(job);
        // Removing a key that is absent counts as success.
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
            return failure(job.errorString());
        return success();
    }
};

} // namespace orvo::netdisk

#include "qtkeyring.moc"
