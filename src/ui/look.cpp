/*
 * Small helpers for how windows look: reading a compiled-in style sheet, installing Qt's Chinese
 * translations, tagging widgets for style-sheet selectors and setting the tool-window font.
 */
#include "ui/look.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

namespace orvo::ui {

QString styleSheetFromResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool installQtTranslations()
{
    // Parented to the application object so it lives as long as the application; it is deleted
    // right away if loading fails.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void setLook(std::initializer_list<QWidget *> widgets, const char *look)
{
    for (QWidget *w : widgets)
        w->setProperty("look", QString::fromLatin1(look));
}

void useToolWindowFont(QWidget *window)
{
    QFont base = window->font();
    // Families are tried in order, so the first one installed on the system is used.
    base.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")});
    base.setPixelSize(12);
    window->setFont(base);
}

} // namespace orvo::ui
