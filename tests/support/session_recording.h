#pragma once
// A finished session recorded as the frame records one, from the counts a test gives: the
// drill's counts, the settings of the test's session record (the level as the drill table
// says the drill records it), and the student logged in. A test that records this way
// includes "ui/storage/recording.h" itself, so that it links the windows' side.
#include <optional>

#include "core/app_context.h"
#include "core/drill_facts.h"
#include "core/session_result.h"
#include "core/session_state.h"
#include "store/store_links.h"
#include "ui/storage/recording.h"

inline SessionResult TestSessionResult(const AppContext& ctx, const SessionCounts& counts)
{
    return ResultOfSession(counts, ctx.state, DrillHasLevels(ctx.drills, ctx.state.gModuleName));
}

inline bool RecordTestSession(AppContext& ctx, const SessionCounts& counts = {},
                              std::optional<SessionStatistics> statistics = std::nullopt,
                              std::optional<ExamHandIn> exam = std::nullopt)
{
    SessionResult result = TestSessionResult(ctx, counts);
    result.statistics = std::move(statistics);
    result.exam = std::move(exam);
    return RecordHistory(SessionsOf(ctx.store), result, StudentOf(ctx.state), ctx.clock, ctx.dialogs, ctx.server);
}
