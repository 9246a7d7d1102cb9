#pragma once

#include "core/gbk.h"
#include "support/testenv.h"

#include <QString>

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

} // namespace orvo::test
