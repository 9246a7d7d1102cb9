/*
 * Connects the CD window's buttons to a CdDrive. Tray moves and the disc lookup run as jobs owned
 * by the application. The browse path checks for a drive on the caller's thread and warns over the
 * parent when there is none. Otherwise it finds or mounts the disc root in the background and
 * hands it to the desktop's file handler. The drive is shared, so each job's lambda keeps it alive
 * after the window closes.
 */
#include "systools/cddrivewindow.h"

#include "core/job.h"
#include "ui/bringtofront.h"
#include "ui/dialogs.h"
#include "ui/dragmover.h"
#include "ui/shapedwindow.h"
#include "ui_cddrivewindow.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace orvo::systools {
namespace {

// The drive's work outlives the window that asked for it, so it runs for the application.
template <typename... Steps> void runInBackground(Steps... steps)
{
    Job::run(qApp, std::move(steps)...);
}

} // namespace

void openCdTrayInBackground(std::shared_ptr<CdDrive> drive)
{
    // Captures the shared pointer by value, so the job holds its own reference to the drive.
    runInBackground([drive] { drive->OpenCdTray(); });
}

void closeCdTrayInBackground(std::shared_ptr<CdDrive> drive)
{
    runInBackground([drive] { drive->CloseCdTray(); });
}

void BrowseCd(const std::shared_ptr<CdDrive> &drive, QWidget *parent)
{
    const QString device = drive->FindCdDrive();
    if (device.isEmpty()) {
        ui::Dialogs::warn(parent, QString::fromUtf8(NoCdDriveText), QString::fromUtf8(NoCdDriveTitle));
        return;
    }
    // The first step finds or mounts the root in the background and passes it to the second. An
    // empty root, from no disc or a failed mount, opens nothing.
    runInBackground([drive, device] { return drive->discRoot(device); },
                    [](const QString &root) {
                        if (!root.isEmpty())
                            QDesktopServices::openUrl(QUrl::fromLocalFile(root));
                    });
}

CdDriveWindow::CdDriveWindow(std::shared_ptr<CdDrive> drive, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::CdDriveWindow>()),
      m_drive(drive ? std::move(drive) : systemCdDrive())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint, true);
    setFixedSize(343, 185);
    // The mask is built from rect(), so it needs the fixed size set just above.
    setMask(ui::roundedRegion(rect(), 28, 28));
    m_mover = new ui::DragMover(this);

    auto &ui = *m_ui;
    connect(ui.按钮_打开光驱, &QAbstractButton::clicked, this, [this] { openCdTrayInBackground(m_drive); });
    connect(ui.按钮_关闭光驱, &QAbstractButton::clicked, this, [this] { closeCdTrayInBackground(m_drive); });
    connect(ui.按钮_浏览光盘内容, &QAbstractButton::clicked, this, [this] { BrowseCd(m_drive, this); });
    connect(ui.图形按钮_关闭窗口, &QAbstractButton::clicked, this, &QWidget::close);
    connect(ui.图形按钮_最小化, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    ui::BringToFront(this);
}

CdDriveWindow::~CdDriveWindow() = default;

} // namespace orvo::systools
