#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutWindow;
}

namespace orvo {

// The about box, modal over the sidebar. While it is open the mini window is
// not pushed above it.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *parent = nullptr);
    ~AboutWindow() override;

private:
    std::unique_ptr<Ui::AboutWindow> m_ui;
};

} // namespace orvo
