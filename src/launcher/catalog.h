#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

// The two launch catalogues: categories of items, each item with the command
// it starts ("路径") and the relative path of its picture ("图标").
//
// Every routine takes the catalogue file as its last argument, loads it afresh
// and, where it changes something, saves it back. Nothing is shown to the
// user; the Status results say what happened for callers that care.
namespace orvo::launcher {

inline const QString RootName = QStringLiteral("所有分类");
inline const QString PathElement = QStringLiteral("路径");
inline const QString IconElement = QStringLiteral("图标");
inline const QString CommonToolsCategory = QStringLiteral("常用工具");

// RunDirectory + "\MainUsedFiles.xml" and RunDirectory + "/DATA/Start_Up_Main.XML".
QString QuickLaunchCatalogFile();
QString CommonToolsCatalogFile();

QStringList CategoryNames(const QString &file);
// The item names of a category; for the empty name, the category names.
QStringList ItemNames(const QString &category, const QString &file);
QString GetItemPath(const QString &category, const QString &item, const QString &file);
QString GetItemIcon(const QString &category, const QString &item, const QString &file);

// The changing routines. Refusals (empty names, names the file cannot carry,
// paths that do not resolve) return an error; where the table of routines
// says so the file is rewritten all the same. ModifyItem refuses to give an
// item the name another item of its category already has.
Status AddCategory(const QString &name, const QString &file);
// AddCategory unless the file already holds the category; a file that cannot
// be read counts as holding none, so it is set aside and a new one made.
Status AddCategoryIfMissing(const QString &name, const QString &file);
Status AddItem(const QString &category, const QString &name, const QString &icon, const QString &path,
               const QString &file);
Status ModifyItem(const QString &category, const QString &oldName, const QString &newName,
                  const QString &newPath, const QString &newIcon, const QString &file);
Status DeleteItem(const QString &category, const QString &name, const QString &file);
Status RenameCategory(const QString &oldName, const QString &newName, const QString &file);
Status DeleteCategory(const QString &name, const QString &file);

// Where a load-or-create routine keeps an existing file it could not read
// before writing a new one in its place.
QString UnreadableCopyPath(const QString &file);

} // namespace orvo::launcher
