#pragma once

#include "core/job.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace orvo::diary {

// True when the keyword occurs in the entry: in its text as the editor shows
// it, or in the stored bytes (RTF source and weather byte) read as GBK text.
// ASCII letters match without regard to case; an empty keyword matches.
bool entryMatches(const QByteArray &fileBytes, const QString &keyword);

// Searches every entry file (".DIL" in any case) of every month directory of every year directory
// of the store root, all in ascending name order, and returns "year-month-day"
// texts of the hits (year directory name, last two characters of the month
// directory name, first two characters of the file name). Stops early, with
// the hits found so far, once cancel becomes true.
QStringList searchEntries(const QString &root, const QString &keyword,
                          const std::atomic<bool> *cancel = nullptr);

// Runs searchEntries on a worker thread so that the window stays responsive;
// finished() arrives in the thread that owns the task. Starting again, or
// destroying the task, cancels a running search (whose result is then dropped).
class DiarySearchTask : public QObject {
    Q_OBJECT
public:
    explicit DiarySearchTask(QObject *parent = nullptr);

    void start(const QString &root, const QString &keyword);
    void cancel();
    bool isRunning() const { return m_job != nullptr; }

Q_SIGNALS:
    void finished(const QStringList &results);

private:
    QPointer<Job> m_job;
};

} // namespace orvo::diary
