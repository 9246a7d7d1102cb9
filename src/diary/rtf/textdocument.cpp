/*
 * Converts between the rtf Document model (paragraphs of runs, each run holding text or a picture
 * with a character format) and Qt's QTextDocument, in both directions. toTextDocument rebuilds the
 * target block by block through one cursor, and fromTextDocument walks blocks and their fragments
 * back into paragraphs. Each format kind has a toQt and fromQt pair, and both directions pass
 * values through the same clamp helpers. User properties on Qt formats carry the protected flag, a
 * list's start number and a picture's original bytes and kind, so they survive the round trip.
 */
#include "diary/rtf/textdocument.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

namespace orvo::rtf {
namespace {

// What Qt's formats have no property for: the protected flag, a list's first
// number, and a picture's file bytes and kind (kept so that a picture is written
// back as it came, not re-encoded).
constexpr int ProtectedProperty = QTextFormat::UserProperty + 1;
constexpr int ListStartProperty = QTextFormat::UserProperty + 2;
constexpr int PictureDataProperty = QTextFormat::UserProperty + 3;
// The picture kind is stored as the enum's int value and cast back in pictureOf.
constexpr int PictureTypeProperty = QTextFormat::UserProperty + 4;

// RTF sizes are in half-points, so 24 half-points become a 12.0 point font.
QTextCharFormat toQt(const CharFormat &format)
{
    QTextCharFormat f;
    if (!format.font.isEmpty())
        f.setFontFamilies(QStringList{format.font});
    f.setFontPointSize(clampHalfPoints(format.halfPoints) / 2.0);
    f.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(format.italic);
    f.setFontUnderline(format.underline);
    f.setFontStrikeOut(format.strike);
    if (format.colour)
        f.setForeground(QColor(redOf(*format.colour), greenOf(*format.colour), blueOf(*format.colour)));
    if (format.script != Script::Normal)
        f.setVerticalAlignment(format.script == Script::Super ? QTextCharFormat::AlignSuperScript
                                                              : QTextCharFormat::AlignSubScript);
    // Qt shifts by a percentage of the font's height.
    if (const int raise = clampRaise(format.raise))
        f.setBaselineOffset(raise * 100.0 / clampHalfPoints(format.halfPoints));
    if (format.protect)
        f.setProperty(ProtectedProperty, true);
    if (!format.link.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(format.link);
    }
    return f;
}

QTextListFormat::Style toQt(ListStyle style)
{
    switch (style) {
    case ListStyle::Decimal:
        return QTextListFormat::ListDecimal;
    case ListStyle::LowerLetter:
        return QTextListFormat::ListLowerAlpha;
    case ListStyle::UpperLetter:
        return QTextListFormat::ListUpperAlpha;
    case ListStyle::LowerRoman:
        return QTextListFormat::ListLowerRoman;
    case ListStyle::UpperRoman:
        return QTextListFormat::ListUpperRoman;
    default:
        return QTextListFormat::ListDisc;
    }
}

// Qt counts list indents from 1, so level 0 becomes indent 1 and fromQt subtracts it back.
QTextListFormat toQt(const ListFormat &list)
{
    QTextListFormat f;
    f.setStyle(toQt(list.style));
    f.setIndent(clampListLevel(list.level) + 1);
    f.setProperty(ListStartProperty, clampListStart(list.start));
    return f;
}

ListFormat fromQt(const QTextListFormat &f)
{
    ListFormat list;
    switch (f.style()) {
    case QTextListFormat::ListDecimal:
        list.style = ListStyle::Decimal;
        break;
    case QTextListFormat::ListLowerAlpha:
        list.style = ListStyle::LowerLetter;
        break;
    case QTextListFormat::ListUpperAlpha:
        list.style = ListStyle::UpperLetter;
        break;
    case QTextListFormat::ListLowerRoman:
        list.style = ListStyle::LowerRoman;
        break;
    case QTextListFormat::ListUpperRoman:
        list.style = ListStyle::UpperRoman;
        break;
    default:
        list.style = ListStyle::Bullet;
        break;
    }
    list.level = clampListLevel(f.indent() - 1);
    // A list created in the editor has no start property and counts from 1.
    list.start = f.hasProperty(ListStartProperty) ? clampListStart(f.intProperty(ListStartProperty)) : 1;
    return list;
}

QTextBlockFormat toQt(const ParagraphFormat &format)
{
    QTextBlockFormat f;
    switch (format.alignment) {
    case Alignment::Left:
        f.setAlignment(Qt::AlignLeft);
        break;
    case Alignment::Centre:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case Alignment::Right:
        f.setAlignment(Qt::AlignRight);
        break;
    case Alignment::Justify:
        f.setAlignment(Qt::AlignJustify);
        break;
    }
    f.setLeftMargin(clampIndent(format.leftIndent) / TwipsPerPixel);
    f.setRightMargin(clampIndent(format.rightIndent) / TwipsPerPixel);
    f.setTextIndent(clampIndent(format.firstLineIndent) / TwipsPerPixel);
    return f;
}

QString familyOf(const QTextCharFormat &f)
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

CharFormat fromQt(const QTextCharFormat &f, double defaultPointSize)
{
    CharFormat format;
    format.font = familyOf(f);
    // Qt reports 0 when the run sets no size, so the document's default font is used, then 12
    // points; for example 10.5 points become 21 half-points.
    const double points = f.fontPointSize() > 0  ? f.fontPointSize()
                          : defaultPointSize > 0 ? defaultPointSize
                                                 : 12.0;
    format.halfPoints = clampHalfPoints(qRound(points * 2));
    // DemiBold and heavier weights count as bold.
    format.bold = f.fontWeight() > QFont::Medium;
    format.italic = f.fontItalic();
    format.underline = f.fontUnderline();
    format.strike = f.fontStrikeOut();
    // A NoBrush foreground means no colour was set, so the colour stays empty.
    if (f.foreground().style() != Qt::NoBrush) {
        const QColor c = f.foreground().color();
        format.colour = rgb(c.red(), c.green(), c.blue());
    }
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        format.script = Script::Super;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        format.script = Script::Sub;
    // The inverse of the toQt step: 25 percent of 24 half-points gives a raise of 6.
    format.raise = clampRaise(qRound(f.baselineOffset() * format.halfPoints / 100.0));
    format.protect = f.boolProperty(ProtectedProperty);
    if (f.isAnchor())
        format.link = f.anchorHref();
    return format;
}

// The picture's bytes as they came, or, for a picture put into the editor
// otherwise, the image resource encoded as PNG.
std::optional<Picture> pictureOf(const QTextImageFormat &f, const QTextDocument &document)
{
    Picture picture;
    if (f.hasProperty(PictureDataProperty)) {
        picture.data = f.property(PictureDataProperty).toByteArray();
        picture.type = static_cast<PictureType>(f.intProperty(PictureTypeProperty));
    } else {
        // A null image, a buffer that will not open or a failed PNG encode leave no picture, and
        // the caller then adds nothing for this fragment.
        const QImage image =
            qvariant_cast<QImage>(document.resource(QTextDocument::ImageResource, QUrl(f.name())));
        QBuffer buffer(&picture.data);
        if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            return std::nullopt;
    }
    // Qt sizes are in pixels; they are turned back into twips here.
    picture.width = clampPictureSize(qRound(f.width() * TwipsPerPixel));
    picture.height = clampPictureSize(qRound(f.height() * TwipsPerPixel));
    return picture;
}

QTextImageFormat toQt(const Picture &picture, const CharFormat &format, QTextDocument &target)
{
    // Naming the resource by the SHA-1 of its bytes lets identical pictures share one image
    // resource.
    const QUrl name(
        QStringLiteral("orvo-picture:") +
        QString::fromLatin1(QCryptographicHash::hash(picture.data, QCryptographicHash::Sha1).toHex()));
    target.addResource(QTextDocument::ImageResource, name, QImage::fromData(picture.data));
    QTextImageFormat f;
    // The picture keeps the run's character format, such as a link or the protected flag.
    f.merge(toQt(format));
    f.setName(name.toString());
    // A size that clamps to zero is left unset, so Qt lays the image out at its own size.
    if (const int width = clampPictureSize(picture.width))
        f.setWidth(width / TwipsPerPixel);
    if (const int height = clampPictureSize(picture.height))
        f.setHeight(height / TwipsPerPixel);
    f.setProperty(PictureDataProperty, picture.data);
    f.setProperty(PictureTypeProperty, static_cast<int>(picture.type));
    return f;
}

ParagraphFormat fromQt(const QTextBlockFormat &f)
{
    ParagraphFormat format;
    const Qt::Alignment horizontal = f.alignment() & Qt::AlignHorizontal_Mask;
    // Centre is tested first; AlignTrailing is taken as right whatever the text direction, and
    // left or leading alignment keeps ParagraphFormat's default.
    if (horizontal & Qt::AlignHCenter)
        format.alignment = Alignment::Centre;
    else if (horizontal & (Qt::AlignRight | Qt::AlignTrailing))
        format.alignment = Alignment::Right;
    else if (horizontal & Qt::AlignJustify)
        format.alignment = Alignment::Justify;
    format.leftIndent = clampIndent(qRound(f.leftMargin() * TwipsPerPixel));
    format.rightIndent = clampIndent(qRound(f.rightMargin() * TwipsPerPixel));
    format.firstLineIndent = clampIndent(qRound(f.textIndent() * TwipsPerPixel));
    return format;
}

// A fragment's text, or its pictures: Qt puts each picture in an object
// replacement character of an image format.
void appendFragment(Paragraph &paragraph, const QTextFragment &fragment, const QTextDocument &source,
                    double defaultPointSize)
{
    const QTextCharFormat charFormat = fragment.charFormat();
    const CharFormat format = fromQt(charFormat, defaultPointSize);
    QString text = fragment.text();
    if (!charFormat.isImageFormat()) {
        text.remove(QChar::ObjectReplacementCharacter); // objects other than pictures are not kept
        appendText(paragraph, text, format);
        return;
    }
    const std::optional<Picture> picture = pictureOf(charFormat.toImageFormat(), source);
    // Adjacent pictures of one format can share a fragment, so each replacement character adds one
    // copy of the picture.
    for (qsizetype i = 0; picture && i < text.count(QChar::ObjectReplacementCharacter); ++i)
        appendPicture(paragraph, *picture, format);
}

// Run text as a block may hold it: breaks stay inside the block.
QString blockText(QString text)
{
    // CRLF is replaced before the lone characters so that it becomes a single line separator
    // rather than two.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\r', QChar::LineSeparator).replace(u'\n', QChar::LineSeparator);
    // QTextCursor::insertText would start a new block at a paragraph separator or newline, which
    // would break the paragraph and its list membership.
    text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    return text;
}

// The lists of the list paragraphs in a row: an item goes into the list of the
// same format, so a list continues after a nested one.
class OpenLists {
public:
    // The cursor's current block is added to the open list whose format equals this one, or starts
    // a new list; for example bullet level 0, decimal level 1, then bullet level 0 again puts the
    // third item back into the first list.
    void add(QTextCursor &cursor, const ListFormat &format)
    {
        // A paragraph outside any list ends every open list, so a later item starts a fresh list.
        if (format.style == ListStyle::None) {
            m_lists.clear();
            return;
        }
        for (const auto &[listFormat, list] : std::as_const(m_lists)) {
            if (listFormat == format) {
                list->add(cursor.block());
                return;
            }
        }
        m_lists.append({format, cursor.createList(toQt(format))});
    }

private:
    // The QTextList pointers belong to the QTextDocument that the cursor edits.
    QList<std::pair<ListFormat, QTextList *>> m_lists;
};

} // namespace

// The edit block makes the whole rebuild a single undo step.
void toTextDocument(const Document &document, QTextDocument &target)
{
    target.clear();
    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    bool first = true;
    OpenLists lists;
    for (const Paragraph &paragraph : document.paragraphs) {
        // The block's own character format follows the first run, so an empty paragraph or the
        // paragraph mark keeps the text's look.
        const QTextCharFormat markFormat =
            paragraph.runs.isEmpty() ? QTextCharFormat() : toQt(paragraph.runs.first().format);
        // clear() leaves one empty block; the first paragraph reuses it instead of inserting a
        // block, which would leave an empty paragraph at the top.
        if (first) {
            cursor.setBlockFormat(toQt(paragraph.format));
            cursor.setBlockCharFormat(markFormat);
            first = false;
        } else {
            cursor.insertBlock(toQt(paragraph.format), markFormat);
        }
        // List membership is set after the block exists and before its runs are inserted.
        lists.add(cursor, paragraph.format.list);
        for (const Run &run : paragraph.runs) {
            if (run.picture)
                cursor.insertImage(toQt(*run.picture, run.format, target));
            else
                cursor.insertText(blockText(run.text), toQt(run.format));
        }
    }
    cursor.endEditBlock();
}

Document fromTextDocument(const QTextDocument &source)
{
    const double defaultPointSize = source.defaultFont().pointSizeF();
    Document document;
    // Qt documents always hold at least one block, so the result has at least one paragraph, empty
    // blocks included.
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        Paragraph paragraph;
        paragraph.format = fromQt(block.blockFormat());
        // A block's list format overrides the list field that fromQt of the block format left at
        // its default.
        if (const QTextList *list = block.textList())
            paragraph.format.list = fromQt(list->format());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                appendFragment(paragraph, fragment, source, defaultPointSize);
        }
        document.paragraphs.append(paragraph);
    }
    return document;
}

} // namespace orvo::rtf
