/*
 * Reads and writes the stored recipient list as one GBK text, and holds the list operations the
 * window applies to its entries. load() reads the bytes through readWholeFile() and parse().
 * SaveRecipientList() formats the entries and replaces the file in one atomic write. The
 * separators "⊙" and "à" are the only structure the text has, so addresses must not hold "⊙".
 */
#include "mailer/recipientlist.h"

#include "core/atomicfile.h"
#include "core/gbk.h"
#include "core/rundir.h"

namespace orvo::mailer {
namespace {

const QString EntrySeparator = QStringLiteral("⊙");
const QString FlagSeparator = QStringLiteral("à");

// A piece "flag à address": the address is everything after the first "à".
void addPiece(RecipientEntries &entries, const QString &piece)
{
    // Splits at the first "à" only: "1àa@x" gives the flag "1" and the address "a@x", and an
    // address that contains "à" stays whole.
    const qsizetype at = piece.indexOf(FlagSeparator);
    if (at < 0)
        return;
    // Only "1" counts as checked; "0" or any other flag reads as unchecked.
    entries.append({piece.mid(at + FlagSeparator.size()), piece.left(at) == QLatin1String("1")});
}

} // namespace

namespace RecipientListFile {

QString path()
{
    return dataPath(QStringLiteral("/Email_List.xml"));
}

RecipientEntries parse(const QByteArray &bytes)
{
    const QString text = gbk::decode(bytes);
    RecipientEntries entries;
    // For example, "1àa@x⊙0àb@y" gives a@x checked and b@y unchecked. An empty file gives an empty
    // text without "à", and so an empty list.
    if (text.contains(EntrySeparator)) {
        for (const QString &piece : text.split(EntrySeparator))
            addPiece(entries, piece);
    } else {
        addPiece(entries, text);
    }
    return entries;
}

QByteArray format(const RecipientEntries &entries, CheckMarks marks)
{
    QStringList pieces;
    pieces.reserve(entries.size());
    for (const RecipientEntry &entry : entries) {
        // With Drop, a checked entry is still written, but as "0àa@x".
        const bool checked = entry.checked && marks == CheckMarks::Keep;
        pieces << (checked ? QStringLiteral("1") : QStringLiteral("0")) + FlagSeparator + entry.address;
    }
    // An empty list joins to an empty text, which is saved as an empty file.
    return gbk::encode(pieces.join(EntrySeparator));
}

RecipientEntries load()
{
    Result<QByteArray> bytes = readWholeFile(path());
    return bytes ? parse(*bytes) : RecipientEntries{};
}

} // namespace RecipientListFile

Status SaveRecipientList(const RecipientEntries &entries, CheckMarks marks)
{
    return writeFileAtomically(RecipientListFile::path(), RecipientListFile::format(entries, marks));
}

bool isListAddress(const QString &text)
{
    return text.contains(QLatin1Char('@')) && !text.contains(EntrySeparator) &&
           !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'));
}

QString checkedRecipientsText(const RecipientEntries &entries)
{
    QStringList checked;
    for (const RecipientEntry &entry : entries) {
        if (entry.checked)
            checked << entry.address;
    }
    // Checked a@x and b@y give "a@x;b@y"; none checked gives an empty text.
    return checked.join(QLatin1Char(';'));
}

RecipientEntries withoutChecked(const RecipientEntries &entries)
{
    RecipientEntries kept;
    for (const RecipientEntry &entry : entries) {
        if (!entry.checked)
            kept.append(entry);
    }
    return kept;
}

void changeChecks(RecipientEntries &entries, CheckChange change)
{
    for (RecipientEntry &entry : entries)
        entry.checked = change == CheckChange::All    ? true
                        : change == CheckChange::None ? false
                                                      : !entry.checked;
}

} // namespace orvo::mailer
