/*
 * Searches diary entry files for a keyword, folding only the case of ASCII letters. searchEntries
 * walks the year, month and entry files in name order and tests each file with entryMatches. That
 * test first scans the raw bytes and parses the RTF for plain text only when the scan fails.
 * DiarySearchTask runs the walk as a Job with a cancel flag, keeping at most one job, and emits
 * finished with "yyyy-mm-dd" texts.
 */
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
// Casting through unsigned char maps bytes 0x80 to 0xFF to those code units rather than to
// negative values.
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
    // A plain scan over every start position; an empty needle always matches. Example: "abc" in
    // "xABC" matches at i = 1 with k reaching 3. A needle longer than the haystack never enters
    // the loop and gives false.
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
    // An ASCII file cannot hold a non-ASCII keyword in its raw bytes. toLatin1 is exact for the
    // ASCII keyword that remains.
    if (isAscii(bytes)) {
        if (!isAscii(folded))
            return false;
        const QByteArray needle = folded.toLatin1();
        return containsFolded(bytes, needle);
    }
    // Each thread gets its own decoder, reused across calls, so concurrent searches never share
    // one.
    thread_local rtf::CodePageDecoder decoder;
    return containsFolded(decoder.decode(936, bytes), folded);
}

QStringList sortedNames(const QDir &dir, QDir::Filters filters, const QStringList &patterns = {})
{
    // Hidden and system entries are included so no file is missed. The case-sensitive name sort
    // gives a stable order.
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
    // Parsing the RTF happens only when the cheaper byte scan finds nothing.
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
            // Cancellation is checked once per month, and the results found so far are returned.
            if (cancelled(cancel))
                return results;
            const QDir monthDir(yearDir.filePath(month));
            for (const QString &file : sortedNames(monthDir, QDir::Files)) {
                if (!isEntryFileName(file))
                    continue;
                const Result<QByteArray> entry = readWholeFile(monthDir.filePath(file));
                // Files that cannot be read are skipped without any report.
                if (!entry || !entryMatches(*entry, keyword))
                    continue;
                // Example: "2008", "02" and "14.DIL" give "2008-02-14", the form dateOfResultText
                // parses.
                results.append(year + u'-' + month.right(2) + u'-' + file.left(2));
            }
        }
    }
    return results;
}

DiarySearchTask::DiarySearchTask(QObject *parent) : QObject(parent) {}

void DiarySearchTask::start(const QString &root, const QString &keyword)
{
    // A running search is cancelled before the new one starts. The completion lambda clears m_job
    // before emitting.
    cancel();
    m_job = Job::run(
        this,
        [root, keyword](JobControl &control) { return searchEntries(root, keyword, &control.cancelFlag()); },
        [this](const QStringList &results) {
            m_job = nullptr;
            Q_EMIT finished(results);
        });
}

void DiarySearchTask::cancel()
{
    // Asks the running job to stop, then drops the pointer so a later start or cancel never
    // touches it.
    if (m_job)
        m_job->cancel();
    m_job = nullptr;
}

} // namespace orvo::diary
