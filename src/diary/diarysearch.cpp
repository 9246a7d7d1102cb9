#include "diary/diarysearch.h"

#include "core/atomicfile.h"
#include "diary/diarystore.h"
#include "diary/rtf/codepages.h"
#include "diary/rtf/reader.h"

#include <QDir>
#include <QMetaObject>

namespace orvo::diary {
namespace {

// The search ignores the case of ASCII letters and compares every other
// character as it is.
constexpr char16_t foldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}
constexpr char16_t foldAscii(QChar c)
{
    return foldAscii(c.unicode());
}
constexpr char16_t foldAscii(char c)
{
    return foldAscii(char16_t(static_cast<unsigned char>(c)));
}

QString foldAscii(QString text)
{
    for (QChar &c : text)
        c = QChar(foldAscii(c));
    return text;
}

// True when the folded needle occurs in the haystack, comparing folded
// characters; works on QString (UTF-16) and on bytes alike.
template <typename Haystack, typename Needle>
bool containsFolded(const Haystack &haystack, const Needle &needle)
{
    const qsizetype n = needle.size();
    if (n == 0)
        return true;
    const char16_t first = foldAscii(needle[0]);
    for (qsizetype i = 0; i + n <= haystack.size(); ++i) {
        if (foldAscii(haystack[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < n && foldAscii(haystack[i + k]) == foldAscii(needle[k]))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The stored bytes read as GBK text. An RTF entry is pure ASCII (the control
// escapes every other byte), which is compared without decoding.
bool storedBytesContain(const QByteArray &bytes, const QString &folded)
{
    if (isAscii(bytes)) {
        if (!isAscii(folded))
            return false;
        const QByteArray needle = folded.toLatin1();
        return containsFolded(bytes, needle);
    }
    thread_local rtf::CodePageDecoder decoder;
    return containsFolded(decoder.decode(936, bytes), folded);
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
    const QString folded = foldAscii(keyword);
    return storedBytesContain(fileBytes, folded) || containsFolded(rtf::read(fileBytes).plainText(), folded);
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
            for (const QString &file : sortedNames(monthDir, QDir::Files)) {
                if (!isEntryFileName(file))
                    continue;
                const Result<QByteArray> entry = readWholeFile(monthDir.filePath(file));
                if (!entry || !entryMatches(*entry, keyword))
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
