#include "core/session_result.h"

#include "core/session_state.h"

SessionResult ResultOfSession(const SessionState& s, bool drillHasLevels, const std::optional<SessionStatistics>& statistics)
{
    SessionResult r;
    r.drillName = s.gModuleName;
    r.rangeName = s.gRangeName;
    // The games count their levels from 1; gLevel of the other drills counts from 0.
    r.level = drillHasLevels ? s.gLevel : s.gLevel + 1;
    r.intDigits = s.gIntDigits;
    r.decDigits = s.gDecDigits;
    r.duration = s.gDuration;
    r.rightCount = s.gRightCount;
    r.wrongCount = s.gWrongCount;
    r.score = s.gScore;
    r.statistics = statistics;
    return r;
}

Student StudentOf(const SessionState& s) { return Student{s.gUserClass, s.gUserName}; }
