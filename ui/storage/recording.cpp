#include "ui/storage/recording.h"

#include "core/app_context.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "core/exam/exam.h"
#include "core/history_record.h"
#include "core/session_state.h"
#include "store/exam_store.h"
#include "store/outbox.h"
#include "store/practice_db.h"
#include "store/session_stats_store.h"
#include "store/store_links.h"
#include "ui/storage/class_server.h"
#include "ui/storage/telling.h"

namespace {

// With a class server the session goes into the outbox in the practice file, and the worker
// sends it: the student never waits on the network.
bool KeepForServer(AppContext& ctx, const HistoryRecord& record, const SessionStatistics* statistics,
                   const ExamHandIn* exam)
{
    const Database& local = ctx.store.gConn.isServer() ? ctx.store.gLocal : ctx.store.gConn;
    OutboxSession session{NewSessionId(), record, std::nullopt, std::nullopt};
    if (statistics)
        session.statistics = *statistics;
    if (exam) {
        session.exam = *exam;
        session.exam->sessionId = session.id;
    }
    try {
        KeepInOutbox(local, session);
    } catch (const DatabaseError& e) {
        TellDatabaseFailure(ctx.dialogs, QStringLiteral("成绩没有保存到历史记录："), e);
        return false;
    }
    ctx.server->sendAfterSession();
    return true;
}

bool Record(AppContext& ctx, const SessionStatistics* statistics, const ExamHandIn* exam = nullptr)
{
    const Database& db = ctx.store.gConn;
    HistoryRecord record =
        MakeHistoryRecord(ctx.state, ctx.clock.today(), DrillHasLevels(ctx.drills, ctx.state.gModuleName));
    if (exam)
        record.module = QStringLiteral("考试");
    if (ctx.server)
        return KeepForServer(ctx, record, statistics, exam);
    std::optional<DatabaseError> statisticsFailure;
    try {
        statisticsFailure = RecordInPracticeFile(db, record, statistics).statisticsFailure;
    } catch (const DatabaseError& e) {
        TellDatabaseFailure(ctx.dialogs, QStringLiteral("成绩没有保存到历史记录："), e);
        return false;
    }
    if (statisticsFailure)
        ctx.dialogs.message(DatabaseFailureMessage(QStringLiteral("成绩已保存到历史记录，但这次练习的击键统计没有保存："),
                                                   *statisticsFailure),
                            QStringLiteral("警告"), MessageIcon::Warning);
    if (exam) {
        // One PC: the attempt is handed in to the same file, under an id of its own.
        ExamHandIn handIn = *exam;
        handIn.sessionId = NewSessionId();
        try {
            HandInExamAttempt(db, handIn, WallDateTime(ctx.clock));
        } catch (const DatabaseError& e) {
            TellDatabaseFailure(ctx.dialogs, QStringLiteral("成绩已保存到历史记录，但考试成绩没有交上："), e);
        }
    }
    return true;
}

}   // namespace

bool RecordHistory(AppContext& ctx) { return Record(ctx, nullptr); }

bool RecordHistory(AppContext& ctx, const SessionStatistics& statistics) { return Record(ctx, &statistics); }

bool RecordExamHistory(AppContext& ctx, const SessionStatistics& statistics, const ExamHandIn& handIn)
{
    return Record(ctx, &statistics, &handIn);
}
