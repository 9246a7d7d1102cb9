// orvo_rundir_copy IN_DIR OUT_DIR: reads each data file of a run directory
// with the loader its tool uses and writes it into OUT_DIR with the tool's
// own writer. A user carries the run directory between the Linux and the
// Windows build, so both builds, run on the same files, must write copies
// equal to them byte for byte (compare-rundirs.sh): a difference is a writer
// that does not give back what its loader read, or a build that reads or
// writes otherwise than the other.
//
// It prints a line for the GBK codec, then one a file; the exit status is 1
// when the codec or a file failed to load or save, 2 for wrong arguments. A
// file the run directory lacks (a tool not used yet) is reported and skipped.

#include "calendar/reminderstore.h"
#include "core/atomicfile.h"
#include "core/gbk.h"
#include "core/inifile.h"
#include "core/rundir.h"
#include "core/settings.h"
#include "diary/diarystore.h"
#include "diary/rtf/reader.h"
#include "diary/rtf/writer.h"
#include "diary/weathermark.h"
#include "launcher/catalog.h"
#include "launcher/catalogdocument.h"
#include "mailer/recipientlist.h"
#include "netdisk/accountstore.h"
#include "search/searchhistory.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace orvo;

struct RunDirs {
    QString in;
    QString out;
};

// Every loader and writer finds its file below the run directory, so a copy
// reads with the input's and writes with the output's.
void enter(const QString &dir)
{
    setRunDirectory(dir);
}

// Some loaders read a missing or unreadable file as an empty one; the file
// must be readable at all for its content to count as loaded.
Status readable(const QString &path)
{
    return readWholeFile(path).status();
}

Status makeFolderOf(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failure(QStringLiteral("cannot create the folder of %1").arg(path));
    return success();
}

Result<QString> copySettings(const RunDirs &dirs)
{
    struct Entry {
        QString section, key, value;
    };
    enter(dirs.in);
    const IniFile from(settingsFilePath());
    ORVO_TRY_STATUS(readable(from.path()));
    const QStringList sections = from.sectionNames();
    QList<Entry> entries;
    for (const QString &section : sections) {
        for (const QString &key : from.keyNames(section))
            entries.append({section, key, from.read(section, key)});
    }
    enter(dirs.out);
    const IniFile to(settingsFilePath());
    for (const Entry &entry : entries)
        ORVO_TRY_STATUS(to.write(entry.section, entry.key, entry.value));
    return QStringLiteral("%1 sections, %2 keys").arg(sections.size()).arg(entries.size());
}

Result<QString> copyCatalogue(const RunDirs &dirs, QString (*file)())
{
    using namespace orvo::launcher;
    enter(dirs.in);
    CatalogDocument catalogue;
    ORVO_TRY_STATUS(catalogue.load(file()));
    const QStringList categories = catalogue.childNames(RootName);
    qsizetype items = 0;
    for (const QString &category : categories)
        items += catalogue.childNames(RootName + u'/' + category).size();
    enter(dirs.out);
    ORVO_TRY_STATUS(makeFolderOf(file()));
    ORVO_TRY_STATUS(catalogue.save(file()));
    return QStringLiteral("%1 categories, %2 items").arg(categories.size()).arg(items);
}

// The calendar writes each list with the one marker of its kind.
Result<QString> copyReminderList(const RunDirs &dirs, QString (*file)(), const QString &marker)
{
    using namespace orvo::calendar;
    enter(dirs.in);
    ORVO_TRY_STATUS(readable(file()));
    const QStringList keys = LoadReminderList(file());
    enter(dirs.out);
    ORVO_TRY_STATUS(SaveReminderList(keys, marker, file()));
    return QStringLiteral("%1 entries").arg(keys.size());
}

