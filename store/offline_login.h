#pragma once
// What this PC learns of a student at each online login on the class server, so that the
// student can still log in and practise while the server is away, and so that what they
// record then reaches their history without a copied practice file being able to forge it.
//
// Kept in the practice file (table 离线登录), per 班级 and 姓名: a salt and the check value of a
// slow hash of the password (PBKDF2-HMAC-SHA256), and the upload grant the server issued,
// encrypted (AES-256-GCM) under a second key from the same hash. The file alone yields neither
// the password nor the grant: both need the password tried through the slow hash.
//
// A session recorded on a login checked that way carries an HMAC-SHA256 over its message (its
// id and content) under the grant's key; the server, which keeps that key, checks it.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

class Database;
struct OutboxSession;

// An upload grant as the server issued it: its number, the 32 random bytes and its end.
struct UploadGrant {
    qint64 id = 0;
    QByteArray secret;
    QDateTime expires;
};

// The student logged in on `own` is given a new grant. Throws DatabaseError (a server set
// up before grants existed: MissingTables).
UploadGrant RequestUploadGrant(const Database& own);

// Keeps (replacing) what this PC knows of the student: the password's slow hash and, when
// given, the grant encrypted under it. Throws DatabaseError.
void LearnOfflineLogin(const Database& local, const QString& userClass, const QString& userName,
                       const QString& password, const std::optional<UploadGrant>& grant);

struct OfflineLogin {
    enum class Check { Unknown, Wrong, Checked };
    Check check = Check::Unknown;   // Unknown: the PC never saw this student log in online
    // The grant, when the password checked and it has not ended by `now` (this PC's clock;
    // the server checks again with its own).
    std::optional<UploadGrant> grant;
};
// Checks a password typed while the server is away against what the PC learned.
// Throws DatabaseError.
OfflineLogin CheckOfflineLogin(const Database& local, const QString& userClass, const QString& userName,
                               const QString& password, const QDateTime& now);

// The session as the server's upload functions take it: a JSON array of its id, row and figures.
QString SessionMessage(const OutboxSession& session);

// HMAC-SHA256 of the message under the grant's key (SHA-256 of the grant, which the server keeps).
QByteArray SignSessionMessage(const QByteArray& grantSecret, const QString& message);

// A session recorded under the student's name while the server was away, on a login no one
// could check: it waits on the server (待确认) until the student, logged in, decides on it.
struct PendingSession {
    qint64 id = 0;
    QString recordedOn;   // 记录时间
    QString drillName;    // 考试形式
    double score = 0;     // 成绩
};

// The sessions waiting for the student logged in on `own`. Throws DatabaseError.
QVector<PendingSession> ReadPendingSessions(const Database& own);

// The student's decision on one: into their history (accept), or dropped for good.
// Throws DatabaseError.
void DecidePendingSession(const Database& own, qint64 id, bool accept);
