#pragma once
// A drill that exists only in the tests: its own folder and one row of a drill table, to show
// that nothing else in the program has to learn of a new drill. It is the frame with a one-
// minute session and one list of its own, the figures' range, which an exam set in it fixes.
#include <QComboBox>

#include "core/app_context.h"
#include "core/session_state.h"
#include "ui/frame/session_frame.h"
#include "ui/main/drill_entry.h"

class PracticeDrillWindow : public SessionFrame, private DrillSettings, private DrillSession {
public:
    PracticeDrillWindow(AppContext& ctx, QWidget* mainWindow, std::optional<ExamTake> exam = std::nullopt)
        : SessionFrame(ctx, description(), mainWindow, std::move(exam))
    {
        load({.settings = this, .session = this});
    }

    // Its row: recorded as "试练", with levels, on the menu as "试练 (6)" with no picture; an
    // exam set in it fixes the range, for at most 20 minutes.
    static DrillEntry row()
    {
        return {QStringLiteral("试练"), QStringLiteral("试练 (6)"), QStringLiteral("菜单试练.png"), true,
                [](AppContext& ctx, QWidget* mainWindow, std::optional<ExamTake> exam) -> QWidget* {
                    return new PracticeDrillWindow(ctx, mainWindow, std::move(exam));
                },
                {.range = true}, 20};
    }

protected:
    void addSettingsRows(QGridLayout* grid, int& row) override
    {
        range_ = addListRow(grid, row, QStringLiteral("ComFw"), QStringLiteral("范  围"), ExamRangeNames());
    }
    void applyExam(const ExamSettings& settings) override { ChooseExamEntry(range_, settings.rangeName); }
    void readSettings() override { ctx_.state.gTrainMinutes = 1; }
    // It counts nothing: its result is the settings it ran with.
    SessionResult result() const override { return resultOf({}); }

private:
    QComboBox* range_ = nullptr;

    static DrillDescription description()
    {
        DrillDescription d;
        d.chrome.formName = QStringLiteral("frmPractice");
        d.chrome.title = QStringLiteral("试练");
        return d;
    }
};
