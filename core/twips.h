#pragma once
// Places and sizes are kept in twips, as the layouts are drawn; 15 twips make one pixel.
#include <QRect>
#include <cmath>

constexpr int Tw(int twips) { return static_cast<int>(twips / 15.0 + (twips >= 0 ? 0.5 : -0.5)); }
inline QRect TwRect(int left, int top, int width, int height)
{
    return QRect(Tw(left), Tw(top), Tw(width), Tw(height));
}
