/*
 * Stores a finished session and reports the outcome. SessionsOf creates a store on first use, and
 * RecordHistory turns the store's outcome into messages, keeping a saved row even when later parts
 * fail.
 */
#include "ui/storage/recording.h"

#include "core/dialogs.h"
#include "core/session_result.h"
#include "store/session_store.h"
#include "store/store_links.h"
#include "ui/storage/class_server.h"
#include "ui/storage/telling.h"

const SessionStore& SessionsOf(StoreLinks& links)
{
    // Made only when no store was chosen yet, then kept in links, so later calls write through the
    // same practice-file connection.
    if (!links.sessions)
        links.sessions = std::make_unique<PracticeFileSessions>(links.gConn);
    return *links.sessions;
}

bool RecordHistory(const SessionStore& store, const SessionResult& result, const Student& student, const Clock& clock,
                   Dialogs& dialogs, ClassServer* server)
{
    const RecordingOutcome outcome = RecordSession(store, result, student, clock);
    if (outcome.failure) {
        TellDatabaseFailure(dialogs, QStringLiteral("成绩没有保存到历史记录："), *outcome.failure);
        return false;
    }
    // A warning, not an error: the history row itself was written, so true is still returned.
    if (outcome.statisticsFailure)
        dialogs.message(DatabaseFailureMessage(QStringLiteral("成绩已保存到历史记录，但这次练习的击键统计没有保存："),
                                               *outcome.statisticsFailure),
                        QStringLiteral("警告"), MessageIcon::Warning);
    if (outcome.handInFailure)
        TellDatabaseFailure(dialogs, QStringLiteral("成绩已保存到历史记录，但考试成绩没有交上："), *outcome.handInFailure);
    if (outcome.queued && server)
        server->sendAfterSession();
    return true;
}
