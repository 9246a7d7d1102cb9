#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace orvo {

// A file's path where it must travel as bytes: a dropped file's address, a
// library that opens files by a char path. POSIX systems name files by bytes,
// which need not be text; Windows names them in UTF-16, and what we hand a
// char path to there (our own code, SDL) reads it as UTF-8, never in the
// ANSI code page, which cannot hold every name.
inline QByteArray pathBytes(const QString &path)
{
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

inline QString pathOfBytes(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    return QString::fromUtf8(bytes);
#else
    return QFile::decodeName(bytes);
#endif
}

} // namespace orvo
