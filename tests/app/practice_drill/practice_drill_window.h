#pragma once
// A drill that exists only in the tests: its own folder and one row of a drill table, to show
// that nothing else in the program has to learn of a new drill. It is the frame with a one-
// minute session and nothing of its own.
#include "core/app_context.h"
#include "core/session_state.h"
#include "ui/frame/session_frame.h"
#include "ui/main/drill_entry.h"

class PracticeDrillWindow : public SessionFrame, private DrillSession {
public:
    PracticeDrillWindow(AppContext& ctx, QWidget* mainWindow) : SessionFrame(ctx, description(), mainWindow)
    {
        load({.session = this});
    }

    // Its row: recorded as "试练", with levels, on the menu as "试练 (6)" with no picture.
    static DrillEntry row()
    {
        return {QStringLiteral("试练"), QStringLiteral("试练 (6)"), QStringLiteral("菜单试练.png"), true,
                [](AppContext& ctx, QWidget* mainWindow) -> QWidget* { return new PracticeDrillWindow(ctx, mainWindow); }};
    }

protected:
    void readSettings() override { ctx_.state.gTrainMinutes = 1; }

private:
    static DrillDescription description()
    {
        DrillDescription d;
        d.formName = QStringLiteral("frmPractice");
        d.title = QStringLiteral("试练");
        return d;
    }
};
