// The floor of start-up on this machine: a Qt Widgets program that only shows an empty window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(1125, 811);
    w.show();
    return app.exec();
}
