#pragma once

#include <QList>
#include <QString>

#include <optional>

// A small rich-text model: what a diary entry can carry. Paragraphs hold runs
// of text that share one character format. Inside a run, a tab is '\t' and a
// line break within the paragraph is U+2028.
namespace orvo::rtf {

// A colour as 0xRRGGBB.
using Rgb = quint32;
constexpr Rgb rgb(int red, int green, int blue)
{
    return (Rgb(red & 0xFF) << 16) | (Rgb(green & 0xFF) << 8) | Rgb(blue & 0xFF);
}
constexpr int redOf(Rgb colour)
{
    return int((colour >> 16) & 0xFF);
}
constexpr int greenOf(Rgb colour)
{
    return int((colour >> 8) & 0xFF);
}
constexpr int blueOf(Rgb colour)
{
    return int(colour & 0xFF);
}

enum class Alignment { Left, Centre, Right, Justify };

// Super- and subscript as the editor draws them: smaller text the font places.
enum class Script { Normal, Super, Sub };

struct CharFormat {
    QString font;        // family name; empty means the document's default font
    int halfPoints = 24; // size in half points, as RTF counts it
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<Rgb> colour; // nothing means the automatic colour
    Script script = Script::Normal;
    int raise = 0;        // half points above the baseline, below when negative (\up, \dn)
    bool protect = false; // the rich edit control refuses to change protected text
    QString link;         // a hyperlink's target ("#name" for a place in the document); empty for none

    bool operator==(const CharFormat &) const = default;
};

enum class ListStyle { None, Bullet, Decimal, LowerLetter, UpperLetter, LowerRoman, UpperRoman };

// A paragraph's place in a bulleted or numbered list.
struct ListFormat {
    ListStyle style = ListStyle::None;
    int level = 0; // nesting depth, 0 to MaxListLevel
    int start = 1; // the number of the list's first item

    bool operator==(const ListFormat &) const = default;
};

struct ParagraphFormat {
    Alignment alignment = Alignment::Left;
    int leftIndent = 0;      // twips
    int rightIndent = 0;     // twips
    int firstLineIndent = 0; // twips, relative to leftIndent
    ListFormat list;

    bool operator==(const ParagraphFormat &) const = default;
};

enum class PictureType { Png, Jpeg };

// A picture inside the text, its file bytes as they came.
struct Picture {
    PictureType type = PictureType::Png;
    QByteArray data;
    int width = 0;  // twips as shown; 0 for the picture's own size
    int height = 0; // twips as shown; 0 for the picture's own size

    bool operator==(const Picture &) const = default;
};

// Text in one format, or one picture (its text is the object replacement character).
struct Run {
    QString text;
    CharFormat format;
    std::optional<Picture> picture;

    bool operator==(const Run &) const = default;
};

struct Paragraph {
    ParagraphFormat format;
    QList<Run> runs;

    QString text() const;
    bool operator==(const Paragraph &) const = default;
};

struct Document {
    QList<Paragraph> paragraphs;

    // The text as an editor shows it: paragraphs joined by "\n", line breaks
    // within a paragraph as "\n" too.
    QString plainText() const;
    bool operator==(const Document &) const = default;
};

// Appends text in the given format to the paragraph, extending its last run
// when the format is the same.
void appendText(Paragraph &paragraph, const QString &text, const CharFormat &format);
// Appends a picture as a run of its own.
void appendPicture(Paragraph &paragraph, Picture picture, const CharFormat &format);

// Limits that both the reader and the writer keep, so a document survives a
// round trip unchanged.
inline constexpr int MinHalfPoints = 2;
inline constexpr int MaxHalfPoints = 3276;
inline constexpr int MaxIndent = 31680; // 22 inches in twips
inline constexpr int MaxListLevel = 8;
inline constexpr int MaxListStart = 32767;

inline int clampHalfPoints(int halfPoints)
{
    return halfPoints < MinHalfPoints   ? MinHalfPoints
           : halfPoints > MaxHalfPoints ? MaxHalfPoints
                                        : halfPoints;
}
inline int clampIndent(int twips)
{
    return twips < -MaxIndent ? -MaxIndent : twips > MaxIndent ? MaxIndent : twips;
}
inline int clampRaise(int halfPoints)
{
    return halfPoints < -MaxHalfPoints  ? -MaxHalfPoints
           : halfPoints > MaxHalfPoints ? MaxHalfPoints
                                        : halfPoints;
}
inline int clampListLevel(int level)
{
    return level < 0 ? 0 : level > MaxListLevel ? MaxListLevel : level;
}
inline int clampListStart(int start)
{
    return start < 0 ? 0 : start > MaxListStart ? MaxListStart : start;
}
// Pictures are shown no larger than the largest indent; 0 is their own size.
inline int clampPictureSize(int twips)
{
    return twips < 0 ? 0 : twips > MaxIndent ? MaxIndent : twips;
}

} // namespace orvo::rtf
