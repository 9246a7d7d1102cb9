#pragma once

#include "systools/cddrive.h"

#include <QWidget>

#include <memory>

namespace Ui {
class CdDriveWindow;
}

namespace orvo::ui {
class DragMover;
}

namespace orvo::systools {

// Opens a CD drive's tray, closes it, or shows the disc's contents in the
// file manager. The tray menu's three entries do the same without the
// window (CdDriveWindow::browse and the tray helpers below).
class CdDriveWindow : public QWidget {
    Q_OBJECT
public:
    explicit CdDriveWindow(std::shared_ptr<CdDrive> drive = nullptr, QWidget *parent = nullptr);
    ~CdDriveWindow() override;

private:
    std::unique_ptr<Ui::CdDriveWindow> m_ui;
    std::shared_ptr<CdDrive> m_drive;
    ui::DragMover *m_mover = nullptr;
};

// The tray moves on a worker thread: a drive takes a second or two.
void openCdTrayInBackground(std::shared_ptr<CdDrive> drive);
void closeCdTrayInBackground(std::shared_ptr<CdDrive> drive);

// BrowseCd: the missing-drive message (over `parent`), or the disc's root
// opened in the file manager once it is found or mounted; a drive without
// a disc opens nothing.
void BrowseCd(const std::shared_ptr<CdDrive> &drive, QWidget *parent);

} // namespace orvo::systools
