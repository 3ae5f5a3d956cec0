#include "ui/common/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void PlaceOnScreen(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window->move(area.x() + (area.width() - window->width()) / 2,
                 area.y() + (area.height() - window->height()) / 4);
}
