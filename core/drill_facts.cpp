#include "core/drill_facts.h"

#include <QStringList>

bool DrillHasLevels(const DrillList& drills, const QString& drillName)
{
    for (const DrillFacts& d : drills)
        if (d.recordedName == drillName)
            return d.hasLevels;
    return false;
}

QStringList DrillNames(const DrillList& drills)
{
    QStringList names;
    for (const DrillFacts& d : drills)
        names << d.recordedName;
    return names;
}
