#pragma once

#include "diary/diarystore.h"
#include "diary/rtf/reader.h"
#include "diary/rtf/writer.h"
#include "support/testenv.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QStringList>

namespace orvo::diary::test {

// An entry as the rich edit control writes it: GBK text as \'xx bytes.
inline QByteArray richEditEntry(const QByteArray &escapedText, char weather = '1')
{
    return "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
           "\\'cb\\'ce\\'cc\\'e5;}}\r\n{\\*\\generator Riched20 "
           "5.50.99.2050;}\\viewkind4\\uc1\\pard\\lang2052\\f0"
           "\\fs18 " +
           escapedText + "\\par\r\n}\r\n" + weather;
}

// A store in a scratch run directory.
struct ScratchStore {
    orvo::test::ScratchRunDirectory run;
    DiaryStore store{run.file(QStringLiteral("DIARY"))};

    void put(QDate date, const QByteArray &bytes) const
    {
        orvo::test::writeBytes(store.entryPath(date), bytes);
    }
    void put(const QString &relative, const QByteArray &bytes) const
    {
        orvo::test::writeBytes(store.root() + u'/' + relative, bytes);
    }
    // Every file below DIARY, relative and sorted.
    QStringList files() const
    {
        QStringList found;
        QDirIterator it(store.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(QDir(store.root()).relativeFilePath(it.next()));
        found.sort();
        return found;
    }
};

} // namespace orvo::diary::test
