#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

namespace orvo::ui {

// A vector picture drawn through Qt's image plugin, so that the SVG library
// is loaded with the first picture shown rather than at the program's start.
// Each drawing size is rendered once and kept.
class Picture : public QObject {
public:
    explicit Picture(QString file, QObject *parent = nullptr);

    bool isValid() const;
    void render(QPainter *painter, const QRectF &target);

private:
    QString m_file;
    QPixmap m_rendered;
};

} // namespace orvo::ui
