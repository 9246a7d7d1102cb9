/*
 * Paints a tool window's banner: the icon picture, loaded once at construction, then the window
 * title and a note line, each in the window's font resized and recoloured.
 */
#include "ui/titlebanner.h"

#include "ui/picture.h"

#include <QPainter>
#include <QWidget>

namespace orvo::ui {

namespace {

// Copies the window's font so its family is kept while size and weight change.
QFont sized(const QWidget &window, int pixels, bool bold)
{
    QFont font = window.font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

TitleBanner::TitleBanner(const TitleBannerParts &parts)
    : m_icon(std::make_unique<Picture>(parts.iconFile)), m_parts(parts)
{
}

TitleBanner::~TitleBanner() = default;

void TitleBanner::paint(QPainter &painter, const QWidget &window)
{
    m_icon->render(&painter, m_parts.icon);
    painter.setFont(sized(window, 20, true));
    painter.setPen(Qt::white);
    painter.drawText(m_parts.title, Qt::AlignLeft | Qt::AlignVCenter, window.windowTitle());
    painter.setFont(sized(window, 11, false));
    painter.setPen(QColor(255, 255, 255, 170));
    painter.drawText(m_parts.note, Qt::AlignLeft | Qt::AlignVCenter, m_parts.noteText);
}

} // namespace orvo::ui
