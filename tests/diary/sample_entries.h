#pragma once

#include "core/gbk.h"
#include "diary/diarystore.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace orvo::diary::test {

// Text as the rich edit control stores it: GBK bytes above 0x7F as \'xx.
inline QByteArray escapedGbk(const QString &text)
{
    QByteArray out;
    for (char c : gbk::encode(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else
            out += "\\'" + QByteArray::number(byte, 16).rightJustified(2, '0');
    }
    return out;
}

// An entry in the rich edit dialect: a bold, centred heading line and a body,
// then the weather byte.
inline QByteArray sampleEntry(const QString &heading, const QString &body, char weather = '1')
{
    return "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
           "\\'cb\\'ce\\'cc\\'e5;}}\r\n{\\colortbl ;\\red0\\green128\\blue128;}\r\n"
           "\\viewkind4\\uc1\\pard\\qc\\lang2052\\b\\f0\\fs28\\cf1 " +
           escapedGbk(heading) + "\\cf0\\b0\\par\r\n\\pard\\fs21 " + escapedGbk(body) + "\\par\r\n}\r\n" +
           weather;
}

} // namespace orvo::diary::test