Result<QString> copyMemoTexts(const RunDirs &dirs)
{
    using namespace orvo::calendar;
    enter(dirs.in);
    ORVO_TRY_STATUS(readable(MemoTextsPath()));
    const MemoTexts from;
    QList<std::pair<QString, QString>> texts;
    for (const QString &key : from.keys())
        texts.append({key, from.read(key)});
    enter(dirs.out);
    const MemoTexts to;
    for (const auto &[key, text] : texts)
        ORVO_TRY_STATUS(to.write(key, text));
    return QStringLiteral("%1 texts").arg(texts.size());
}

// The entry goes through the rich-text model the diary's editor is filled
// from and saved from, as a save of the entry shown would.
Result<QString> copyDiaryEntry(const RunDirs &dirs, QDate date)
{
    using namespace orvo::diary;
    enter(dirs.in);
    ORVO_TRY(file, DiaryStore::readEntry(DiaryStore::inRunDirectory().entryPath(date)));
    const WeatherMark mark = weatherMarkOfFile(*file);
    const rtf::Document entry = rtf::read(*file);
    enter(dirs.out);
    const DiaryStore store = DiaryStore::inRunDirectory();
    if (!store.makeDirectoriesFor(date))
        return failure(QStringLiteral("cannot create the folder of %1").arg(store.entryPath(date)));
    ORVO_TRY_STATUS(DiaryStore::writeEntry(store.entryPath(date), rtf::write(entry), mark));
    return QStringLiteral("%1 paragraphs, weather %2")
        .arg(entry.paragraphs.size())
        .arg(QChar::fromLatin1(markByte(mark)));
}

Result<QString> copyAccounts(const RunDirs &dirs)
{
    using namespace orvo::netdisk;
    enter(dirs.in);
    AccountStore from;
    ORVO_TRY_STATUS(from.open(AccountStore::defaultPath()));
    const QList<AccountRecord> records = from.records();
    enter(dirs.out);
    ORVO_TRY_STATUS(AccountStore::createIfMissing(AccountStore::defaultPath()));
    AccountStore to;
    ORVO_TRY_STATUS(to.open(AccountStore::defaultPath()));
    for (const AccountRecord &record : records)
        ORVO_TRY_STATUS(to.add(record));
    return QStringLiteral("%1 accounts").arg(records.size());
}

Result<QString> copyRecipients(const RunDirs &dirs)
{
    using namespace orvo::mailer;
    enter(dirs.in);
    ORVO_TRY_STATUS(readable(RecipientListFile::path()));
    const RecipientEntries entries = RecipientListFile::load();
    enter(dirs.out);
    ORVO_TRY_STATUS(SaveRecipientList(entries, CheckMarks::Keep));
    return QStringLiteral("%1 recipients, %2 checked")
        .arg(entries.size())
        .arg(
            std::count_if(entries.begin(), entries.end(), [](const RecipientEntry &e) { return e.checked; }));
}

// The history is replayed as searches, oldest first; the last keyword
// searched is then the newest one.
Result<QString> copySearchHistory(const RunDirs &dirs)
{
    enter(dirs.in);
    const search::SearchHistory from;
    ORVO_TRY_STATUS(readable(from.path()));
    const QStringList keywords = from.keywords();
    enter(dirs.out);
    const search::SearchHistory to;
    for (const QString &keyword : keywords)
        ORVO_TRY_STATUS(to.add(keyword));
    return QStringLiteral("%1 keywords").arg(keywords.size());
}

// Every file's text passes the GBK codec, which a Windows build takes from the
// system's code pages (GB18030 is code page 54936). It is checked first, on
// Chinese and on the marks the files use as separators and line breaks,
// because without it every file only comes out different.
Result<QString> checkGbkCodec()
{
    const QString text = QStringLiteral("中文⊙んà");
    const QByteArray bytes("\xD6\xD0\xCE\xC4\xA1\xD1\xA4\xF3\xA8\xA4");
    const QByteArray encoded = gbk::encode(text);
    if (encoded != bytes)
        return failure(
            QStringLiteral("%1 encodes as \"%2\"").arg(text, QString::fromLatin1(encoded.toHex(' '))));
    if (gbk::decode(bytes) != text)
        return failure(QStringLiteral("%1 decodes as \"%2\"")
                           .arg(QString::fromLatin1(bytes.toHex(' ')), gbk::decode(bytes)));
    return QStringLiteral("ok");
}

