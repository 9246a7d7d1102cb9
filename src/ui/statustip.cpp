/*
 * Sets a label to " ::: " plus text, skipping null labels and unchanged captions.
 */
#include "ui/statustip.h"

#include <QLabel>

namespace orvo::ui {

void StatusTip(const QString &text, QLabel *label)
{
    if (!label)
        return;
    const QString caption = QStringLiteral(" ::: ") + text;
    if (label->text() != caption)
        label->setText(caption);
}

} // namespace orvo::ui
