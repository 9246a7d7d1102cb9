/*
 * Binds the diary editor to one entry file and decides when to ask about saving. show first
 * settles unsaved changes through the caller's question, then loads the date's file into the
 * editor and records its content and weather mark as the saved snapshot. hasUnsavedChanges
 * compares the editor and mark against that snapshot, and save refreshes the snapshot only after a
 * successful write. writeNewEntry writes the template and then goes through show, so a new file is
 * loaded like any existing one.
 */
#include "diary/diarysession.h"

#include "core/clock.h"
#include "diary/datetexts.h"

#include <QFileInfo>

namespace orvo::diary {

DiarySession::DiarySession(DiaryStore store, EntryEditor &editor)
    : m_store(std::move(store)), m_editor(editor), m_openingDate(Clock::today())
{
}

bool DiarySession::hasUnsavedChanges() const
{
    // An unbound editor, or a bound file that has vanished from disk, counts as unchanged, so no
    // question is asked for it.
    if (m_entryPath.isEmpty() || !QFileInfo(m_entryPath).isFile())
        return false;
    return m_mark != m_savedMark || m_editor.content() != m_savedContent;
}

bool DiarySession::settleUnsavedChanges(const SaveQuestion &askSave, bool *saved)
{
    if (!hasUnsavedChanges())
        return false;
    // An empty question function counts as No: nothing is saved and *saved is left as it was, yet
    // the call still reports that it asked.
    if (askSave && askSave())
        *saved = save().ok();
    return true;
}

DiarySession::Shown DiarySession::show(QDate date, const SaveQuestion &askSave)
{
    Shown shown;
    if (settleUnsavedChanges(askSave, &shown.saved)) {
        shown.asked = true;
        // Either answer unbinds; when the date has no entry the editor keeps the old text, but a
        // later save cannot write it into the previous file.
        m_entryPath.clear();
    }
    const QString path = m_store.entryPath(date);
    // An invalid date or a missing file becomes an error result, so the binding, the mark and the
    // snapshot stay as they were.
    const Result<QByteArray> file = date.isValid() && QFileInfo(path).isFile() ? DiaryStore::readEntry(path)
                                                                               : Result<QByteArray>(Error{});
    if (file) {
        m_editor.setContent(*file);
        m_entryPath = path;
        // The mark is set before the snapshot so that the saved mark matches the file just read.
        m_mark = weatherMarkOfFile(*file);
        rememberSavedState();
        shown.loaded = true;
        shown.title = titleText(date);
    }
    shown.mark = m_mark;
    return shown;
}

Status DiarySession::save()
{
    if (m_entryPath.isEmpty())
        return success();
    const QByteArray content = m_editor.content();
    Status written = DiaryStore::writeEntry(m_entryPath, content, m_mark);
    // The snapshot moves only on success, so after a failed write the changes still count as
    // unsaved.
    if (written) {
        m_savedContent = content;
        m_savedMark = m_mark;
    }
    return written;
}

DiarySession::NewEntry DiarySession::writeNewEntry(QDate date, const SaveQuestion &askSave)
{
    NewEntry result;
    m_store.makeDirectoriesFor(date);
    // Directories are made even for an existing entry; for an invalid date makeDirectoriesFor
    // returns false and creates nothing.
    if (!date.isValid() || m_store.hasEntry(date)) {
        result.shown = show(date, askSave);
        return result;
    }
    bool savedBefore = false;
    // The question must come before the template overwrites the editor; path and mark are still
    // the old entry's here.
    const bool askedBefore = settleUnsavedChanges(askSave, &savedBefore);
    m_editor.setContent(newEntryTemplate());
    m_entryPath = m_store.entryPath(date);
    // The new file takes the current weather mark. After a successful write the snapshot matches
    // the editor, so the show below asks nothing; after a failed one the file is missing and show
    // does not ask either.
    result.created = save().ok();
    result.shown = show(date, askSave);
    // The question may have been asked before show, so the two answers are merged.
    result.shown.asked = result.shown.asked || askedBefore;
    result.shown.saved = result.shown.saved || savedBefore;
    return result;
}

void DiarySession::rememberSavedState()
{
    m_savedContent = m_editor.content();
    m_savedMark = m_mark;
}

} // namespace orvo::diary
