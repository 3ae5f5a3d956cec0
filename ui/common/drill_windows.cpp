#include "ui/common/drill_windows.h"

#include <QWidget>

#include "core/app_context.h"

QWidget* OpenDrillWindow(int menuIndex, AppContext& ctx, QWidget* mainWindow)
{
    (void)ctx;
    (void)mainWindow;
    switch (menuIndex) {
    default:
        return nullptr;
    }
}
