#include "ui/dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace orvo::ui {
namespace {

class RealDialogs : public DialogProvider {
public:
    void warn(QWidget *parent, const QString &text, const QString &title) override
    {
        QMessageBox::warning(parent, title, text);
    }
    void inform(QWidget *parent, const QString &text, const QString &title) override
    {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
        box.exec();
    }
    Answer ask(QWidget *parent, const QString &text, const QString &title, bool withCancel) override
    {
        auto buttons = QMessageBox::Yes | QMessageBox::No;
        if (withCancel)
            buttons |= QMessageBox::Cancel;
        switch (QMessageBox::question(parent, title, text, buttons)) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return withCancel ? Answer::Cancel : Answer::No;
        }
    }
    Answer askWithDetails(QWidget *parent, const QString &text, const QString &title,
                          const QString &details) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        if (!details.isEmpty())
            box.setDetailedText(details);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    std::optional<QString> inputText(QWidget *parent, const QString &title, const QString &label,
                                     const QString &initial) override
    {
        bool ok = false;
        QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    }
    QString openFile(QWidget *parent, const QString &title, const QString &directory,
                     const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, title, directory, filter);
    }
    QString saveFile(QWidget *parent, const QString &title, const QString &directory,
                     const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, title, directory, filter);
    }
    QString folder(QWidget *parent, const QString &title, const QString &directory) override
    {
        return QFileDialog::getExistingDirectory(parent, title, directory);
    }
};

std::unique_ptr<DialogProvider> &installed()
{
    static std::unique_ptr<DialogProvider> provider = std::make_unique<RealDialogs>();
    return provider;
}

} // namespace

DialogProvider &Dialogs::provider() { return *installed(); }

void Dialogs::install(std::unique_ptr<DialogProvider> provider)
{
    installed() = provider ? std::move(provider) : std::make_unique<RealDialogs>();
}

} // namespace orvo::ui
