// The floor of the start-up measurement: an empty Qt Widgets window.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(223, 600);
    window.show();
    return QApplication::exec();
}
