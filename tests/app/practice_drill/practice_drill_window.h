#pragma once
// A drill that exists only in the tests: its own folder and one row of a drill table, to show
// that nothing else in the program has to learn of a new drill.
#include <QWidget>

#include "core/app_context.h"
#include "ui/main/drill_entry.h"

class PracticeDrillWindow : public QWidget {
public:
    PracticeDrillWindow(AppContext&, QWidget* mainWindow) : QWidget(nullptr), mainWindow_(mainWindow)
    {
        setObjectName(QStringLiteral("FrmPracticeDrill"));
        setAttribute(Qt::WA_DeleteOnClose);
    }
    QWidget* mainWindow() const { return mainWindow_; }

    // Its row: recorded as "试练", with levels, on the menu as "试练 (6)" with no picture.
    static DrillEntry row()
    {
        return {QStringLiteral("试练"), QStringLiteral("试练 (6)"), QStringLiteral("菜单试练.png"), true,
                [](AppContext& ctx, QWidget* mainWindow) -> QWidget* { return new PracticeDrillWindow(ctx, mainWindow); }};
    }

private:
    QWidget* mainWindow_;
};
