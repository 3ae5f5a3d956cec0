#pragma once
// Sessions on their way to the class server. A finished session is first kept in the local
// encrypted file (table 待上传), under an id made on this PC, and only then sent; once the
// server holds it, it is forgotten here. The server ignores an id it already holds, so a
// crash between sending and forgetting sends nothing twice, and nothing is lost either.
#include <QString>
#include <optional>

#include "core/history_record.h"
#include "store/exam_store.h"
#include "store/session_stats_store.h"

class Database;

struct OutboxSession {
    QString id;   // made on this PC: NewSessionId()
    HistoryRecord record;
    std::optional<SessionStatistics> statistics;
    // A session that was an exam attempt hands it in with the session: its sessionId is `id`.
    std::optional<ExamHandIn> exam;
};

// A new id, unique across PCs and runs.
QString NewSessionId();

// Keeps the session in the local file (making the table the first time). Throws DatabaseError.
void KeepInOutbox(const Database& local, const OutboxSession& session);

// How many sessions wait. Throws DatabaseError.
int OutboxSize(const Database& local);

// Sends every waiting session, oldest first, each in one server transaction, and forgets it
// here once the server has it. Returns how many were sent. Throws DatabaseError at the first
// failure; what was sent before it stays sent.
int SendOutbox(const Database& local, const Database& server);

// Adds one session (and its figures) to the server unless it holds that id already; true
// when it was added. An exam attempt is then handed in, once (the server keeps the id); one
// the exam's rules refuse (ExamRefused) is not handed in, and the session stays recorded.
// Throws DatabaseError.
bool SendSession(const Database& server, const OutboxSession& session);
