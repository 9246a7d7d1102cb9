#pragma once

#include <QRect>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QWidget;

namespace orvo::ui {

class Picture;

// Where a tool window's banner puts its parts, in the window's coordinates.
struct TitleBannerLayout {
    QRectF icon;
    QRect title;
    QRect note;
};

// The banner a tool window paints over the top of its background: the tool's
// icon, the window title in large bold white letters and, under it, one line
// saying what the tool is for, in small half-transparent white.
class TitleBanner {
public:
    TitleBanner(const QString &iconFile, const TitleBannerLayout &layout, QString note);
    ~TitleBanner();
    TitleBanner(const TitleBanner &) = delete;
    TitleBanner &operator=(const TitleBanner &) = delete;

    void paint(QPainter &painter, const QWidget &window);

private:
    std::unique_ptr<Picture> m_icon;
    TitleBannerLayout m_layout;
    QString m_note;
};

} // namespace orvo::ui
