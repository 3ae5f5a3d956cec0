#pragma once
// The drill windows the main menu opens. Each drill window, when it is left, shows
// `mainWindow` again and destroys itself.
class QWidget;
struct AppContext;

// Creates and shows (modelessly) the drill window of main-menu entry `menuIndex` (0 打地鼠,
// 1 消消看, 2 台帐录入, 3 综合练习, 4 传票录入). Returns nullptr when that drill has no window yet.
QWidget* OpenDrillWindow(int menuIndex, AppContext& ctx, QWidget* mainWindow);
