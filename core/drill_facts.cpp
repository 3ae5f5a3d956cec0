/*
 * Finds drills by recorded name with a scan in list order, so the first match wins. A name not in
 * the list gives null, so DrillHasLevels then answers false.
 */
#include "core/drill_facts.h"

#include <QStringList>

const DrillFacts* FindDrill(const DrillList& drills, const QString& drillName)
{
    for (const DrillFacts& d : drills)
        if (d.recordedName == drillName)
            return &d;
    return nullptr;
}

bool DrillHasLevels(const DrillList& drills, const QString& drillName)
{
    const DrillFacts* d = FindDrill(drills, drillName);
    return d && d->hasLevels;
}

QStringList DrillNames(const DrillList& drills)
{
    QStringList names;
    for (const DrillFacts& d : drills)
        names << d.recordedName;
    return names;
}
