#pragma once
// A session of a class as the class overview reads it, with keystroke figures.
#include "core/exam/class_overview.h"

inline OverviewSession ClassSession(const QString& userClass, const QString& name, qint64 row, const QString& on,
                                    int64_t keys, int64_t wrong, double seconds)
{
    OverviewSession s;
    s.userClass = userClass;
    s.userName = name;
    s.row = row;
    s.recordedOn = on;
    s.hasStatistics = true;
    s.keystrokes = keys;
    s.wrongKeystrokes = wrong;
    s.workSeconds = seconds;
    return s;
}
