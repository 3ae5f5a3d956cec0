#pragma once
// Where windows and controls go. Places and sizes are written in twips, as the layouts are
// drawn (core/twips.h converts them), so a reader can hold them against the layout.
class QColor;
class QWidget;

// Every window opens centred across the screen with a quarter of the free height above it.
void PlaceOnScreen(QWidget* window);

// Places a control at (left, top) with its size, all in twips of its parent.
void Place(QWidget* w, int leftTw, int topTw, int widthTw, int heightTw);

// A panel filled with its own background and text colours, which it keeps when it is
// disabled (a paused session still shows its status bar legibly).
void FillPanel(QWidget* w, const QColor& background, const QColor& text);

// Keeps a control's text colours when it (or its container) is disabled.
void KeepColoursWhenDisabled(QWidget* w);
