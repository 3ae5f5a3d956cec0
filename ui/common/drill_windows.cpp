#include "ui/common/drill_windows.h"

#include <QWidget>

#include "core/app_context.h"
#include "drills/ledger/ledger_window.h"

QWidget* OpenDrillWindow(int menuIndex, AppContext& ctx, QWidget* mainWindow)
{
    QWidget* window = nullptr;
    switch (menuIndex) {
    case 2:
        window = new LedgerWindow(ctx, mainWindow);
        break;
    default:
        return nullptr;
    }
    // Each drill window shows the main window again and deletes itself when it is left.
    window->show();
    return window;
}
