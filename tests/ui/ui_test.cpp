/*
 * Tests the small UI helpers: cutting a window's shape from a picture or a rounded rectangle,
 * picture buttons with hot and disabled pictures, the status hint label, and the busy picture
 * reached from worker threads. It also covers scripted and real dialogs, Chinese texts for Qt's
 * own widgets, and the drag mover. The dialog tests pair scripted answers, installed for one
 * scope, with real modal dialogs whose parent window is deleted or closed while they are open.
 * Widgets are built on the stack inside each test, with no fixture.
 */
#include "support/scripteddialogs.h"
#include "ui/busyindicator.h"
#include "ui/dragmover.h"
#include "ui/look.h"
#include "ui/picturebutton.h"
#include "ui/shapedwindow.h"
#include "ui/statustip.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvo;

TEST(ShapedWindow, WhitePixelsAreCutAway)
{
    // A 40x40 white picture with a blue 20x20 square at 10,10: the white is cut away and the
    // square stays.
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(10, 10, 20, 20, Qt::blue);
    const QRegion region = ui::regionFromPicture(picture, QSize(40, 40));
    EXPECT_TRUE(region.contains(QPoint(20, 20)));
    EXPECT_FALSE(region.contains(QPoint(2, 2)));
    EXPECT_FALSE(region.contains(QPoint(35, 20)));
    // Scaled to the window's size.
    EXPECT_TRUE(ui::regionFromPicture(picture, QSize(80, 80)).contains(QPoint(40, 40)));
    EXPECT_FALSE(ui::regionFromPicture(picture, QSize(80, 80)).contains(QPoint(5, 5)));
}

TEST(ShapedWindow, RoundedRegionCutsTheCorners)
{
    // With corner radii of 51, points near 0,0 and near the bottom-right corner fall outside the
    // arcs. Points on the top edge away from the corner, and in the middle, stay inside.
    const QRegion region = ui::roundedRegion(QRect(0, 0, 223, 560), 51, 51);
    EXPECT_FALSE(region.contains(QPoint(1, 1)));
    EXPECT_FALSE(region.contains(QPoint(221, 558)));
    EXPECT_TRUE(region.contains(QPoint(25, 2)));
    EXPECT_TRUE(region.contains(QPoint(111, 280)));
}

TEST(PictureButton, ShowsHotPictureUnderTheMouseAndDisabledPictureWhenDisabled)
{
    ui::PictureButton button;
    QPixmap red(8, 8), green(8, 8), grey(8, 8);
    red.fill(Qt::red), green.fill(Qt::green), grey.fill(Qt::gray);
    button.setNormalPicture(QIcon(red));
    button.setHotPicture(QIcon(green));
    button.setDisabledPicture(QIcon(grey));
    // cacheKey identifies the icon, so equal keys show which picture is current.
    EXPECT_EQ(button.currentPicture().cacheKey(), button.normalPicture().cacheKey());
    // An enter event makes the button hot without a real pointer.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.currentPicture().cacheKey(), button.hotPicture().cacheKey());
    // The disabled picture takes precedence over the hot one, even though no leave event was sent.
    button.setEnabled(false);
    EXPECT_EQ(button.currentPicture().cacheKey(), button.disabledPicture().cacheKey());
}

TEST(StatusTip, WritesTheHintOnlyWhenItChanges)
{
    QLabel label;
    // The hint gets ' ::: ' in front. A second call with the same text leaves the label as it is,
    // and a null label is ignored.
    ui::StatusTip(QStringLiteral("网络工具 :::"), &label);
    EXPECT_EQ(label.text(), QStringLiteral(" ::: 网络工具 :::"));
    ui::StatusTip(QStringLiteral("网络工具 :::"), &label);
    EXPECT_EQ(label.text(), QStringLiteral(" ::: 网络工具 :::"));
    ui::StatusTip(QString(), nullptr); // no label: nothing happens
}

