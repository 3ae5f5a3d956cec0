#pragma once
// Sessions on their way to the class server. A finished session is first kept in the local
// encrypted file (table 待上传), under an id made on this PC, and only then sent; once the
// server is seen to hold it, it is forgotten here. The server ignores an id it already holds,
// so a crash between sending and forgetting sends nothing twice, and nothing is lost either.
#include <QString>
#include <QVector>
#include <optional>

#include "core/history_record.h"
#include "store/database.h"
#include "store/exam_store.h"
#include "store/session_stats_store.h"


struct OutboxSession {
    QString id;   // made on this PC: NewSessionId()
    HistoryRecord record;
    std::optional<SessionStatistics> statistics;
    // A session that was an exam attempt hands it in with the session: its sessionId is `id`.
    std::optional<ExamHandIn> exam;
    // Recorded while the server was away, on a login no one could check: it goes to the
    // server as 待确认, kept apart from the history until its student, logged in, accepts it;
    // a copied or stolen practice file puts nothing into a student's history this way.
    bool unconfirmed = false;
    // Recorded while the server was away, on a login checked against what this PC learned at
    // the student's last online login: signed with the upload grant the server gave them, it
    // goes straight into their history (SessionMessage, SignSessionMessage).
    struct Signature {
        qint64 grantId = 0;
        QString message;
        QByteArray mac;
    };
    std::optional<Signature> signature;
};

// A new id, unique across PCs and runs.
QString NewSessionId();

// Keeps the session in the local file (table 待上传). Throws DatabaseError.
void KeepInOutbox(const Database& local, const OutboxSession& session);

// How many sessions wait. Throws DatabaseError.
int OutboxSize(const Database& local);

// Sends every waiting session, oldest first, each in one server transaction, and forgets it
// here once the server is seen to hold its id. A session the server refuses for good (a text
// or figure it does not take) is set aside in table 未上传 with the reason, and the next one
// goes on. Returns how many were sent. Throws DatabaseError when the server is away, busy or
// set up wrong (StopsTheOutbox); what was sent before stays sent, the rest waits. On a
// server with accounts only the sessions of the student logged in on `server` are sent
// (once their first password is changed); the others wait for their own student's login.
// Sessions recorded while the server was away go on any login, the PC's own role's too (see
// UploadKeptSession): whose they are is proved by their signature or decided by their student.
int SendOutbox(const Database& local, const Database& server);

// Whether a failure of that kind stops the outbox (it waits for the server) rather than
// setting the one session aside.
bool StopsTheOutbox(DatabaseFailure kind);

// A session set aside: its id, the server's reason in the user's words, when, and its row.
struct SetAsideSession {
    QString id, reason, when;
    HistoryRecord record;
};
int SetAsideCount(const Database& local);
QVector<SetAsideSession> ReadSetAside(const Database& local);

// Whether the server holds a session of that id. Throws DatabaseError.
bool ServerHoldsSession(const Database& server, const QString& id);

// Adds one session (and its figures) to the server unless it holds that id already; true
// when it was added. An exam attempt is then handed in, once (the server keeps the id); one
// the exam's rules refuse (ExamRefused) is not handed in but kept by the server with its
// reason (the results show it as 未收), and the session stays recorded.
// Throws DatabaseError.
bool SendSession(const Database& server, const OutboxSession& session);

// A session recorded while the server was away: with its signature, into its student's
// history (a grant the server no longer takes, ended or unknown, sends it as 待确认 instead);
// without, as 待确认. True when the server took it anew. Throws DatabaseError.
bool UploadKeptSession(const Database& server, const OutboxSession& session);

// The same for the set-up copying a practice file, as the server's owner role: the session
// becomes its student's by 班级 and 姓名 (or theirs once their account is made). No exam.
bool CopySessionToServer(const Database& owner, const OutboxSession& session);
