/*
 * Builds plain text from the rich-text model and appends runs to paragraphs. Adjacent text in the
 * same format is merged, so a paragraph keeps as few runs as it can.
 */
#include "diary/rtf/document.h"

namespace orvo::rtf {

QString Paragraph::text() const
{
    QString text;
    for (const Run &run : runs)
        text += run.text;
    return text;
}

QString Document::plainText() const
{
    QString text;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            text += u'\n';
        text += paragraphs[i].text();
    }
    // Runs store in-paragraph breaks as U+2028; after this both kinds of break read as newlines.
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void appendText(Paragraph &paragraph, const QString &text, const CharFormat &format)
{
    if (text.isEmpty())
        return;
    // A picture run is never extended, so its text stays the single replacement character.
    if (!paragraph.runs.isEmpty() && paragraph.runs.last().format == format && !paragraph.runs.last().picture)
        paragraph.runs.last().text += text;
    else
        paragraph.runs.append({text, format, std::nullopt});
}

void appendPicture(Paragraph &paragraph, Picture picture, const CharFormat &format)
{
    paragraph.runs.append({QString(QChar::ObjectReplacementCharacter), format, std::move(picture)});
}

} // namespace orvo::rtf
