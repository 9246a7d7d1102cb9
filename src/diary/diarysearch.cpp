#include "diary/diarysearch.h"

#include "core/gbk.h"
#include "diary/rtf/reader.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>

namespace orvo::diary {
namespace {

// Lower-cases ASCII letters only: the search ignores the case of Latin letters
// and leaves every other character as it is.
QString foldAscii(QString text)
{
    for (QChar &c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

QStringList sortedNames(const QDir &dir, QDir::Filters filters, const QStringList &patterns = {})
{
    return dir.entryList(patterns, filters | QDir::Hidden | QDir::System | QDir::CaseSensitive, QDir::Name);
}

bool cancelled(const std::atomic<bool> *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace

bool entryMatches(const QByteArray &fileBytes, const QString &keyword)
{
    if (keyword.isEmpty())
        return true;
    const QString wanted = foldAscii(keyword);
    return foldAscii(gbk::decode(fileBytes)).contains(wanted) ||
           foldAscii(rtf::read(fileBytes).plainText()).contains(wanted);
}

QStringList searchEntries(const QString &root, const QString &keyword, const std::atomic<bool> *cancel)
{
    QStringList results;
    const QDir store(root);
    const auto dirs = QDir::Dirs | QDir::NoDotAndDotDot;
    for (const QString &year : sortedNames(store, dirs)) {
        const QDir yearDir(store.filePath(year));
        for (const QString &month : sortedNames(yearDir, dirs)) {
            if (cancelled(cancel))
                return results;
            const QDir monthDir(yearDir.filePath(month));
            for (const QString &file : sortedNames(monthDir, QDir::Files, {QStringLiteral("*.DIL")})) {
                QFile entry(monthDir.filePath(file));
                if (!entry.open(QIODevice::ReadOnly) || !entryMatches(entry.readAll(), keyword))
                    continue;
                results.append(year + u'-' + month.right(2) + u'-' + file.left(2));
            }
        }
    }
    return results;
}

DiarySearchTask::DiarySearchTask(QObject *parent) : QObject(parent) {}

DiarySearchTask::~DiarySearchTask()
{
    stopWorker();
}

void DiarySearchTask::start(const QString &root, const QString &keyword)
{
    stopWorker();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    const quint64 generation = m_generation;
    // The worker only reads its own copies; the task outlives it (stopWorker waits).
    m_worker = QThread::create([this, cancel, root, keyword, generation] {
        const QStringList results = searchEntries(root, keyword, cancel.get());
        if (cancel->load())
            return;
        // Queued to the task's thread; dropped by Qt if the task is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, results, generation] {
                if (m_generation != generation || !m_worker)
                    return; // cancelled or superseded meanwhile
                m_worker->wait();
                delete m_worker;
                m_worker = nullptr;
                emit finished(results);
            },
            Qt::QueuedConnection);
    });
    m_worker->start();
}

void DiarySearchTask::cancel()
{
    stopWorker();
}

void DiarySearchTask::stopWorker()
{
    if (!m_worker)
        return;
    ++m_generation;
    m_cancel->store(true);
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
}

} // namespace orvo::diary
