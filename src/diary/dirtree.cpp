/*
 * Removes and copies whole directory trees for the diary store and looks for entry files in them.
 * removeTree first adds owner rights to the root and to everything below it, then deletes
 * recursively. copyTree creates the destination, recurses into sub-directories, then copies each
 * file through copyFile, which writes atomically. Failures are collected into the result instead
 * of stopping the walk.
 */
#include "diary/dirtree.h"

#include "core/atomicfile.h"
#include "diary/diarystore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace orvo::diary {
namespace {

// Hidden and system entries are included so that none escapes the permission pass in removeTree.
constexpr auto AllButLinks = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

void makeWritable(const QString &path, bool directory)
{
    // Owner rights are added to the existing ones, not put in their place; execute on a directory
    // lets its entries be reached and removed.
    QFile::Permissions p = QFile::permissions(path) | QFile::ReadOwner | QFile::WriteOwner;
    if (directory)
        p |= QFile::ExeOwner;
    QFile::setPermissions(path, p);
}

} // namespace

bool copyFile(const QString &source, const QString &destination)
{
    const QFileInfo target(destination);
    if (target.isSymLink())
        return false; // writing would land wherever the link points
    // A source that cannot be opened fails before the destination is touched.
    if (QFile in(source); !in.open(QIODevice::ReadOnly))
        return false;
    if (target.isFile())
        makeWritable(destination, false); // the save would refuse a read-only file
    return copyFileAtomically(source, destination).ok();
}

bool removeTree(const QString &dir)
{
    const QFileInfo root(dir);
    // A link is removed itself, never the directory it points to.
    if (root.isSymLink())
        return QFile::remove(dir);
    // A plain file is left alone: the result is true only when nothing exists at dir, so a missing
    // dir gives true and a file gives false.
    if (!root.isDir())
        return !root.exists();
    makeWritable(dir, true);
    QDirIterator it(dir, AllButLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink())
            makeWritable(info.filePath(), info.isDir());
    }
    return QDir(dir).removeRecursively();
}

bool copyTree(const QString &source, const QString &destination)
{
    if (QFileInfo(destination).isSymLink())
        return false; // never copy into a directory elsewhere
    // A failed mkpath is remembered, but copying still goes on.
    bool ok = QDir().mkpath(destination);
    const QDir from(source);
    const QDir to(destination);
    // NoSymLinks keeps links out of both listings, so they are never copied.
    const auto common = QDir::Hidden | QDir::System | QDir::NoSymLinks;
    for (const QFileInfo &sub : from.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | common, QDir::Name))
        ok = copyTree(sub.filePath(), to.filePath(sub.fileName())) && ok;
    for (const QFileInfo &file : from.entryInfoList(QDir::Files | common, QDir::Name))
        ok = copyFile(file.filePath(), to.filePath(file.fileName())) && ok;
    return ok;
}

bool holdsEntryFiles(const QString &dir)
{
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Stops at the first matching name.
        if (isEntryFileName(it.nextFileInfo().fileName()))
            return true;
    }
    return false;
}

} // namespace orvo::diary
