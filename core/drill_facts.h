#pragma once
// What the windows and stores outside a drill know of it. The program's drill table fills
// these, one per drill in menu order, so no drill is named anywhere else.
#include <QString>
#include <QVector>

struct DrillFacts {
    QString recordedName;     // gModuleName while the drill is open, and its name in the history
    bool hasLevels = false;   // the history records the level played rather than the first one
};

using DrillList = QVector<DrillFacts>;

// Whether the drill recorded under `drillName` counts levels; a name not in `drills` does not.
bool DrillHasLevels(const DrillList& drills, const QString& drillName);

// The drills' recorded names, in order.
QStringList DrillNames(const DrillList& drills);
