#pragma once
// What the main window knows of a drill: the name its sessions are recorded under and how to
// open its window. The program hands the main window one entry per drill menu item; the
// windows themselves live with the drills, above this layer.
#include <QString>
#include <array>
#include <functional>

class QWidget;
struct AppContext;

struct DrillEntry {
    // Creates the drill window (not yet shown). The window shows `mainWindow` again and
    // deletes itself when it is left.
    using Factory = std::function<QWidget*(AppContext& ctx, QWidget* mainWindow)>;

    QString recordedName;   // gModuleName while the drill is open ("台帐录入" ...)
    Factory open;           // empty while the drill is not available
};

// Menu entries 0..4: 打地鼠, 消消看, 台帐录入, 综合练习, 传票录入.
using DrillTable = std::array<DrillEntry, 5>;
