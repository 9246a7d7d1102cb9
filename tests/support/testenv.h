#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace orvo::test {

// A scratch run directory: created empty, made the run directory (and the
// current directory) for the test, removed afterwards.
class ScratchRunDirectory {
public:
    ScratchRunDirectory();
    ~ScratchRunDirectory();
    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);

// Bytes of every value, the same for the same seed, for contents no text
// codec or line rule may touch.
QByteArray randomBytes(qsizetype size, quint32 seed);

// The project's source tree and the shared reference data beside it.
// Waits for the next events (a queued call from another thread) and handles
// them. Windows' dispatcher may wake for a posted event and return before
// sending it, so waiting alone could sleep past it.
void waitForEvents();

QString sourceDir();
QString sharedDir();

} // namespace orvo::test
