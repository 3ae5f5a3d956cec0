/*
 * Places windows and controls. A window is placed relative to the primary screen, and a control by
 * twips converted through TwRect. Palettes copy the active text colours into the disabled group so
 * a disabled panel keeps its look.
 */
#include "ui/common/placement.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include "core/twips.h"

void PlaceOnScreen(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // For example, an 800x600 window on a 1920x1080 screen at the origin lands at (560, 120).
    window->move(area.x() + (area.width() - window->width()) / 2,
                 area.y() + (area.height() - window->height()) / 4);
}

void Place(QWidget* w, int leftTw, int topTw, int widthTw, int heightTw)
{
    w->setGeometry(TwRect(leftTw, topTw, widthTw, heightTw));
}

void KeepColoursWhenDisabled(QWidget* w)
{
    QPalette p = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
    w->setPalette(p);
}

void FillPanel(QWidget* w, const QColor& background, const QColor& text)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    w->setPalette(p);
    // This runs after the new colours are set, so the disabled group copies the new text colour
    // rather than the old one.
    KeepColoursWhenDisabled(w);
}
