#pragma once

#include "core/settings.h"

#include <QWidget>

#include <memory>

namespace Ui {
class MiniWindow;
}

namespace orvo {

namespace ui {
class DragMover;
}

// The mini window's keys in the settings file: whether it opens with the
// sidebar, and where it was last.
inline constexpr SettingKey MiniWindowShown{SettingsKind::MiniWindow, u"显示窗口", u"1"};
inline constexpr SettingKey MiniWindowX{SettingsKind::MiniWindow, u"横向位置", u"5"};
inline constexpr SettingKey MiniWindowY{SettingsKind::MiniWindow, u"纵向位置", u"5"};

// A small floating badge that stays on the desktop while the sidebar hides in
// the tray: double click shows or hides the sidebar, right click opens the
// tray menu, and its wait picture is the busy indicator. Its position and
// whether it is open are kept in the settings file.
class MiniWindow : public QWidget {
    Q_OBJECT
public:
    explicit MiniWindow(QWidget *parent = nullptr);
    ~MiniWindow() override;

    QString balloonText() const;

Q_SIGNALS:
    void doubleClicked();
    void menuRequested(const QPoint &globalPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui::MiniWindow> m_ui;
    ui::DragMover *m_mover = nullptr;
};

} // namespace orvo
