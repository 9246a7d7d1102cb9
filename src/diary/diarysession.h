#pragma once

#include "core/result.h"
#include "diary/diarystore.h"
#include "diary/weathermark.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

namespace orvo::diary {

// What the diary needs of its rich edit box: the content as one RTF document in
// code page 936, read and written whole.
class EntryEditor {
public:
    virtual ~EntryEditor() = default;
    // The content as RTF, without weather byte.
    virtual QByteArray content() const = 0;
    // Replaces the content; the bytes may carry a trailing weather byte.
    virtual void setContent(const QByteArray &rtf) = 0;
};

inline constexpr char16_t SaveQuestionText[] = u"您编写的日记还没有保存,现在保存吗?";
inline constexpr char16_t SaveQuestionTitle[] = u"是否保存";

// Asks "您编写的日记还没有保存,现在保存吗?" (title "是否保存", Yes and No);
// true for Yes.
using SaveQuestion = std::function<bool()>;

// The diary window's binding of its editor to one entry file: the entry path,
// the weather mark, and what the entry looked like when it was loaded or last
// saved, so that only a real change asks to save.
class DiarySession {
public:
    // Takes the opening date from the clock, once.
    DiarySession(DiaryStore store, EntryEditor &editor);

    const DiaryStore &store() const { return m_store; }
    QDate openingDate() const { return m_openingDate; }
    // Empty while the editor is bound to no entry.
    const QString &currentEntryPath() const { return m_entryPath; }
    WeatherMark weatherMark() const { return m_mark; }
    // The user's choice of weather: changes only the mark; the file changes on save.
    void chooseWeather(WeatherMark mark) { m_mark = mark; }

    // True when the editor is bound to an existing entry file and its text, a
    // format or the weather differ from the entry as loaded or last saved.
    bool hasUnsavedChanges() const;

    struct Shown {
        bool asked = false;  // the save question was asked (and the editor unbound)
        bool saved = false;  // ... answered Yes and saved
        bool loaded = false; // the date's entry is now in the editor
        QString title;       // the title line for a loaded entry, else empty (keep the old one)
        WeatherMark mark = WeatherMark::Sunny; // the weather to show
    };
    // Shows the date: asks about unsaved changes first (Yes saves; either
    // answer unbinds the editor); then, when the date has an entry, loads it
    // and binds the editor to it. Without an entry the editor keeps what it shows.
    Shown show(QDate date, const SaveQuestion &askSave);

    // Replaces the bound entry file with the editor's content and the weather
    // mark; does nothing while unbound.
    Status save();

    struct NewEntry {
        bool created = false; // a new file was written (the window adds the day node)
        Shown shown;
    };
    // Writes a new entry for the date from the template and shows it; a date
    // that has an entry is only shown. Unsaved changes of the entry shown
    // before are asked about before the template replaces them.
    NewEntry writeNewEntry(QDate date, const SaveQuestion &askSave);

    // The window closes: unsaved changes are dropped without a question.
    void close() { m_entryPath.clear(); }

private:
    // Asks about unsaved changes and saves on Yes; true when it asked.
    bool settleUnsavedChanges(const SaveQuestion &askSave, bool *saved);
    void rememberSavedState();

    DiaryStore m_store;
    EntryEditor &m_editor;
    QDate m_openingDate;
    QString m_entryPath;
    WeatherMark m_mark = WeatherMark::Sunny;
    QByteArray m_savedContent;
    WeatherMark m_savedMark = WeatherMark::Sunny;
};

} // namespace orvo::diary
