#include "core/session_result.h"

#include "core/session_state.h"

SessionResult ResultOfSession(const SessionCounts& counts, const SessionState& s, bool drillHasLevels)
{
    SessionResult r;
    r.drillName = s.gModuleName;
    r.rangeName = s.gRangeName;
    // The games count their levels from 1; gLevel of the other drills counts from 0.
    r.level = drillHasLevels ? s.gLevel : s.gLevel + 1;
    r.intDigits = s.gIntDigits;
    r.decDigits = s.gDecDigits;
    r.duration = counts.duration;
    r.rightCount = counts.right;
    r.wrongCount = counts.wrong;
    r.score = counts.score;
    return r;
}

Student StudentOf(const SessionState& s) { return Student{s.gUserClass, s.gUserName}; }
