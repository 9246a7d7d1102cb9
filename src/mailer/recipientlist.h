#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvo::mailer {

// One address of the stored recipient list and its check mark.
struct RecipientEntry {
    QString address;
    bool checked = false;

    bool operator==(const RecipientEntry &) const = default;
};
using RecipientEntries = QList<RecipientEntry>;

// Whether a save keeps the check marks or writes every flag as "0".
enum class CheckMarks { Keep, Drop };

// The recipient list file "/Email_List.xml": despite its name one GBK text
// without line breaks, entries joined by "⊙", each the flag "1" or "0", "à"
// and the address. An empty list is an empty file.
namespace RecipientListFile {

QString path();

// The entries of the file's bytes. Pieces without "à" are skipped; a text
// without "⊙" is one piece.
RecipientEntries parse(const QByteArray &bytes);
QByteArray format(const RecipientEntries &entries, CheckMarks marks);

// A missing or unreadable file reads as an empty list.
RecipientEntries load();

} // namespace RecipientListFile

// Rewrites the recipient list file from the entries.
Status SaveRecipientList(const RecipientEntries &entries, CheckMarks marks);

// An address the list accepts: it holds "@", and neither the entry separator
// "⊙" nor a line break, which would split it into other entries when read back.
bool isListAddress(const QString &text);

// The checked addresses joined by ";", without a final ";".
QString checkedRecipientsText(const RecipientEntries &entries);

// The list without its checked entries, the others in their order.
RecipientEntries withoutChecked(const RecipientEntries &entries);

enum class CheckChange { All, Invert, None };
void changeChecks(RecipientEntries &entries, CheckChange change);

} // namespace orvo::mailer