TEST(BusyIndicator, WorkerThreadsReachThePictureThroughTheEventLoop)
{
    QLabel picture;
    picture.hide();
    ui::setBusyPicture(&picture);
    // BusyIndicator runs on a worker thread, and the label changes only when the posted event is
    // handled on this thread.
    QThread *worker = QThread::create([] { ui::BusyIndicator(1); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_TRUE(picture.isHidden()) << "a worker must not touch the widget itself";
    // Delivers the posted change, which shows the picture.
    QApplication::processEvents();
    EXPECT_FALSE(picture.isHidden());
    // With no picture registered, BusyIndicator(0) has nothing to hide, so the label stays shown.
    ui::setBusyPicture(nullptr);
    ui::BusyIndicator(0);
    EXPECT_FALSE(picture.isHidden());
}

TEST(Dialogs, ScriptedAnswersAreReturnedAndRecorded)
{
    auto [script, guard] = test::ScriptedDialogs::install();
    // Answers are used in order: the No answers ask and the path answers the first openFile. The
    // second openFile finds none left and returns empty, as if cancelled.
    script->answers.push_back(ui::Answer::No);
    script->paths.push_back(QStringLiteral("/tmp/x.txt"));
    EXPECT_EQ(ui::Dialogs::ask(nullptr, QStringLiteral("是否保存"), QStringLiteral("提示"), true),
              ui::Answer::No);
    EXPECT_EQ(ui::Dialogs::openFile(nullptr, QStringLiteral("请选择文件路径")), QStringLiteral("/tmp/x.txt"));
    EXPECT_EQ(ui::Dialogs::openFile(nullptr, QStringLiteral("again")), QString()); // cancelled
    // Every dialog is recorded, the cancelled one included, which makes three.
    ASSERT_EQ(script->shown.size(), 3u);
    EXPECT_EQ(script->shown[0].text, QStringLiteral("是否保存"));
    EXPECT_EQ(script->shown[1].title, QStringLiteral("请选择文件路径"));
}

// The real dialogs while their window goes away: deleted outright (the dialog
// goes with it and the call returns unanswered, nothing freed twice), or closed
// (held until the dialog is answered, then carried out).
TEST(Dialogs, RealDialogsSurviveTheirWindowGoingAway)
{
    // Three kinds of dialog: a message, a question whose unanswered result is Cancel, and a save
    // dialog whose unanswered result is an empty path.
    const std::function<void(QWidget *)> shows[] = {
        [](QWidget *w) { ui::Dialogs::warn(w, QStringLiteral("x"), QStringLiteral("t")); },
        [](QWidget *w) {
            EXPECT_EQ(ui::Dialogs::ask(w, QStringLiteral("x"), QStringLiteral("t"), true),
                      ui::Answer::Cancel);
        },
        [](QWidget *w) { EXPECT_EQ(ui::Dialogs::saveFile(w, QStringLiteral("t")), QString()); },
    };
    for (const auto &show : shows) {
        QPointer<QWidget> window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        // Deletes the window from the event loop that the modal dialog runs, while show is still
        // blocked.
        QTimer::singleShot(0, [window] { delete window.data(); });
        show(window);
        // The window is gone by the time show returns.
        EXPECT_TRUE(window.isNull());

        window = new QWidget;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QTimer::singleShot(0, [window] {
            // close with WA_DeleteOnClose posts a deferred delete. Flushing it here shows that the
            // window survives while its dialog is open.
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(window.isNull());
            // Closing the dialog lets show return, and the held deletion is carried out after
            // that.
            if (QWidget *dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        show(window);
        ASSERT_FALSE(window.isNull());
        // destroyed fires once the held delete has run.
        QSignalSpy destroyed(window.data(), &QObject::destroyed);
        EXPECT_TRUE(destroyed.wait(5000));
    }
}

// Qt's own texts speak Chinese: a standard dialog's buttons and an edit box's
// context menu.
TEST(QtTranslations, StandardButtonsAndContextMenusAreChinese)
{
    // Stops the test if the translations could not be installed.
    ASSERT_TRUE(ui::installQtTranslations());
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    EXPECT_TRUE(texts.join(u'|').contains(QStringLiteral("复制"))) << texts.join(u'|').toStdString();
}

namespace {
void sendMouse(QWidget *window, QEvent::Type type, QPoint global, Qt::MouseButtons held)
{
    // Mouse events carry local coordinates, found by subtracting the window's top-left from the
    // screen point.
    const QPoint local = global - window->pos();
    QMouseEvent event(type, local, local, global, Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}
} // namespace

// A press alone never starts a move (a double click must still arrive); the
// window follows only once the pointer has travelled with the button down.
TEST(DragMover, MovesOnlyAfterThePointerTravelsWithTheButtonDown)
{
    QWidget window;
    window.setGeometry(100, 100, 50, 50);
    ui::DragMover mover(&window);
    const QPoint grab(120, 120);
    // Half the start-drag distance stays below the threshold at which a move begins.
    const int nudge = QApplication::startDragDistance() / 2;

    sendMouse(&window, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    sendMouse(&window, QEvent::MouseMove, grab + QPoint(nudge, 0), Qt::LeftButton);
    EXPECT_EQ(window.pos(), QPoint(100, 100)) << "a tremble of the hand is no move";
    sendMouse(&window, QEvent::MouseMove, grab + QPoint(40, 30), Qt::LeftButton);
    // Moving the pointer 40,30 from the grab point moves the window from 100,100 to 140,130.
    EXPECT_EQ(window.pos(), QPoint(140, 130));
    sendMouse(&window, QEvent::MouseButtonRelease, grab + QPoint(40, 30), Qt::NoButton);
    sendMouse(&window, QEvent::MouseMove, grab + QPoint(90, 90), Qt::NoButton);
    EXPECT_EQ(window.pos(), QPoint(140, 130)) << "the move ends with the release";

    // With dragging switched off, a press and a move leave the window where it is.
    mover.setDragEnabled(false);
    sendMouse(&window, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    sendMouse(&window, QEvent::MouseMove, grab + QPoint(60, 60), Qt::LeftButton);
    EXPECT_EQ(window.pos(), QPoint(140, 130)) << "switched off";
}
