/*
 * Gives googletest readable text for failed comparisons of the RTF document model, Qt strings and
 * byte arrays. A Document prints one line per paragraph. Each paragraph prints its format, then
 * each run with its character format, so the output shows where two models part.
 */
#pragma once

#include "diary/rtf/document.h"

#include <QString>

#include <ostream>

// Readable failure output: the RTF model, Qt strings and byte arrays.
namespace orvo::rtf {

inline std::ostream &operator<<(std::ostream &os, const CharFormat &f)
{
    os << "{font=" << f.font.toStdString() << " hp=" << f.halfPoints << (f.bold ? " b" : "")
       << (f.italic ? " i" : "") << (f.underline ? " ul" : "") << (f.strike ? " strike" : "");
    // The colour is printed in hex, and std::dec switches back so later numbers in the same stream
    // print in decimal.
    if (f.colour)
        os << " rgb=" << std::hex << *f.colour << std::dec;
    if (f.script != Script::Normal)
        os << (f.script == Script::Super ? " super" : " sub");
    if (f.raise)
        os << " raise=" << f.raise;
    if (f.protect)
        os << " protect";
    if (!f.link.isEmpty())
        os << " link=" << f.link.toStdString();
    return os << "}";
}

inline std::ostream &operator<<(std::ostream &os, const Paragraph &p)
{
    os << "[align=" << int(p.format.alignment) << " li=" << p.format.leftIndent
       << " ri=" << p.format.rightIndent << " fi=" << p.format.firstLineIndent;
    if (p.format.list.style != ListStyle::None)
        os << " list=" << int(p.format.list.style) << "/" << p.format.list.level << "/"
           << p.format.list.start;
    for (const Run &run : p.runs) {
        os << " \"" << run.text.toStdString() << "\"" << run.format;
        // A picture is shown by type, byte count and size instead of its data, which keeps failure
        // output short.
        if (run.picture)
            os << "<picture " << int(run.picture->type) << " " << run.picture->data.size() << " bytes "
               << run.picture->width << "x" << run.picture->height << ">";
    }
    return os << "]";
}

inline std::ostream &operator<<(std::ostream &os, const Document &d)
{
    for (const Paragraph &p : d.paragraphs)
        os << p << "\n";
    return os;
}

} // namespace orvo::rtf

// PrintTo sits in Qt's namespace so googletest finds it by argument-dependent lookup for QString
// and QByteArray.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"' << b.toStdString() << '"';
}
QT_END_NAMESPACE
