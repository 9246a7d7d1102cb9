/*
 * Parses RTF bytes into a Document with a single-pass Reader. run scans the input one character at
 * a time: a brace pushes or pops a copy of GroupState, a backslash leads to a control word or
 * symbol, and any other byte goes to textByte. Each group's destination decides where words and
 * bytes go: to the text, the font or colour table, list definitions, picture data, a field
 * instruction, or nowhere. Text bytes gather in m_pendingBytes under one code page until flush
 * decodes them and appends them with the current formats; every control word, group boundary and
 * inserted character flushes first. Input that does not start with {\rtf is read as plain text in
 * code page 936.
 */
#include "diary/rtf/reader.h"

#include "diary/rtf/codepages.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>

namespace orvo::rtf {
namespace {

// Matches CharFormat's default of 24 half points, so text with no \fs gets the model's default
// size.
constexpr int DefaultHalfPoints = 24;
constexpr int DefaultCodePage = 936; // the system code page the diary lives in
// Caps the saved GroupState stack; deeper groups are only counted, in m_overflowDepth.
constexpr int MaxGroupDepth = 256;
// A longer word is cut to this many letters, which is more than any name in the table has, so a
// cut word looks up as Unknown.
constexpr int MaxWordLength = 32;
// Digits past the tenth are read but ignored, and the value is then capped at INT_MAX, so
// \fs99999999999 reads as 2147483647 before clamping.
constexpr int MaxDigits = 10;
constexpr int MaxUnicodeSkip = 16;
// Caps how many instruction bytes a field keeps; further bytes are dropped.
constexpr int MaxFieldInstruction = 4096;

// Where the current group's words and bytes go. It is part of GroupState, so closing a group
// brings back the outer group's destination.
enum class Destination {
    Text,
    Skip,
    FontTable,
    ColourTable,
    ListNumbering,     // {\*\pn ...}: the paragraph's bullet or numbering (rich edit, Word 6)
    ListTable,         // {\*\listtable ...}: the lists paragraphs refer to with \ls (Word 97 and later)
    ListOverrideTable, // \ls numbers to list ids
    Picture,
    FieldInstruction, // {\*\fldinst ...}: what a field is, here a hyperlink's target
};

// What a control word means after lookup. Several RTF words share one Word: \sect, \page and \row
// all end a paragraph like \par.
enum class Word {
    Unknown,
    Bin,
    // header and tables
    AnsiCodePage,
    DefaultFont,
    Mac,
    Pc,
    Pca,
    FontTable,
    ColourTable,
    Font,
    FontCharset,
    Red,
    Green,
    Blue,
    SkipGroup,
    // text
    Par,
    Line,
    Tab,
    Unicode,
    UnicodeSkip,
    Special,
    // character format
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    FontSize,
    Colour,
    Plain,
    // paragraph format
    Pard,
    AlignLeft,
    AlignCentre,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    // more character format
    Super,
    Sub,
    NoSuperSub,
    Up,
    Down,
    Protect,
    // bullets and numbering, rich edit style
    Pn,
    PnBullet,
    PnBody,
    PnLevel,
    PnStyle,
    PnStart,
    // bullets and numbering, list table style
    ListTableWord,
    ListOverrideTableWord,
    List,
    ListLevel,
    LevelNumberStyle,
    LevelStartAt,
    ListId,
    ListOverride,
    ParagraphListLevel,
    // fields
    Field,
    FieldInstructionWord,
    FieldResult,
    // pictures
    ShapePicture,
    Pict,
    PngBlip,
    JpegBlip,
    PictureWidth,
    PictureHeight,
    PictureWidthGoal,
    PictureHeightGoal,
    PictureScaleX,
    PictureScaleY,
};

struct WordInfo {
    Word word;
    char16_t special = 0; // the character a Special word stands for, or a PnStyle's ListStyle
};

// Stores a ListStyle in WordInfo::special; listNumberingWord casts it back.
constexpr char16_t styleCode(ListStyle style)
{
    return static_cast<char16_t>(style);
}

const QHash<QByteArray, WordInfo> &words()
{
    // Built once, on the first call.
    static const QHash<QByteArray, WordInfo> table = [] {
        QHash<QByteArray, WordInfo> t{
            {"bin", {Word::Bin}},
            {"ansicpg", {Word::AnsiCodePage}},
            {"deff", {Word::DefaultFont}},
            {"mac", {Word::Mac}},
            {"pc", {Word::Pc}},
            {"pca", {Word::Pca}},
            {"fonttbl", {Word::FontTable}},
            {"colortbl", {Word::ColourTable}},
            {"f", {Word::Font}},
            {"fcharset", {Word::FontCharset}},
            {"red", {Word::Red}},
            {"green", {Word::Green}},
            {"blue", {Word::Blue}},
            {"par", {Word::Par}},
            {"sect", {Word::Par}},
            {"page", {Word::Par}},
            {"row", {Word::Par}},
            {"line", {Word::Line}},
            {"tab", {Word::Tab}},
            {"cell", {Word::Tab}},
            {"u", {Word::Unicode}},
            {"uc", {Word::UnicodeSkip}},
            {"b", {Word::Bold}},
            {"i", {Word::Italic}},
            // Bold and italic of the associated font: other writers mark Chinese text so.
            {"ab", {Word::Bold}},
            {"ai", {Word::Italic}},
            {"ul", {Word::Underline}},
            {"ulnone", {Word::UnderlineNone}},
            {"strike", {Word::Strike}},
            {"striked", {Word::Strike}},
            {"fs", {Word::FontSize}},
            {"cf", {Word::Colour}},
            {"plain", {Word::Plain}},
            {"pard", {Word::Pard}},
            {"ql", {Word::AlignLeft}},
            {"qc", {Word::AlignCentre}},
            {"qr", {Word::AlignRight}},
            {"qj", {Word::AlignJustify}},
            {"li", {Word::LeftIndent}},
            {"ri", {Word::RightIndent}},
            {"fi", {Word::FirstIndent}},
            {"super", {Word::Super}},
            {"sub", {Word::Sub}},
            {"nosupersub", {Word::NoSuperSub}},
            {"up", {Word::Up}},
            {"dn", {Word::Down}},
            {"protect", {Word::Protect}},
            {"pn", {Word::Pn}},
            {"pnlvlblt", {Word::PnBullet}},
            {"pnlvlbody", {Word::PnBody}},
            {"pnlvl", {Word::PnLevel}},
            {"pndec", {Word::PnStyle, styleCode(ListStyle::Decimal)}},
            {"pnlcltr", {Word::PnStyle, styleCode(ListStyle::LowerLetter)}},
            {"pnucltr", {Word::PnStyle, styleCode(ListStyle::UpperLetter)}},
            {"pnlcrm", {Word::PnStyle, styleCode(ListStyle::LowerRoman)}},
            {"pnucrm", {Word::PnStyle, styleCode(ListStyle::UpperRoman)}},
            {"pnstart", {Word::PnStart}},
            {"listtable", {Word::ListTableWord}},
            {"listoverridetable", {Word::ListOverrideTableWord}},
            {"list", {Word::List}},
            {"listlevel", {Word::ListLevel}},
            {"levelnfc", {Word::LevelNumberStyle}},
            {"levelnfcn", {Word::LevelNumberStyle}},
            {"levelstartat", {Word::LevelStartAt}},
            {"listid", {Word::ListId}},
            {"ls", {Word::ListOverride}},
            {"ilvl", {Word::ParagraphListLevel}},
            {"shppict", {Word::ShapePicture}},
            {"pict", {Word::Pict}},
            {"field", {Word::Field}},
            {"fldinst", {Word::FieldInstructionWord}},
            {"fldrslt", {Word::FieldResult}},
            {"pngblip", {Word::PngBlip}},
            {"jpegblip", {Word::JpegBlip}},
            {"picw", {Word::PictureWidth}},
            {"pich", {Word::PictureHeight}},
            {"picwgoal", {Word::PictureWidthGoal}},
            {"pichgoal", {Word::PictureHeightGoal}},
            {"picscalex", {Word::PictureScaleX}},
            {"picscaley", {Word::PictureScaleY}},
            {"emdash", {Word::Special, 0x2014}},
            {"endash", {Word::Special, 0x2013}},
            {"bullet", {Word::Special, 0x2022}},
            {"lquote", {Word::Special, 0x2018}},
            {"rquote", {Word::Special, 0x2019}},
            {"ldblquote", {Word::Special, 0x201C}},
            {"rdblquote", {Word::Special, 0x201D}},
            {"emspace", {Word::Special, 0x2003}},
            {"enspace", {Word::Special, 0x2002}},
            {"qmspace", {Word::Special, 0x2005}},
        };
        // All these underline kinds read as a plain underline, since CharFormat has only on or
        // off.
        for (const char *underline :
             {"uld", "uldb", "uldash", "uldashd", "uldashdd", "ulhwave", "ulldash", "ulth", "ulthd",
              "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            t.insert(underline, {Word::Underline});
        // Destinations whose content is not part of the text.
        for (const char *skipped :
             {"stylesheet",   "info",       "object",     "objdata",   "header",    "headerl",
              "headerr",      "headerf",    "footer",     "footerl",   "footerr",   "footerf",
              "footnote",     "annotation", "pntext",     "pntxta",    "pntxtb",    "listtext",
              "revtbl",       "rsidtbl",    "xmlnstbl",   "filetbl",   "themedata", "colorschememapping",
              "latentstyles", "datastore",  "nonshppict", "shp",       "shpinst",   "generator",
              "author",       "operator",   "title",      "subject",   "keywords",  "comment",
              "doccomm",      "company",    "template",   "userprops", "bkmkstart", "bkmkend",
              "atnid",        "txe",        "xe",         "tc"})
            t.insert(skipped, {Word::SkipGroup});
        return t;
    }();
    return table;
}

// Control words by first letter: a reader looks up thousands of words per
// entry, and a short scan of one letter's words beats hashing each one.
WordInfo lookUp(const QByteArray &word)
{
    using Bucket = QList<std::pair<QByteArray, WordInfo>>;
    // Every key in the table starts with a lowercase letter, and the bucket index key[0] - 'a'
    // relies on that.
    static const std::array<Bucket, 26> buckets = [] {
        std::array<Bucket, 26> b;
        const QHash<QByteArray, WordInfo> &all = words();
        for (auto it = all.begin(); it != all.end(); ++it)
            b[static_cast<std::size_t>(it.key()[0] - 'a')].append({it.key(), it.value()});
        for (Bucket &bucket : b) // shortest first: the common words are short
            std::sort(bucket.begin(), bucket.end(),
                      [](const auto &x, const auto &y) { return x.first.size() < y.first.size(); });
        return b;
    }();
    // readControl also accepts words starting A–Z; these have no bucket and read as Unknown.
    if (word.isEmpty() || word[0] < 'a' || word[0] > 'z')
        return {Word::Unknown};
    // A linear scan of one letter's bucket: \b checks the 'b' bucket, where "b" comes first
    // because it is the shortest name.
    for (const auto &[name, info] : buckets[static_cast<std::size_t>(word[0] - 'a')])
        if (name == word)
            return info;
    return {Word::Unknown};
}

// Everything a group inherits and gets back. openGroup pushes a copy and closeGroup pops it, so
// format changes made inside {...} end with the group.
struct GroupState {
    Destination destination = Destination::Text;
    int font = -1; // index into the font table; -1 is the default font
    int halfPoints = DefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int colour = 0; // index into the colour table; 0 is automatic
    Script script = Script::Normal;
    int raise = 0;
    bool protect = false;
    QString link; // inside a hyperlink field's result
    ParagraphFormat paragraph;
    int listOverride = 0; // \ls: the list table's list this paragraph belongs to; 0 for none
    int listLevel = 0;    // \ilvl
    int unicodeSkip = 1;

    // Used by \plain: resets the character format but keeps destination, link and unicodeSkip.
    void resetCharacterFormat()
    {
        font = -1;
        halfPoints = DefaultHalfPoints;
        bold = italic = underline = strike = protect = false;
        colour = 0;
        script = Script::Normal;
        raise = 0;
    }
    // Used by \pard: also drops the \ls and \ilvl list references.
    void resetParagraphFormat()
    {
        paragraph = {};
        listOverride = listLevel = 0;
    }
};

// A \pict group as it is read.
struct PictureBeingRead {
    std::optional<PictureType> type; // nothing for kinds the editor cannot show (metafiles, bitmaps)
    QByteArray hex;
    QByteArray binary; // data given with \bin instead of hex digits
    // From \picw and \pich.
    int pixelWidth = 0;
    int pixelHeight = 0;
    int goalWidth = 0; // twips
    int goalHeight = 0;
    int scaleX = 100; // percent
    int scaleY = 100;
};

// The shown size in twips: the goal size, else the pixels at 96 dots per inch, scaled.
int shownSize(int goal, int pixels, int scale)
{
    // A goal in twips wins; otherwise 15 twips per pixel. For example, 200 pixels at scale 50 give
    // 200 * 15 * 50 / 100 = 1500 twips. qint64 keeps large pixel counts times scale from
    // overflowing.
    const qint64 base = goal > 0 ? goal : qint64(pixels) * 15;
    // Capped at MaxIndent before the cast to int; a scale of 0 gives 0, which the model reads as
    // the picture's own size.
    return clampPictureSize(int(std::min<qint64>(base * scale / 100, MaxIndent)));
}

// The list style of a list table level's \levelnfc.
ListStyle styleOfNumberFormat(int format)
{
    // Any format not listed reads as Decimal.
    switch (format) {
    case 1:
        return ListStyle::UpperRoman;
    case 2:
        return ListStyle::LowerRoman;
    case 3:
        return ListStyle::UpperLetter;
    case 4:
        return ListStyle::LowerLetter;
    case 23:
        return ListStyle::Bullet;
    case 255:
        return ListStyle::None;
    default:
        return ListStyle::Decimal;
    }
}

// Destinations a "\*" may open that the reader understands.
bool isKnownOptionalDestination(Word word)
{
    // After \*, only these words keep the group; any other word turns it into Skip.
    return word == Word::Pn || word == Word::ListTableWord || word == Word::ListOverrideTableWord ||
           word == Word::ShapePicture || word == Word::Pict || word == Word::FieldInstructionWord;
}

// A field instruction's words; a quoted argument is one word, "\x" inside it is x.
QStringList fieldWords(const QString &instruction)
{
    // For the instruction HYPERLINK "a b" \l "c" the words are HYPERLINK, a b, \l and c.
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (qsizetype i = 0; i < instruction.size(); ++i) {
        const QChar c = instruction[i];
        // A backslash escapes only inside quotes; outside them, \l stays a word of its own.
        if (quoted && c == u'\\' && i + 1 < instruction.size()) {
            word += instruction[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            // inWord is set at a quote, so an empty pair "" still gives an empty word.
            inWord = true;
        } else if (!quoted && c.isSpace()) {
            if (inWord)
                words.append(std::exchange(word, {}));
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

// The target of a HYPERLINK field, "#name" for a place in the document (\l);
// empty for other fields.
QString linkOfField(const QString &instruction)
{
    const QStringList words = fieldWords(instruction);
    if (words.isEmpty() || words[0].compare(QLatin1String("HYPERLINK"), Qt::CaseInsensitive) != 0)
        return {};
    QString target;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString &word = words[i];
        // A \l target is returned at once as "#c", even if a plain target came earlier.
        if (word == QLatin1String("\\l") && i + 1 < words.size())
            return u'#' + words[i + 1];
        if (word == QLatin1String("\\o") || word == QLatin1String("\\t"))
            ++i; // a tip or a target frame
        else if (!word.startsWith(u'\\') && target.isEmpty())
            target = word;
    }
    return target;
}

struct FontEntry {
    QString name;
    int codePage = 0; // 0: the document's code page
};

// Opening converters costs more than reading a short entry: each thread keeps one set.
CodePageDecoder &threadDecoder()
{
    // thread_local gives each thread its own decoder, so the converters cached in its hash are
    // never shared between threads.
    thread_local CodePageDecoder decoder;
    return decoder;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
// A flag word without a number turns the flag on, and \b0 turns it off.
bool flagValue(std::optional<int> param)
{
    return !param || *param != 0;
}

// A one-shot parser: build it on the input and call run once. It keeps a reference to the input,
// which must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray &input) : m_in(input) {}
    Document run(qsizetype start);

private:
    void openGroup();
    bool closeGroup();
    void readControl();
    void controlWord(const QByteArray &word, std::optional<int> param);
    void destinationWord(Word word, std::optional<int> param);
    void listNumberingWord(const WordInfo &info, std::optional<int> param);
    void listTableWord(Word word, std::optional<int> param);
    void pictureWord(Word word, std::optional<int> param);
    void textWord(const WordInfo &info, std::optional<int> param);
    void moreTextWord(Word word, std::optional<int> param);
    void settleOptionalDestination();
    void finishPicture();
    void controlSymbol(char c);
    void textByte(char c);
    void appendChars(const QString &chars);
    void endParagraph();
    void flush();
    void commitFontName();
    void commitColour();
    CharFormat currentCharFormat() const;
    ParagraphFormat currentParagraphFormat() const;
    int currentCodePage() const;
    // A group without \f uses the font set by \deff.
    int fontIndex() const { return m_state.font < 0 ? m_defaultFont : m_state.font; }

    const QByteArray &m_in;
    qsizetype m_pos = 0;
    QList<GroupState> m_stack;
    // Groups opened past MaxGroupDepth, never pushed; their closing braces only count this down.
    int m_overflowDepth = 0;
    GroupState m_state;
    int m_fallbackToSkip = 0;
    bool m_optionalDestination = false; // a "\*" waits for the word that names the destination

    QHash<int, FontEntry> m_fonts;
    // The \f number whose name m_fontName is collecting; -1 between entries.
    int m_fontBeingDefined = -1;
    QByteArray m_fontName;
    // Colour table entries in order; when the table starts with ';', entry 0 is the automatic
    // colour.
    QList<std::optional<Rgb>> m_colours;
    // Red, green and blue of the colour being defined; -1 means not given.
    int m_rgb[3] = {-1, -1, -1};
    int m_defaultFont = 0;
    int m_codePage = DefaultCodePage;
    QHash<int, QList<ListFormat>> m_listDefinitions; // list id to its levels
    QList<ListFormat> m_levelsBeingRead;
    QHash<int, int> m_listOfOverride; // \ls number to list id
    // The \listid read last in the override table; the \ls that follows is mapped to it.
    int m_overrideListId = 0;
    PictureBeingRead m_picture;
    QByteArray m_fieldInstruction;
    QString m_fieldLink; // of the field being read

    // Text bytes not yet decoded, all in m_pendingCodePage, kept until flush.
    QByteArray m_pendingBytes;
    int m_pendingCodePage = DefaultCodePage;
    CodePageDecoder &m_decoder = threadDecoder();
    Paragraph m_paragraph;
    Document m_document;
};

Document Reader::run(qsizetype start)
{
    m_pos = start;
    while (m_pos < m_in.size()) {
        const char c = m_in[m_pos++];
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            if (closeGroup())
                m_pos = m_in.size(); // the document ends here; trailing bytes are not RTF
            break;
        case '\\':
            readControl();
            break;
        // Raw line ends are not text in RTF; only \par or an escaped line end ends a paragraph.
        case '\r':
        case '\n':
        case '\0':
            break;
        default:
            textByte(c);
        }
    }
    // Text after the last \par becomes a final paragraph. An empty one is dropped, so input ending
    // in \par gives no trailing empty paragraph.
    flush();
    if (!m_paragraph.runs.isEmpty())
        m_document.paragraphs.append(m_paragraph);
    return std::move(m_document);
}

void Reader::openGroup()
{
    // Flushes before the state changes, so pending bytes keep the format they were read in.
    flush();
    // A '{' straight after \* means no known word named the destination, so the current group and
    // the new one are skipped.
    settleOptionalDestination();
    m_fallbackToSkip = 0;
    if (m_stack.size() >= MaxGroupDepth) {
        ++m_overflowDepth; // deeper groups share their parent's state
        return;
    }
    m_stack.append(m_state);
}

// Returns true when the outermost group closed.
bool Reader::closeGroup()
{
    flush();
    m_fallbackToSkip = 0;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return false;
    }
    // A \* that nothing answered does not reach past its group.
    m_optionalDestination = false;
    // The last font entry may lack its ';', so its name is committed when a group closes in the
    // font table.
    if (m_state.destination == Destination::FontTable)
        commitFontName();
    // A '}' with nothing pushed also ends the document.
    if (m_stack.isEmpty())
        return true;
    // The outer state comes back, while closing keeps the inner one for the checks below.
    const GroupState closing = std::exchange(m_state, m_stack.takeLast());
    // A {\*\pn} group describes the paragraph of the group around it.
    if (closing.destination == Destination::ListNumbering && m_state.destination == Destination::Text)
        m_state.paragraph.list = closing.paragraph.list;
    // The picture is added only when its group closes into text. In {\*\shppict{\pict ...}} the
    // \pict group closes into the \shppict group, which is still Text.
    if (closing.destination == Destination::Picture && m_state.destination == Destination::Text)
        finishPicture();
    // Decoded only when the outermost instruction group closes, so bytes of nested groups inside
    // \fldinst join the same instruction. \fldrslt later reads the link from m_fieldLink.
    if (closing.destination == Destination::FieldInstruction &&
        m_state.destination != Destination::FieldInstruction)
        m_fieldLink = linkOfField(m_decoder.decode(currentCodePage(), std::exchange(m_fieldInstruction, {})));
    return m_stack.isEmpty();
}

void Reader::readControl()
{
    if (m_pos >= m_in.size())
        return;
    const char first = m_in[m_pos];
    // \'hh is one byte given as two hex digits: \'b0 is byte 0xB0, decoded later together with the
    // other text bytes.
    if (first == '\'') {
        ++m_pos;
        const int high = m_pos < m_in.size() ? hexValue(m_in[m_pos]) : -1;
        const int low = m_pos + 1 < m_in.size() ? hexValue(m_in[m_pos + 1]) : -1;
        if (high < 0 || low < 0) {
            m_pos += high < 0 ? 0 : 1; // a truncated escape stands for nothing
            return;
        }
        m_pos += 2;
        textByte(static_cast<char>(high * 16 + low));
        return;
    }
    // A control symbol is one non-letter character, such as \~, \* or \{.
    if (!isLetter(first)) {
        ++m_pos;
        controlSymbol(first);
        return;
    }
    const qsizetype wordStart = m_pos;
    while (m_pos < m_in.size() && isLetter(m_in[m_pos]))
        ++m_pos;
    // fromRawData shares m_in's bytes without copying; the word is used only during controlWord.
    const QByteArray word = QByteArray::fromRawData(m_in.constData() + wordStart,
                                                    std::min<qsizetype>(m_pos - wordStart, MaxWordLength));
    std::optional<int> param;
    // A '-' belongs to the number only when a digit follows; otherwise it stays for the next step.
    const bool negative = m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && isDigit(m_in[m_pos + 1]);
    if (negative)
        ++m_pos;
    if (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
        qint64 value = 0;
        int digits = 0;
        for (; m_pos < m_in.size() && isDigit(m_in[m_pos]); ++m_pos)
            if (++digits <= MaxDigits)
                value = value * 10 + (m_in[m_pos] - '0');
        value = std::min<qint64>(value, std::numeric_limits<int>::max());
        param = static_cast<int>(negative ? -value : value);
    }
    // One space after a word delimits it and is not text; a second space is text.
    if (m_pos < m_in.size() && m_in[m_pos] == ' ')
        ++m_pos;
    controlWord(word, param);
}

void Reader::controlWord(const QByteArray &word, std::optional<int> param)
{
    flush();
    const WordInfo info = lookUp(word);
    // \bin's data is consumed in every destination, skipped ones too, because its bytes may
    // contain braces or backslashes. The length is cut to what remains of the input.
    if (info.word == Word::Bin) {
        // Binary data of the given length follows; it is never text, but may be a picture's data.
        const qsizetype length = std::min<qsizetype>(std::max(0, param.value_or(0)), m_in.size() - m_pos);
        if (m_state.destination == Destination::Picture)
            m_picture.binary.append(m_in.constData() + m_pos, length);
        m_pos += length;
        return;
    }
    if (m_fallbackToSkip > 0) {
        --m_fallbackToSkip;
        return;
    }
    // Only the word straight after \* decides; std::exchange clears the flag either way.
    if (std::exchange(m_optionalDestination, false) && !isKnownOptionalDestination(info.word)) {
        m_state.destination = Destination::Skip; // an optional destination we do not know
        return;
    }
    switch (m_state.destination) {
    case Destination::Skip:
        return;
    case Destination::FontTable:
    case Destination::ColourTable:
        destinationWord(info.word, param);
        return;
    case Destination::ListNumbering:
        listNumberingWord(info, param);
        return;
    case Destination::ListTable:
    case Destination::ListOverrideTable:
        listTableWord(info.word, param);
        return;
    case Destination::Picture:
        pictureWord(info.word, param);
        return;
    case Destination::FieldInstruction:
        // Words inside a field instruction are ignored; only its plain bytes are collected.
        return;
    case Destination::Text:
        textWord(info, param);
        return;
    }
}

void Reader::destinationWord(Word word, std::optional<int> param)
{
    // A word without a number reads as 0, as \red alone does.
    const int value = param.value_or(0);
    if (m_state.destination == Destination::FontTable) {
        if (word == Word::Font) {
            commitFontName();
            // A new \f entry commits the name of the one before, for tables that leave out ';'.
            m_fontBeingDefined = value;
            m_fonts.insert(value, {});
        } else if (word == Word::FontCharset && m_fontBeingDefined >= 0 &&
                   m_fonts.contains(m_fontBeingDefined)) {
            m_fonts[m_fontBeingDefined].codePage = codePageOfCharset(value);
        } else if (word == Word::SkipGroup) {
            m_state.destination = Destination::Skip;
        }
        return;
    }
    // Red, green and blue map to indexes 0, 1 and 2; any other word changes nothing.
    const int component = word == Word::Red ? 0 : word == Word::Green ? 1 : word == Word::Blue ? 2 : -1;
    if (component >= 0)
        m_rgb[component] = std::clamp(value, 0, 255);
}

void Reader::listNumberingWord(const WordInfo &info, std::optional<int> param)
{
    ListFormat &list = m_state.paragraph.list;
    switch (info.word) {
    case Word::PnBullet:
        list.style = ListStyle::Bullet;
        break;
    case Word::PnBody:
        list.level = 0;
        break;
    case Word::PnLevel:
        // \pnlvl counts from 1 and the model from 0: \pnlvl3 gives level 2, and \pnlvl alone gives
        // 0.
        list.level = clampListLevel(param.value_or(1) - 1);
        break;
    case Word::PnStyle:
        list.style = static_cast<ListStyle>(info.special);
        break;
    case Word::PnStart:
        list.start = clampListStart(param.value_or(1));
        break;
    case Word::SkipGroup:
        m_state.destination = Destination::Skip;
        break;
    default:
        break;
    }
}

void Reader::listTableWord(Word word, std::optional<int> param)
{
    const int value = param.value_or(0);
    if (word == Word::SkipGroup) {
        m_state.destination = Destination::Skip;
    } else if (m_state.destination == Destination::ListOverrideTable) {
        if (word == Word::ListId)
            m_overrideListId = value;
        else if (word == Word::ListOverride)
            m_listOfOverride.insert(value, m_overrideListId);
    } else if (word == Word::List) {
        // \list starts a new definition; its levels are stored under the \listid that follows.
        m_levelsBeingRead.clear();
    } else if (word == Word::ListLevel) {
        // At most MaxListLevel + 1 = 9 levels are kept. Each starts as Decimal, counting from 1,
        // at its own index.
        if (m_levelsBeingRead.size() <= MaxListLevel)
            m_levelsBeingRead.append({ListStyle::Decimal, int(m_levelsBeingRead.size()), 1});
    } else if (word == Word::ListId) {
        // Stores a copy of the levels read so far under this id.
        m_listDefinitions.insert(value, m_levelsBeingRead);
    } else if (!m_levelsBeingRead.isEmpty() && word == Word::LevelNumberStyle) {
        m_levelsBeingRead.last().style = styleOfNumberFormat(value);
    } else if (!m_levelsBeingRead.isEmpty() && word == Word::LevelStartAt) {
        m_levelsBeingRead.last().start = clampListStart(value);
    }
}

void Reader::pictureWord(Word word, std::optional<int> param)
{
    // A negative or missing number reads as 0.
    const int value = std::max(0, param.value_or(0));
    PictureBeingRead &p = m_picture;
    switch (word) {
    case Word::PngBlip:
        p.type = PictureType::Png;
        break;
    case Word::JpegBlip:
        p.type = PictureType::Jpeg;
        break;
    case Word::PictureWidth:
        p.pixelWidth = value;
        break;
    case Word::PictureHeight:
        p.pixelHeight = value;
        break;
    case Word::PictureWidthGoal:
        p.goalWidth = value;
        break;
    case Word::PictureHeightGoal:
        p.goalHeight = value;
        break;
    case Word::PictureScaleX:
        p.scaleX = value;
        break;
    case Word::PictureScaleY:
        p.scaleY = value;
        break;
    case Word::SkipGroup:
        m_state.destination = Destination::Skip;
        break;
    default:
        break;
    }
}

void Reader::finishPicture()
{
    // Resets m_picture, so the next \pict starts from defaults.
    PictureBeingRead p = std::exchange(m_picture, {});
    // \bin data wins over hex digits when both appear.
    const QByteArray data = p.binary.isEmpty() ? QByteArray::fromHex(p.hex) : p.binary;
    // Metafiles, bitmaps and pictures without data leave no run.
    if (!p.type || data.isEmpty())
        return;
    // Flushes first, so text read before the picture stays before it.
    flush();
    m_paragraph.format = currentParagraphFormat();
    appendPicture(m_paragraph,
                  {*p.type, data, shownSize(p.goalWidth, p.pixelWidth, p.scaleX),
                   shownSize(p.goalHeight, p.pixelHeight, p.scaleY)},
                  currentCharFormat());
}

void Reader::textWord(const WordInfo &info, std::optional<int> param)
{
    const int value = param.value_or(0);
    GroupState &s = m_state;
    switch (info.word) {
    case Word::Unknown:
    case Word::Bin:
    case Word::Red:
    case Word::Green:
    case Word::Blue:
    case Word::FontCharset:
        break;
    case Word::AnsiCodePage:
        // \ansicpg0 or a negative value keeps the current code page.
        if (value > 0)
            m_codePage = value;
        break;
    case Word::DefaultFont:
        m_defaultFont = value;
        break;
    case Word::Mac:
        m_codePage = 10000;
        break;
    case Word::Pc:
        m_codePage = 437;
        break;
    case Word::Pca:
        m_codePage = 850;
        break;
    case Word::FontTable:
        s.destination = Destination::FontTable;
        break;
    case Word::ColourTable:
        s.destination = Destination::ColourTable;
        // A second colour table replaces the first.
        m_colours.clear();
        break;
    case Word::SkipGroup:
        s.destination = Destination::Skip;
        break;
    case Word::Par:
        endParagraph();
        break;
    case Word::Line:
        appendChars(QString(QChar::LineSeparator));
        break;
    case Word::Tab:
        appendChars(QStringLiteral("\t"));
        break;
    case Word::Special:
        appendChars(QString(QChar(info.special)));
        break;
    case Word::Unicode:
        if (!param)
            break;
        // Values above 32767 are written as negative numbers.
        appendChars(
            QString(QChar(value >= -32768 && value <= 65535 ? char16_t(value < 0 ? value + 65536 : value)
                                                            : char16_t(0xFFFD))));
        m_fallbackToSkip = s.unicodeSkip;
        break;
    case Word::UnicodeSkip:
        s.unicodeSkip = std::clamp(param.value_or(1), 0, MaxUnicodeSkip);
        break;
    case Word::Bold:
        s.bold = flagValue(param);
        break;
    case Word::Italic:
        s.italic = flagValue(param);
        break;
    case Word::Underline:
        s.underline = flagValue(param);
        break;
    case Word::UnderlineNone:
        s.underline = false;
        break;
    case Word::Strike:
        s.strike = flagValue(param);
        break;
    case Word::FontSize:
        // \fs alone restores 24; other values are clamped to 2..3276.
        s.halfPoints = clampHalfPoints(param.value_or(DefaultHalfPoints));
        break;
    case Word::Font:
        // \f-5 reads as -1, the default font.
        s.font = std::max(value, -1);
        break;
    case Word::Colour:
        // An index past the colour table is caught later, in currentCharFormat.
        s.colour = std::max(value, 0);
        break;
    case Word::Plain:
        s.resetCharacterFormat();
        break;
    case Word::Pard:
        s.resetParagraphFormat();
        break;
    case Word::AlignLeft:
        s.paragraph.alignment = Alignment::Left;
        break;
    case Word::AlignCentre:
        s.paragraph.alignment = Alignment::Centre;
        break;
    case Word::AlignRight:
        s.paragraph.alignment = Alignment::Right;
        break;
    case Word::AlignJustify:
        s.paragraph.alignment = Alignment::Justify;
        break;
    case Word::LeftIndent:
        s.paragraph.leftIndent = clampIndent(value);
        break;
    case Word::RightIndent:
        s.paragraph.rightIndent = clampIndent(value);
        break;
    case Word::FirstIndent:
        s.paragraph.firstLineIndent = clampIndent(value);
        break;
    default:
        moreTextWord(info.word, param);
        break;
    }
}

// Character, list and picture words of the text.
void Reader::moreTextWord(Word word, std::optional<int> param)
{
    const int value = param.value_or(0);
    GroupState &s = m_state;
    switch (word) {
    case Word::Super:
        s.script = Script::Super;
        break;
    case Word::Sub:
        s.script = Script::Sub;
        break;
    case Word::NoSuperSub:
        s.script = Script::Normal;
        break;
    case Word::Up:
        s.raise = clampRaise(param.value_or(6));
        break;
    case Word::Down:
        s.raise = -clampRaise(param.value_or(6));
        break;
    case Word::Protect:
        s.protect = flagValue(param);
        break;
    case Word::Pn:
        s.destination = Destination::ListNumbering;
        // \pn starts as Decimal, level 0, counting from 1. Words inside the group refine it, and
        // closeGroup hands the result to the paragraph of the outer group.
        s.paragraph.list = {ListStyle::Decimal, 0, 1};
        break;
    case Word::ListTableWord:
        s.destination = Destination::ListTable;
        break;
    case Word::ListOverrideTableWord:
        s.destination = Destination::ListOverrideTable;
        break;
    case Word::ListOverride:
        s.listOverride = std::max(value, 0);
        break;
    case Word::ParagraphListLevel:
        s.listLevel = clampListLevel(value);
        break;
    case Word::Pict:
        s.destination = Destination::Picture;
        m_picture = {};
        break;
    case Word::Field:
        // A new field forgets the previous link, so a field without a HYPERLINK instruction links
        // nowhere.
        m_fieldLink.clear();
        break;
    case Word::FieldInstructionWord:
        s.destination = Destination::FieldInstruction;
        m_fieldInstruction.clear();
        break;
    case Word::FieldResult:
        // The result's text carries the link; it is part of GroupState, so it ends when the result
        // group closes.
        s.link = m_fieldLink;
        break;
    default:
        break; // \shppict holds a \pict to read; the rest is not text
    }
}

void Reader::controlSymbol(char c)
{
    // Escaped \\, \{ and \} are literal text bytes, and they count as fallback units like any text
    // byte.
    if (c == '\\' || c == '{' || c == '}') {
        textByte(c);
        return;
    }
    flush();
    if (m_fallbackToSkip > 0) {
        --m_fallbackToSkip;
        return;
    }
    if (c == '*') {
        // A \* inside a skipped group changes nothing, since the whole group is skipped anyway.
        m_optionalDestination = m_state.destination != Destination::Skip;
        return;
    }
    // Any other symbol after \* means the destination is unknown.
    settleOptionalDestination();
    if (m_state.destination != Destination::Text)
        return;
    switch (c) {
    case '~':
        // \~ is a no-break space, U+00A0; \_ is a non-breaking hyphen, U+2011.
        appendChars(QString(QChar(0x00A0)));
        break;
    case '_':
        appendChars(QString(QChar(0x2011)));
        break;
    // A backslash before a raw line end acts as \par.
    case '\r':
    case '\n':
        endParagraph();
        break;
    default:
        break; // "\-" optional hyphen and the rest stand for nothing visible
    }
}

void Reader::settleOptionalDestination()
{
    // A pending \* that no known destination word answered turns the current group into Skip.
    if (std::exchange(m_optionalDestination, false))
        m_state.destination = Destination::Skip;
}

void Reader::textByte(char c)
{
    if (m_fallbackToSkip > 0) {
        --m_fallbackToSkip;
        return;
    }
    settleOptionalDestination();
    switch (m_state.destination) {
    case Destination::Skip:
    case Destination::ListNumbering:
    case Destination::ListTable:
    case Destination::ListOverrideTable:
        return;
    case Destination::Picture:
        // Only hex digits are kept, so spaces and line ends between them are dropped.
        if (hexValue(c) >= 0)
            m_picture.hex.append(c);
        return;
    case Destination::FieldInstruction:
        if (m_fieldInstruction.size() < MaxFieldInstruction)
            m_fieldInstruction.append(c);
        return;
    case Destination::FontTable:
        // Font name bytes gather until ';' and are decoded once the whole name is in.
        if (c == ';')
            commitFontName();
        else
            m_fontName.append(c);
        return;
    case Destination::ColourTable:
        if (c == ';')
            commitColour();
        return;
    case Destination::Text:
        break;
    }
    if (c == '\t') {
        appendChars(QStringLiteral("\t"));
        return;
    }
    // Other control bytes are dropped.
    if (static_cast<unsigned char>(c) < 0x20)
        return;
    // Every control word flushes, so the code page is fixed for the whole piece.
    if (m_pendingBytes.isEmpty())
        m_pendingCodePage = currentCodePage();
    m_pendingBytes.append(c);
}

void Reader::appendChars(const QString &chars)
{
    // Characters outside text, such as \tab in a font table, are dropped.
    if (m_state.destination != Destination::Text)
        return;
    // Flushes first, so decoded bytes come before the inserted character.
    flush();
    // The paragraph takes whatever format is current when text is added, and the last addition
    // wins for the whole paragraph.
    m_paragraph.format = currentParagraphFormat();
    appendText(m_paragraph, chars, currentCharFormat());
}

void Reader::endParagraph()
{
    if (m_state.destination != Destination::Text)
        return;
    flush();
    m_paragraph.format = currentParagraphFormat();
    // Empty paragraphs are kept: \par\par gives one with no runs.
    m_document.paragraphs.append(std::move(m_paragraph));
    m_paragraph = {};
}

void Reader::flush()
{
    if (m_pendingBytes.isEmpty())
        return;
    // The whole piece decodes at once, so \'b0\'a1 arrive together and decode as one two-byte
    // character.
    const QString text = m_decoder.decode(m_pendingCodePage, m_pendingBytes);
    m_pendingBytes.clear();
    m_paragraph.format = currentParagraphFormat();
    appendText(m_paragraph, text, currentCharFormat());
}

void Reader::commitFontName()
{
    if (m_fontBeingDefined >= 0 && m_fonts.contains(m_fontBeingDefined)) {
        FontEntry &font = m_fonts[m_fontBeingDefined];
        // The name is decoded in its own \fcharset code page, or else the document's, and trimmed.
        font.name = m_decoder.decode(font.codePage ? font.codePage : m_codePage, m_fontName).trimmed();
    }
    m_fontName.clear();
    m_fontBeingDefined = -1;
}

void Reader::commitColour()
{
    // A ';' with no parts given is the automatic colour. Once any part is given, missing parts
    // count as 0, so \red255; gives 0xFF0000.
    const bool automatic = m_rgb[0] < 0 && m_rgb[1] < 0 && m_rgb[2] < 0;
    m_colours.append(automatic ? std::nullopt
                               : std::optional<Rgb>(rgb(std::max(m_rgb[0], 0), std::max(m_rgb[1], 0),
                                                        std::max(m_rgb[2], 0))));
    m_rgb[0] = m_rgb[1] = m_rgb[2] = -1;
}

CharFormat Reader::currentCharFormat() const
{
    CharFormat f;
    const auto font = m_fonts.constFind(fontIndex());
    if (font != m_fonts.constEnd())
        f.font = font->name;
    f.halfPoints = m_state.halfPoints;
    f.bold = m_state.bold;
    f.italic = m_state.italic;
    f.underline = m_state.underline;
    f.strike = m_state.strike;
    // Index 0 and indexes past the table keep the automatic colour.
    if (m_state.colour > 0 && m_state.colour < m_colours.size())
        f.colour = m_colours[m_state.colour];
    f.script = m_state.script;
    f.raise = m_state.raise;
    f.protect = m_state.protect;
    f.link = m_state.link;
    return f;
}

// The paragraph format with a list table's list (\ls, \ilvl) resolved. Without
// \ls, \ilvl gives the level of a {\*\pn} list.
ParagraphFormat Reader::currentParagraphFormat() const
{
    ParagraphFormat f = m_state.paragraph;
    if (m_state.listOverride <= 0) {
        // Without \ls, \ilvl5 sets level 5 on a {\*\pn} list but does nothing when there is no
        // list.
        if (m_state.listLevel > 0 && f.list.style != ListStyle::None)
            f.list.level = m_state.listLevel;
        return f;
    }
    const auto listId = m_listOfOverride.constFind(m_state.listOverride);
    if (listId == m_listOfOverride.constEnd())
        return f;
    const QList<ListFormat> levels = m_listDefinitions.value(*listId);
    if (levels.isEmpty())
        return f;
    // A level past the definition uses its last level's style, but the paragraph keeps its own
    // level: \ilvl4 in a 2-level list takes level 1's style with level 4.
    f.list = levels[std::min<qsizetype>(m_state.listLevel, levels.size() - 1)];
    f.list.level = m_state.listLevel;
    // A level styled None means no list at all.
    if (f.list.style == ListStyle::None)
        f.list = {};
    return f;
}

int Reader::currentCodePage() const
{
    const auto font = m_fonts.constFind(fontIndex());
    // A font with code page 0, or no font entry, falls back to the document's code page.
    return font != m_fonts.constEnd() && font->codePage ? font->codePage : m_codePage;
}

// Gives the index of "{\rtf" after leading whitespace, or -1.
qsizetype rtfStart(const QByteArray &bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf" ? i : -1;
}

Document readPlainText(const QByteArray &bytes)
{
    QString text = threadDecoder().decode(DefaultCodePage, bytes);
    // \r\n is replaced first, then a lone \r, so \r\n does not become two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    Document document;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break; // the text ended with a line break
        Paragraph paragraph;
        // A blank line gives a paragraph with no runs, since appendText drops empty text.
        appendText(paragraph, lines[i], {});
        document.paragraphs.append(paragraph);
    }
    return document;
}

} // namespace

bool looksLikeRtf(const QByteArray &bytes)
{
    return rtfStart(bytes) >= 0;
}

Document read(const QByteArray &rtf)
{
    const qsizetype start = rtfStart(rtf);
    if (start < 0)
        return readPlainText(rtf);
    // start skips the leading whitespace found by rtfStart.
    return Reader(rtf).run(start);
}

} // namespace orvo::rtf
