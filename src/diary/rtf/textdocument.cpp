#include "diary/rtf/textdocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace orvo::rtf {
namespace {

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
    return f;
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
    const double points = f.fontPointSize() > 0  ? f.fontPointSize()
                          : defaultPointSize > 0 ? defaultPointSize
                                                 : 12.0;
    format.halfPoints = clampHalfPoints(qRound(points * 2));
    format.bold = f.fontWeight() > QFont::Medium;
    format.italic = f.fontItalic();
    format.underline = f.fontUnderline();
    format.strike = f.fontStrikeOut();
    if (f.foreground().style() != Qt::NoBrush) {
        const QColor c = f.foreground().color();
        format.colour = rgb(c.red(), c.green(), c.blue());
    }
    return format;
}

ParagraphFormat fromQt(const QTextBlockFormat &f)
{
    ParagraphFormat format;
    const Qt::Alignment horizontal = f.alignment() & Qt::AlignHorizontal_Mask;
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

// Run text as a block may hold it: breaks stay inside the block.
QString blockText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(u'\r', QChar::LineSeparator).replace(u'\n', QChar::LineSeparator);
    text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    return text;
}

} // namespace

void toTextDocument(const Document &document, QTextDocument &target)
{
    target.clear();
    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    bool first = true;
    for (const Paragraph &paragraph : document.paragraphs) {
        const QTextCharFormat markFormat =
            paragraph.runs.isEmpty() ? QTextCharFormat() : toQt(paragraph.runs.first().format);
        if (first) {
            cursor.setBlockFormat(toQt(paragraph.format));
            cursor.setBlockCharFormat(markFormat);
            first = false;
        } else {
            cursor.insertBlock(toQt(paragraph.format), markFormat);
        }
        for (const Run &run : paragraph.runs)
            cursor.insertText(blockText(run.text), toQt(run.format));
    }
    cursor.endEditBlock();
}

Document fromTextDocument(const QTextDocument &source)
{
    const double defaultPointSize = source.defaultFont().pointSizeF();
    Document document;
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        Paragraph paragraph;
        paragraph.format = fromQt(block.blockFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QString text = fragment.text();
            text.remove(QChar::ObjectReplacementCharacter); // pictures are not kept
            appendText(paragraph, text, fromQt(fragment.charFormat(), defaultPointSize));
        }
        document.paragraphs.append(paragraph);
    }
    return document;
}

} // namespace orvo::rtf
