#pragma once
class QWidget;

// Every window opens centred across the screen with a quarter of the free height above it.
void PlaceOnScreen(QWidget* window);
