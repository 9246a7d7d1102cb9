#pragma once

#include <QString>

// Whole-directory operations of the diary store and its backups. Symbolic
// links are never followed: a link inside the store is removed, not its target,
// and is not copied.
namespace orvo::diary {

// Makes every file and directory below dir writable, then deletes dir with all
// its content. Returns false when something stayed; the caller may ignore it.
bool removeTree(const QString &dir);

// Creates destination, copies the tree of each sub-directory of source into the
// sub-directory of the same name, then copies each file, replacing files of the
// same name (atomically, also read-only ones). A missing source leaves an empty
// destination. Returns false when something could not be copied.
bool copyTree(const QString &source, const QString &destination);

// Copies one file, replacing the destination atomically (also a read-only one).
bool copyFile(const QString &source, const QString &destination);

// True when some file below dir (at any depth) has a name ending in ".DIL",
// letters in any case.
bool holdsEntryFiles(const QString &dir);

} // namespace orvo::diary