struct Step {
    QString file; // below the run directory, as printed
    std::function<Result<QString>(const RunDirs &)> copy;
};

QList<QDate> diaryDates(const QString &runDirectory)
{
    enter(runDirectory);
    const diary::DiaryStore store = diary::DiaryStore::inRunDirectory();
    QList<QDate> dates;
    for (const QString &yearName : store.yearsWithEntries()) {
        const int year = yearName.left(4).toInt();
        const QList<QList<int>> months = store.daysOfYear(year);
        for (int month = 1; month <= 12; ++month) {
            for (int day : months[month - 1])
                dates.append(QDate(year, month, day));
        }
    }
    return dates;
}

QList<Step> steps(const RunDirs &dirs)
{
    using namespace orvo::calendar;
    using namespace orvo::launcher;
    QList<Step> all = {
        {QStringLiteral("Config.ini"), copySettings},
        {QStringLiteral("MainUsedFiles.xml"),
         [](const RunDirs &d) { return copyCatalogue(d, QuickLaunchCatalogFile); }},
        {QStringLiteral("DATA/Start_Up_Main.XML"),
         [](const RunDirs &d) { return copyCatalogue(d, CommonToolsCatalogFile); }},
        {QStringLiteral("DATA/TIMER_SET.DATA"),
         [](const RunDirs &d) { return copyReminderList(d, AlarmListPath, DailyMarker); }},
        {QStringLiteral("DATA/TIMER_FORGET.DATA"),
         [](const RunDirs &d) { return copyReminderList(d, MemoListPath, DatedMarker); }},
        {QStringLiteral("DATA/TIMER_FORGET.INI"), copyMemoTexts},
        {QStringLiteral("UCARD/Database.edb"), copyAccounts},
        {QStringLiteral("Email_List.xml"), copyRecipients},
        {QStringLiteral("Search_History.xml"), copySearchHistory},
    };
    for (const QDate &date : diaryDates(dirs.in)) {
        enter(dirs.in);
        const QString path = diary::DiaryStore::inRunDirectory().entryPath(date);
        all.append({QDir(dirs.in).relativeFilePath(path),
                    [date](const RunDirs &d) { return copyDiaryEntry(d, date); }});
    }
    return all;
}

void say(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        say(QStringLiteral("usage: orvo_rundir_copy IN_DIR OUT_DIR (OUT_DIR missing or empty)"));
        return 2;
    }
    const RunDirs dirs{QFileInfo(args[1]).absoluteFilePath(), QFileInfo(args[2]).absoluteFilePath()};
    if (!QFileInfo(dirs.in).isDir()) {
        say(QStringLiteral("not a directory: %1").arg(dirs.in));
        return 2;
    }
    // The writers add to a file they find, so the copy goes into an empty folder.
    if (!QDir(dirs.out).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        say(QStringLiteral("not empty: %1").arg(dirs.out));
        return 2;
    }
    if (!QDir().mkpath(dirs.out)) {
        say(QStringLiteral("cannot create %1").arg(dirs.out));
        return 2;
    }

    int failed = 0;
    const Result<QString> codec = checkGbkCodec();
    say(QStringLiteral("GBK codec: ") + (codec ? *codec : QStringLiteral("FAILED: ") + codec.error()));
    failed += codec ? 0 : 1;
    for (const Step &step : steps(dirs)) {
        if (!QFileInfo(QDir(dirs.in).filePath(step.file)).isFile()) {
            say(step.file + QStringLiteral(": absent"));
            continue;
        }
        const Result<QString> copied = step.copy(dirs);
        if (copied) {
            say(step.file + QStringLiteral(": copied, ") + *copied);
        } else {
            say(step.file + QStringLiteral(": FAILED: ") + copied.error());
            ++failed;
        }
    }
    return failed > 0 ? 1 : 0;
}
