/*
 * Holds two text helpers: a replace-all whose matching folds only ASCII letters, and a parse of
 * the integer at the start of a text. Matching walks UTF-16 units and steps over surrogate pairs
 * as one character.
 */
#include "core/text.h"

#include <limits>

namespace orvo {
namespace {

char16_t foldAscii(char16_t u)
{
    // Only A to Z are folded; other letters, such as accented ones, must match exactly.
    return u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u;
}

bool matchesAt(const QString &text, qsizetype pos, const QString &find)
{
    if (pos + find.size() > text.size())
        return false;
    for (qsizetype i = 0; i < find.size(); ++i)
        if (foldAscii(text[pos + i].unicode()) != foldAscii(find[i].unicode()))
            return false;
    return true;
}

} // namespace

QString ReplaceAll(const QString &text, const QString &find, const QString &replacement)
{
    if (find.isEmpty())
        return text;
    // Working on UTF-16 characters is matching at character boundaries of the
    // encoded text: each character encodes to its own byte sequence.
    QString out = text;
    qsizetype pos = 0;
    while (pos + find.size() <= out.size()) {
        if (!matchesAt(out, pos, find)) {
            // Stepping over a high surrogate together with its partner keeps a match from starting
            // on the low half of a pair.
            pos += out[pos].isHighSurrogate() ? 2 : 1;
            continue;
        }
        out.replace(pos, find.size(), replacement);
        // Resuming after the inserted text means replacing "a" with "aa" in "a" yields "aa" once
        // instead of looping.
        pos += replacement.size();
    }
    return out;
}

qint64 leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        any = true;
        // Once value nears the limit, further digits are consumed but ignored, so an overlong
        // number stops growing instead of overflowing.
        if (value < (std::numeric_limits<qint64>::max() - 9) / 10)
            value = value * 10 + (text[i].unicode() - u'0');
    }
    // A lone sign or no digits gives 0; "12abc" gives 12.
    if (!any)
        return 0;
    return negative ? -value : value;
}

} // namespace orvo
