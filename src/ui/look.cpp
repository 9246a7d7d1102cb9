#include "ui/look.h"

#include <QFile>
#include <QWidget>

namespace orvo::ui {

QString styleSheetFromResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void setLook(std::initializer_list<QWidget *> widgets, const char *look)
{
    for (QWidget *w : widgets)
        w->setProperty("look", QString::fromLatin1(look));
}

} // namespace orvo::ui
