/*
 * Runs the real message, input and file boxes behind a replaceable provider, and holds back a
 * window's close or deletion while boxes of it are open. Each BoxScope finds or creates a
 * CloseHold child on the box's top-level window and counts one box in; its destructor counts that
 * box out. While the count is above zero, CloseHold swallows the window's Close and DeferredDelete
 * events and remembers them, then carries out the one asked for when the count drops to zero. The
 * provider lives in a function-local static that starts as RealDialogs.
 */
#include "ui/dialogs.h"

#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

namespace orvo::ui {

// Sits on a window while boxes of it run, and holds back its close and its
// deletion (a window closed with Qt::WA_DeleteOnClose is deleted from the event
// loop the box runs) until the last box is answered.
class CloseHold : public QObject {
public:
    // Object name by which on() finds an existing hold among the window's direct children, so
    // later boxes reuse it instead of adding another.
    static constexpr const char *Name = "orvo-close-hold";

    explicit CloseHold(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
    }
    static CloseHold *on(QWidget *window)
    {
        // By name: the class has no meta-object of its own to find it by.
        QObject *found = window->findChild<QObject *>(QLatin1String(Name), Qt::FindDirectChildrenOnly);
        return found ? static_cast<CloseHold *>(found) : new CloseHold(window);
    }

    void open() { ++m_boxes; }
    void answered()
    {
        // Nested boxes: with two open, the first answer leaves the count at 1, and only the second
        // one carries out a held close or delete.
        if (--m_boxes > 0)
            return;
        // After the code that showed the box has carried on with its answer.
        QWidget *window = m_window;
        // A held deletion wins over a held close; deleteLater posts a fresh DeferredDelete, which
        // the filter lets through because the count is now zero.
        if (m_deleteAsked)
            window->deleteLater();
        else if (m_closeAsked && window->isVisible()) // not closed meanwhile by the box's answer
            QTimer::singleShot(0, window, [window] { window->close(); });
        // Reset so a later round of boxes starts with nothing held.
        m_closeAsked = m_deleteAsked = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || m_boxes == 0)
            return false;
        if (event->type() == QEvent::Close) {
            m_closeAsked = true;
            // Ignored so the window stays open; returning true keeps the close from reaching it.
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::DeferredDelete) {
            m_deleteAsked = true;
            // Swallowing the event keeps the window alive; answered() asks for the deletion again.
            return true;
        }
        return false;
    }

private:
    QWidget *m_window;
    int m_boxes = 0;
    bool m_closeAsked = false;
    bool m_deleteAsked = false;
};

BoxScope::BoxScope(QWidget *parent)
{
    // Holds sit on the top-level window, since that is what gets closed; with no parent, nothing
    // is held.
    QWidget *window = parent ? parent->window() : nullptr;
    if (!window)
        return;
    CloseHold *hold = CloseHold::on(window);
    hold->open();
    m_hold = hold;
}

BoxScope::~BoxScope()
{
    // The QPointer is null once the window, and the hold with it, is gone; nothing is counted out
    // then.
    if (auto *hold = static_cast<CloseHold *>(m_hold.data()))
        hold->answered();
}

namespace {

// The dialogs live on the heap and are deleted only if still there: a parent
// destroyed while one runs takes its children along, and a dialog on the
// stack would then be freed twice.
int runBox(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text,
           QMessageBox::StandardButtons buttons, const QString &details = {})
{
    QPointer<QMessageBox> box = new QMessageBox(icon, title, text, buttons, parent);
    if (!details.isEmpty())
        box->setDetailedText(details);
    // exec() runs a nested event loop in which the parent, and the box with it, may be destroyed.
    const int result = box->exec();
    // A box destroyed during exec reports Cancel, which ask() then maps to Cancel or No.
    if (!box)
        return QMessageBox::Cancel;
    delete box.data();
    return result;
}

QString runFileDialog(QWidget *parent, const QString &title, const QString &directory, const QString &filter,
                      QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title, directory, filter);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(fileMode);
    if (fileMode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // With the dialog gone, the result counts as cancelled: empty text.
    if (!dialog)
        return {};
    // Read before deleting; only the first selection is returned, and an accepted dialog with
    // nothing selected also gives empty text.
    const QStringList chosen = dialog->selectedFiles();
    delete dialog.data();
    return accepted && !chosen.isEmpty() ? chosen.first() : QString();
}

class RealDialogs : public DialogProvider {
public:
    void warn(QWidget *parent, const QString &text, const QString &title) override
    {
        runBox(QMessageBox::Warning, parent, title, text, QMessageBox::Ok);
    }
    void inform(QWidget *parent, const QString &text, const QString &title) override
    {
        runBox(QMessageBox::NoIcon, parent, title, text, QMessageBox::Ok);
    }
    Answer ask(QWidget *parent, const QString &text, const QString &title, bool withCancel) override
    {
        auto buttons = QMessageBox::Yes | QMessageBox::No;
        if (withCancel)
            buttons |= QMessageBox::Cancel;
        switch (runBox(QMessageBox::Question, parent, title, text, buttons)) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            // Any other result, such as the Cancel reported for a destroyed box, counts as No when
            // no Cancel button was offered.
            return withCancel ? Answer::Cancel : Answer::No;
        }
    }
    Answer askWithDetails(QWidget *parent, const QString &text, const QString &title,
                          const QString &details) override
    {
        return runBox(QMessageBox::Question, parent, title, text, QMessageBox::Yes | QMessageBox::No,
                      details) == QMessageBox::Yes
                   ? Answer::Yes
                   : Answer::No;
    }
    std::optional<QString> inputText(QWidget *parent, const QString &title, const QString &label,
                                     const QString &initial) override
    {
        // QInputDialog::getText keeps its dialog on the heap and checks it.
        bool ok = false;
        QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    }
    std::optional<QString> inputSecret(QWidget *parent, const QString &title, const QString &label) override
    {
        bool ok = false;
        QString text = QInputDialog::getText(parent, title, label, QLineEdit::Password, QString(), &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    }
    QString openFile(QWidget *parent, const QString &title, const QString &directory,
                     const QString &filter) override
    {
        return runFileDialog(parent, title, directory, filter, QFileDialog::AcceptOpen,
                             QFileDialog::ExistingFile);
    }
    QString saveFile(QWidget *parent, const QString &title, const QString &directory,
                     const QString &filter) override
    {
        return runFileDialog(parent, title, directory, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile);
    }
    QString folder(QWidget *parent, const QString &title, const QString &directory) override
    {
        return runFileDialog(parent, title, directory, {}, QFileDialog::AcceptOpen, QFileDialog::Directory);
    }
};

std::unique_ptr<DialogProvider> &installed()
{
    // Created on the first call, so the real dialogs are only built once something asks for them.
    static std::unique_ptr<DialogProvider> provider = std::make_unique<RealDialogs>();
    return provider;
}

} // namespace

DialogProvider &Dialogs::provider()
{
    return *installed();
}

void Dialogs::install(std::unique_ptr<DialogProvider> provider)
{
    // A null argument puts a fresh RealDialogs back, so provider() never dereferences null.
    installed() = provider ? std::move(provider) : std::make_unique<RealDialogs>();
}

} // namespace orvo::ui
