// Writes a setting, then ends through ExitProgram while a window is open whose
// close handler would leave a marker file.
#include "app/exitprogram.h"
#include "core/rundir.h"
#include "core/settings.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

class MarkingWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent *) override
    {
        QFile(orvo::dataPath("/closed.marker")).open(QIODevice::WriteOnly);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    orvo::setRunDirectory(QString::fromLocal8Bit(argv[1]));
    MarkingWindow window;
    window.show();
    orvo::WriteSetting(int(orvo::SettingsKind::MiniWindow), QStringLiteral("横向位置"), QStringLiteral("42"));
    orvo::ExitProgram();
    QFile(orvo::dataPath("/after.marker")).open(QIODevice::WriteOnly);
    return 3;
}
