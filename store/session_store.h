#pragma once
// Where finished sessions go. One store per engine, chosen once at start: the practice file
// on this PC, or (with a class server) the outbox in the practice file, from which the worker
// sends them. A store reports what became of a session as a value and never shows anything;
// the windows tell the user.
#include <QDateTime>
#include <optional>

#include "core/session_result.h"
#include "store/database.h"
#include "store/offline_login.h"

class Clock;

struct RecordingOutcome {
    std::optional<DatabaseError> failure;             // nothing was kept
    std::optional<DatabaseError> statisticsFailure;   // kept, without its keystroke figures
    std::optional<DatabaseError> handInFailure;       // kept, but the exam attempt not handed in
    bool queued = false;                              // kept in the outbox: send it now
    bool kept() const { return !failure; }
};

class SessionStore {
public:
    virtual ~SessionStore() = default;
    virtual RecordingOutcome record(const SessionResult& result, const Student& student, const Clock& clock) const = 0;
};

// The practice file alone: the history row, its figures and an exam's hand-in in the file.
class PracticeFileSessions final : public SessionStore {
public:
    explicit PracticeFileSessions(const Database& file) : file_(file) {}
    RecordingOutcome record(const SessionResult& result, const Student& student, const Clock& clock) const override;

private:
    const Database& file_;
};

// The class server's outbox in the practice file: the session is kept under an id made on
// this PC, and the worker sends it. The student never waits on the network.
class OutboxSessions final : public SessionStore {
public:
    explicit OutboxSessions(const Database& file) : file_(file) {}
    RecordingOutcome record(const SessionResult& result, const Student& student, const Clock& clock) const override;
    // Sessions from now on were recorded on a login the server could not check.
    void setUnconfirmed(bool unconfirmed) { unconfirmed_ = unconfirmed; }
    // Sessions from now on were recorded on a login checked by this PC alone, and are signed
    // with the student's upload grant (none: unconfirmed, or a login the server checked).
    void setGrant(std::optional<UploadGrant> grant) { grant_ = std::move(grant); }

private:
    const Database& file_;
    bool unconfirmed_ = false;
    std::optional<UploadGrant> grant_;
};

// Records one finished session of `student` in `store`.
inline RecordingOutcome RecordSession(const SessionStore& store, const SessionResult& result, const Student& student,
                                      const Clock& clock)
{
    return store.record(result, student, clock);
}
