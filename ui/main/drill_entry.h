#pragma once
// One row of the drill table: all the program outside a drill's folder knows of it. The
// main menu lists the drills in table order, before its own entries; a drill's menu key is
// its place there (the first row is key 1). The windows themselves live with the drills,
// above this layer.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/drill_facts.h"
#include "core/exam/exam_session.h"

class QWidget;
struct AppContext;

struct DrillEntry {
    // Creates the drill window (not yet shown), for practice or for the exam attempt given.
    // The window shows `mainWindow` again and deletes itself when it is left.
    using Factory = std::function<QWidget*(AppContext& ctx, QWidget* mainWindow, std::optional<ExamTake> exam)>;

    QString recordedName;     // gModuleName while the drill is open, and its name in the history
    QString menuCaption;      // the menu entry's caption with its key, shown without its picture
    QString menuPicture;      // the menu entry's picture in image\主界面
    bool hasLevels = false;   // the history records the level played
    Factory open;             // empty while the drill is not available
    DrillSettingsUse examSettings;   // what an exam set in the drill fixes
    int maxExamMinutes = 60;         // the longest time the drill trains
};

using DrillTable = std::vector<DrillEntry>;

// The facts of every drill in `table`, for the windows and stores outside the drills.
inline DrillList FactsOf(const DrillTable& table)
{
    DrillList facts;
    for (const DrillEntry& e : table)
        facts.append({e.recordedName, e.hasLevels, e.examSettings, e.maxExamMinutes});
    return facts;
}
