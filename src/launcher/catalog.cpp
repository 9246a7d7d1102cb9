#include "launcher/catalog.h"

#include "core/rundir.h"
#include "launcher/catalogdocument.h"
#include "launcher/itempicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvo::launcher {

namespace {

Error refused(const QString &what)
{
    return failure(QStringLiteral("未执行: ") + what);
}

QString categoryPath(const QString &category)
{
    return RootName + u'/' + category;
}
QString itemPath(const QString &category, const QString &item)
{
    return categoryPath(category) + u'/' + item;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Loads the file; when that fails, a file that exists but cannot be read is
// moved aside (so a damaged catalogue is never lost silently) and the document
// starts afresh with the root alone.
CatalogDocument loadOrCreate(const QString &file)
{
    CatalogDocument doc;
    if (doc.load(file).ok())
        return doc;
    if (QFileInfo(file).isFile()) {
        const QString kept = UnreadableCopyPath(file);
        QFile::remove(kept);
        QFile::rename(file, kept);
    }
    doc.create(RootName);
    return doc;
}

CatalogDocument loadOnly(const QString &file)
{
    CatalogDocument doc;
    // A catalog that cannot be read is an empty one.
    std::ignore = doc.load(file);
    return doc;
}

bool sameFile(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

Status save(const CatalogDocument &doc, const QString &file)
{
    // The common-tools catalogue lives in DATA, which a fresh install lacks.
    if (sameFile(file, CommonToolsCatalogFile()))
        QDir().mkpath(QFileInfo(file).absolutePath());
    return doc.save(file);
}

// Saves, and reports the refusal when the change itself did not happen.
Status saveAfter(bool changed, const CatalogDocument &doc, const QString &file, const QString &what)
{
    const Status saved = save(doc, file);
    if (!saved.ok())
        return saved;
    return changed ? success() : Status(refused(what));
}

void setOrAppend(CatalogDocument &doc, const QString &item, const QString &child, const QString &text)
{
    if (!doc.setText(item + u'/' + child, text))
        doc.insert(item, child, text);
}

} // namespace

QString QuickLaunchCatalogFile()
{
    return dataPath(QStringLiteral("\\MainUsedFiles.xml"));
}
QString CommonToolsCatalogFile()
{
    return dataPath(QStringLiteral("/DATA/Start_Up_Main.XML"));
}
QString UnreadableCopyPath(const QString &file)
{
    return file + QStringLiteral(".bad");
}

QStringList CategoryNames(const QString &file)
{
    return loadOnly(file).childNames(RootName);
}

QStringList ItemNames(const QString &category, const QString &file)
{
    return loadOnly(file).childNames(categoryPath(category));
}

QString GetItemPath(const QString &category, const QString &item, const QString &file)
{
    return loadOnly(file).text(itemPath(category, item) + u'/' + PathElement);
}

QString GetItemIcon(const QString &category, const QString &item, const QString &file)
{
    return loadOnly(file).text(itemPath(category, item) + u'/' + IconElement);
}

Status AddCategory(const QString &name, const QString &file)
{
    CatalogDocument doc = loadOrCreate(file);
    const bool added = doc.insert(RootName, name, QString());
    return saveAfter(added, doc, file, QStringLiteral("添加分类"));
}

Status AddCategoryIfMissing(const QString &name, const QString &file)
{
    if (CategoryNames(file).contains(name))
        return success();
    return AddCategory(name, file);
}

Status AddItem(const QString &category, const QString &name, const QString &icon, const QString &path,
               const QString &file)
{
    if (category.isEmpty() || name.isEmpty())
        return refused(QStringLiteral("分类或名称为空"));
    CatalogDocument doc = loadOrCreate(file);
    const bool added = doc.insert(categoryPath(category), name, QString());
    if (added) {
        // The children go to the first item of that name, as every lookup does.
        const QString item = itemPath(category, name);
        doc.insert(item, PathElement, path);
        doc.insert(item, IconElement, icon);
    }
    return saveAfter(added, doc, file, QStringLiteral("添加项目"));
}

Status ModifyItem(const QString &category, const QString &oldName, const QString &newName,
                  const QString &newPath, const QString &newIcon, const QString &file)
{
    if (category.isEmpty() || isBlank(newName))
        return refused(QStringLiteral("分类或新名称为空"));
    // A name the file cannot carry would only send the new texts elsewhere.
    if (!CatalogDocument::isStorableName(newName))
        return refused(QStringLiteral("名称不能保存"));
    CatalogDocument doc = loadOnly(file);
    const QString item = itemPath(category, newName);
    // Paths reach the first item of a name, so after taking the name of
    // another item the new texts would go to that one (and its picture would
    // be deleted) while this one kept its old path.
    const bool renaming = !isBlank(oldName);
    if (renaming && newName != oldName && doc.contains(item))
        return refused(QStringLiteral("分类中已有同名项目"));
    bool changed = renaming && doc.rename(itemPath(category, oldName), newName);
    if (!newPath.isEmpty() && doc.contains(item)) {
        setOrAppend(doc, item, PathElement, newPath);
        changed = true;
    }
    if (!newIcon.isEmpty() && doc.contains(item)) {
        const QString oldIcon = doc.text(item + u'/' + IconElement);
        if (!oldIcon.isEmpty() && oldIcon != newIcon)
            DeleteItemPicture(oldIcon);
        setOrAppend(doc, item, IconElement, newIcon);
        changed = true;
    }
    return saveAfter(changed, doc, file, QStringLiteral("修改项目"));
}

Status DeleteItem(const QString &category, const QString &name, const QString &file)
{
    if (category.isEmpty() || name.isEmpty())
        return refused(QStringLiteral("分类或名称为空"));
    CatalogDocument doc = loadOnly(file);
    const QString item = itemPath(category, name);
    const QString icon = doc.text(item + u'/' + IconElement);
    if (!icon.isEmpty())
        DeleteItemPicture(icon);
    const bool removed = doc.remove(item);
    return saveAfter(removed, doc, file, QStringLiteral("删除项目"));
}

Status RenameCategory(const QString &oldName, const QString &newName, const QString &file)
{
    if (oldName.isEmpty())
        return refused(QStringLiteral("没有选定分类"));
    CatalogDocument doc = loadOrCreate(file);
    const bool renamed = doc.rename(categoryPath(oldName), newName);
    return saveAfter(renamed, doc, file, QStringLiteral("修改分类"));
}

Status DeleteCategory(const QString &name, const QString &file)
{
    CatalogDocument doc = loadOrCreate(file);
    const bool removed = doc.remove(categoryPath(name));
    return saveAfter(removed, doc, file, QStringLiteral("删除分类"));
}

} // namespace orvo::launcher
