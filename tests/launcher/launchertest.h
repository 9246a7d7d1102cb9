#pragma once

#include "core/gbk.h"
#include "support/testenv.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include <ostream>

// Printing Qt texts in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(u'|').toStdString() << ']';
}
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"' << b.toStdString() << '"';
}
QT_END_NAMESPACE

namespace orvo::test {

inline QString fixturePath(const QString &name)
{
    return sourceDir() + QStringLiteral("/tests/launcher/data/") + name;
}

// File text as the catalogues hold it: the text, GBK encoded.
inline QByteArray gbkText(const char *utf8)
{
    return gbk::encode(QString::fromUtf8(utf8));
}

inline const char *Declaration = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n";

// Waits for a file that a started program writes.
inline QByteArray waitForFile(const QString &path, int milliseconds = 10000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray content = file.readAll();
            if (content.endsWith('\n'))
                return content;
        }
        QThread::msleep(20);
    }
    return {};
}

} // namespace orvo::test
