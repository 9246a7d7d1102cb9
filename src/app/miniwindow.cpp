/*
 * Builds a frameless, stay-on-top 45 by 45 tool window shaped to its face picture, which paints
 * that picture and turns left double clicks and right presses into signals for its owner. Its
 * position is read from the settings file at construction and written back on every move. The
 * shown flag is set to 1 when the window is made and to 0 only by an explicit close. The wait
 * picture is registered as the busy picture, and the event filter starts its animation when it
 * shows and stops it when it hides.
 */
#include "app/miniwindow.h"

#include "core/settings.h"
#include "core/text.h"
#include "ui/busyindicator.h"
#include "ui/dragmover.h"
#include "ui/shapedwindow.h"
#include "ui_miniwindow.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>

namespace orvo {
namespace {
const char *const FacePicture = ":/shell/mini_face.svg";
}

MiniWindow::MiniWindow(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::MiniWindow>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // The size is fixed because the mask below is cut from the face rendered at exactly this size.
    setFixedSize(45, 45);
    m_mover = new ui::DragMover(this);

    auto *wait = new QMovie(QStringLiteral(":/shell/wait.gif"), QByteArray(), this);
    m_ui->图片框_等待->setMovie(wait);
    m_ui->图片框_等待->hide();
    // The animation runs only while it can be seen; an idle program sleeps.
    m_ui->图片框_等待->installEventFilter(this);
    ui::setBusyPicture(m_ui->图片框_等待);

    const QImage face = QIcon(QString::fromLatin1(FacePicture)).pixmap(size()).toImage();
    // Only the face picture's shape is kept as the window's region, rendered at the 45 by 45 size
    // set above.
    setMask(ui::regionFromPicture(face, size()));

    // Marked shown as soon as it is made, so a mini window still open when the program ends opens
    // again at the next start.
    writeSetting(MiniWindowShown, QStringLiteral("1"));
    // The stored text is read through leadingNumber and cast to int; the header's defaults place a
    // new window at 5, 5.
    const int x = static_cast<int>(leadingNumber(readSetting(MiniWindowX)));
    const int y = static_cast<int>(leadingNumber(readSetting(MiniWindowY)));
    move(x, y);
    // The move above happens before the window exists on screen; record it as
    // every later move is recorded.
    writeSetting(MiniWindowX, QString::number(x));
    writeSetting(MiniWindowY, QString::number(y));

    setToolTip(balloonText());
    m_ui->气球提示框1->setToolTip(balloonText());
}

MiniWindow::~MiniWindow()
{
    // Null is passed before the form's wait label is destroyed with m_ui, so the busy picture is
    // not left set to it.
    ui::setBusyPicture(nullptr);
}

QString MiniWindow::balloonText() const
{
    return QStringLiteral("Orvo超级工具箱*随手可及的工具");
}

void MiniWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    writeSetting(MiniWindowX, QString::number(x()));
    writeSetting(MiniWindowY, QString::number(y()));
}

bool MiniWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->图片框_等待) {
        QMovie *wait = m_ui->图片框_等待->movie();
        if (event->type() == QEvent::Show && wait)
            wait->start();
        else if (event->type() == QEvent::Hide && wait)
            wait->stop();
    }
    // Nothing is consumed here: the label still shows and hides as usual.
    return QWidget::eventFilter(watched, event);
}

void MiniWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
}

void MiniWindow::mousePressEvent(QMouseEvent *event)
{
    // Right presses become a menu request at the pointer's global position and are not passed on;
    // other buttons go to the base handler.
    if (event->button() == Qt::RightButton)
        Q_EMIT menuRequested(event->globalPosition().toPoint());
    else
        QWidget::mousePressEvent(event);
}

void MiniWindow::closeEvent(QCloseEvent *event)
{
    // Only an explicit close gets here; ending the program does not, so the
    // mini window comes back at the next start.
    writeSetting(MiniWindowShown, QStringLiteral("0"));
    ui::setBusyPicture(nullptr);
    QWidget::closeEvent(event);
}

void MiniWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QIcon(QString::fromLatin1(FacePicture)).paint(&painter, rect());
}

} // namespace orvo
