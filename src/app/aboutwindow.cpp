/*
 * Builds the about box from its generated form at a fixed 600 by 600 size, and clears the mini
 * window's keep-on-top flag while the box exists.
 */
#include "app/aboutwindow.h"

#include "core/appstate.h"
#include "ui_aboutwindow.h"

namespace orvo {

AboutWindow::AboutWindow(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::AboutWindow>())
{
    m_ui->setupUi(this);
    setFixedSize(600, 600);
    appState().KeepMiniOnTop = false;
    connect(m_ui->图形按钮_关闭窗口, &QAbstractButton::clicked, this, &QDialog::close);
}

AboutWindow::~AboutWindow()
{
    // Set back only on destruction, not when the close button closes the dialog.
    appState().KeepMiniOnTop = true;
}

} // namespace orvo
