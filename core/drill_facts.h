#pragma once
// What the windows and stores outside a drill know of it. The program's drill table fills
// these, one per drill in menu order, so no drill is named anywhere else.
#include <QString>
#include <QVector>

// Which of an exam's settings the drill takes.
struct DrillSettingsUse {
    bool range = false;       // the figures' key group
    bool digits = false;      // integer and decimal digits
    bool dataBlock = false;   // a stored block of figures
    bool game = false;        // the game's mode and first level
    friend bool operator==(const DrillSettingsUse&, const DrillSettingsUse&) = default;
};

struct DrillFacts {
    QString recordedName;     // gModuleName while the drill is open, and its name in the history
    bool hasLevels = false;   // the history records the level played rather than the first one
    DrillSettingsUse examSettings;   // what an exam set in the drill fixes
    int maxExamMinutes = 60;         // the longest time the drill trains, and so an exam in it
};

using DrillList = QVector<DrillFacts>;

// Whether the drill recorded under `drillName` counts levels; a name not in `drills` does not.
bool DrillHasLevels(const DrillList& drills, const QString& drillName);

// The drill recorded under `drillName`; null for a name not in `drills`.
const DrillFacts* FindDrill(const DrillList& drills, const QString& drillName);

// The drills' recorded names, in order.
QStringList DrillNames(const DrillList& drills);
