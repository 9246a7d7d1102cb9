#pragma once

#include <QRect>
#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <memory>

class QPainter;
class QWidget;

namespace orvo::ui {

class Picture;

// What a tool window's banner shows and where, in the window's coordinates.
struct TitleBannerParts {
    QString iconFile;
    QRectF icon;
    QRect title; // the window title
    QRect note;
    QString noteText;
};

// The banner a tool window paints over the top of its background: the tool's
// icon, the window title in large bold white letters and, under it, one line
// saying what the tool is for, in small half-transparent white.
class TitleBanner {
public:
    explicit TitleBanner(const TitleBannerParts &parts);
    ~TitleBanner();
    Q_DISABLE_COPY_MOVE(TitleBanner)

    void paint(QPainter &painter, const QWidget &window);

private:
    std::unique_ptr<Picture> m_icon;
    TitleBannerParts m_parts;
};

} // namespace orvo::ui
