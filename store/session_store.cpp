/*
 * Keeps a finished session in one of two ways and reports the result as a RecordingOutcome instead
 * of throwing. PracticeFileSessions writes the history row and its figures straight into the
 * practice file, then hands in any exam attempt there. OutboxSessions packs the row, figures and
 * exam into one outbox entry under an id made on this PC, for the worker to send. Errors are
 * sorted by step, so a later failure never undoes what was already kept.
 */
#include "store/session_store.h"

#include "core/clock.h"
#include "core/history_record.h"
#include "store/exam_store.h"
#include "store/offline_login.h"
#include "store/outbox.h"
#include "store/practice_db.h"

RecordingOutcome PracticeFileSessions::record(const SessionResult& result, const Student& student,
                                              const Clock& clock) const
{
    RecordingOutcome outcome;
    try {
        // A null pointer tells RecordInPracticeFile the session has no keystroke figures.
        const SessionStatistics* statistics = result.statistics ? &*result.statistics : nullptr;
        outcome.statisticsFailure =
            RecordInPracticeFile(file_, MakeHistoryRecord(result, student, clock.today()), statistics).statisticsFailure;
    } catch (const DatabaseError& e) {
        outcome.failure = e;
        return outcome;
    }
    // Only reached once the row is kept, so a failed hand-in still leaves kept() true.
    if (result.exam) {
        // One PC: the attempt is handed in to the same file, under an id of its own.
        ExamHandIn handIn = *result.exam;
        handIn.sessionId = NewSessionId();
        try {
            HandInExamAttempt(file_, handIn, WallDateTime(clock));
        } catch (const DatabaseError& e) {
            outcome.handInFailure = e;
        }
    }
    return outcome;
}

RecordingOutcome OutboxSessions::record(const SessionResult& result, const Student& student, const Clock& clock) const
{
    RecordingOutcome outcome;
    OutboxSession session{NewSessionId(), MakeHistoryRecord(result, student, clock.today()), result.statistics,
                          result.exam};
    // The exam attempt carries the session's own id.
    if (session.exam)
        session.exam->sessionId = session.id;
    // A signed session is never marked unconfirmed, even after setUnconfirmed(true).
    session.unconfirmed = unconfirmed_ && !grant_;
    if (grant_) {
        // Offline: no exam attempt can have been begun, and the signature covers the row only.
        session.exam.reset();
        // The message is built after the exam is dropped.
        const QString message = SessionMessage(session);
        session.signature = OutboxSession::Signature{grant_->id, message, SignSessionMessage(grant_->secret, message)};
    }
    try {
        KeepInOutbox(file_, session);
    } catch (const DatabaseError& e) {
        outcome.failure = e;
        return outcome;
    }
    // Set only once KeepInOutbox succeeded.
    outcome.queued = true;
    return outcome;
}
