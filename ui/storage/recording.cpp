#include "ui/storage/recording.h"

#include "core/app_context.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "core/exam/exam.h"
#include "core/history_record.h"
#include "core/session_state.h"
#include "core/session_result.h"
#include "store/session_store.h"
#include "store/store_links.h"
#include "ui/storage/class_server.h"
#include "ui/storage/telling.h"

namespace {

// The store chosen when the practice file was opened (or the class server's link made); a
// context that opened the file itself records in it.
const SessionStore& SessionsOf(StoreLinks& links)
{
    if (!links.sessions)
        links.sessions = std::make_unique<PracticeFileSessions>(links.gConn);
    return *links.sessions;
}

// Tells the user what did not become of the session; true when its history row was kept.
bool Tell(AppContext& ctx, const RecordingOutcome& outcome)
{
    if (outcome.failure) {
        TellDatabaseFailure(ctx.dialogs, QStringLiteral("成绩没有保存到历史记录："), *outcome.failure);
        return false;
    }
    if (outcome.statisticsFailure)
        ctx.dialogs.message(DatabaseFailureMessage(QStringLiteral("成绩已保存到历史记录，但这次练习的击键统计没有保存："),
                                                   *outcome.statisticsFailure),
                            QStringLiteral("警告"), MessageIcon::Warning);
    if (outcome.handInFailure)
        TellDatabaseFailure(ctx.dialogs, QStringLiteral("成绩已保存到历史记录，但考试成绩没有交上："), *outcome.handInFailure);
    if (outcome.queued && ctx.server)
        ctx.server->sendAfterSession();
    return true;
}

bool Record(AppContext& ctx, const std::optional<SessionStatistics>& statistics, const ExamHandIn* exam = nullptr)
{
    SessionResult result =
        ResultOfSession(ctx.state, DrillHasLevels(ctx.drills, ctx.state.gModuleName), statistics);
    if (exam)
        result.exam = *exam;
    return Tell(ctx, RecordSession(SessionsOf(ctx.store), result, StudentOf(ctx.state), ctx.clock));
}

}   // namespace

bool RecordHistory(AppContext& ctx) { return Record(ctx, std::nullopt); }

bool RecordHistory(AppContext& ctx, const SessionStatistics& statistics) { return Record(ctx, statistics); }

bool RecordExamHistory(AppContext& ctx, const SessionStatistics& statistics, const ExamHandIn& handIn)
{
    return Record(ctx, statistics, &handIn);
}
