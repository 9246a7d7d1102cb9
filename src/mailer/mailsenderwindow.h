#pragma once

#include "core/job.h"
#include "mailer/batchsend.h"
#include "mailer/recipientlist.h"
#include "ui/titlebanner.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui {
class MailSenderWindow;
}

namespace orvo::mailer {

// Composes one mail and sends it to every address of the recipient box, one
// mail each, from the account chosen at log-in. The contact panel edits the
// stored recipient list; the attachments are this window's own.
class MailSenderWindow : public QWidget {
    Q_OBJECT
public:
    explicit MailSenderWindow(QWidget *parent = nullptr);
    ~MailSenderWindow() override;

    bool isSending() const { return m_batch != nullptr; }
    // The attachments the next send carries (those the list box shows).
    QStringList attachments() const { return m_attachments; }

Q_SIGNALS:
    // A batch has ended and its summary question was answered.
    void batchFinished(const orvo::mailer::BatchSummary &summary);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyLooks();
    void setUpHints();
    void connectContactPanel();
    void connectComposition();
    void loadRecipientList();

    // The contact panel; the check list box is the list in memory.
    RecipientEntries entries() const;
    void showEntries(const RecipientEntries &entries);
    void save(CheckMarks marks);
    void ApplyCheckedRecipients();
    void toggleContactPanel();
    void addRecipient();
    void modifyRecipient();
    void changeAllChecks(CheckChange change);
    void deleteCheckedRecipients();
    void deleteAllRecipients();

    // Composition.
    void loadBody();
    void saveBody();
    void addAttachment();
    void clearAttachments();

    // Sending.
    void sendCommand();
    void startBatch(const QStringList &recipients);
    void showProgress(int total, int sent, int successes);
    void batchEnded(const BatchSummary &summary);
    void setWaiting(bool waiting);

    std::unique_ptr<Ui::MailSenderWindow> m_ui;
    QPixmap m_background;
    ui::TitleBanner m_banner;
    QHash<QObject *, QString> m_hints;
    QStringList m_attachments;
    QPointer<Job> m_batch;
    QTimer m_closeTimer;
};

} // namespace orvo::mailer
