#include "store/outbox.h"

#include "store/server_schema.h"


#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "store/database.h"
#include "store/database_failure.h"
#include "store/engine_choice.h"
#include "store/key_measures_store.h"
#include "store/offline_login.h"
#include "store/practice_schema.h"
#include "store/server_schema.h"

namespace {

const QString kOutboxTable = QStringLiteral("待上传");
// Sessions the server refused for good, with its reason, kept for the teacher.
const QString kSetAsideTable = QStringLiteral("未上传");

QJsonObject RecordJson(const HistoryRecord& r)
{
    return QJsonObject{{QStringLiteral("班级"), r.userClass},     {QStringLiteral("姓名"), r.userName},
                       {QStringLiteral("考试形式"), r.drillName}, {QStringLiteral("模块"), r.module},
                       {QStringLiteral("考试范围"), r.rangeName}, {QStringLiteral("考试难度"), r.difficulty},
                       {QStringLiteral("整数位数"), r.intDigits}, {QStringLiteral("小数位数"), r.decDigits},
                       {QStringLiteral("记录时间"), r.recordedOn}, {QStringLiteral("持续时间"), r.duration},
                       {QStringLiteral("对"), r.rightCount},      {QStringLiteral("错"), r.wrongCount},
                       {QStringLiteral("成绩"), r.score}};
}

HistoryRecord RecordFrom(const QJsonObject& o)
{
    HistoryRecord r;
    r.userClass = o.value(QStringLiteral("班级")).toString();
    r.userName = o.value(QStringLiteral("姓名")).toString();
    r.drillName = o.value(QStringLiteral("考试形式")).toString();
    r.module = o.value(QStringLiteral("模块")).toString();
    r.rangeName = o.value(QStringLiteral("考试范围")).toString();
    r.difficulty = o.value(QStringLiteral("考试难度")).toString();
    r.intDigits = o.value(QStringLiteral("整数位数")).toInt();
    r.decDigits = o.value(QStringLiteral("小数位数")).toInt();
    r.recordedOn = o.value(QStringLiteral("记录时间")).toString();
    r.duration = o.value(QStringLiteral("持续时间")).toString();
    r.rightCount = o.value(QStringLiteral("对")).toInt();
    r.wrongCount = o.value(QStringLiteral("错")).toInt();
    r.score = o.value(QStringLiteral("成绩")).toDouble();
    return r;
}

// The key or pair tallies a session timed: [index, attempts, errors, timed, seconds] for each
// one typed at all.
template <size_t N>
QJsonArray TalliesJson(const std::array<MeasureTally, N>& tallies)
{
    QJsonArray out;
    for (size_t i = 0; i < N; ++i) {
        const MeasureTally& t = tallies[i];
        if (t.attempts > 0)
            out.append(QJsonArray{int(i), t.attempts, t.errors, t.timed, t.seconds});
    }
    return out;
}

template <size_t N>
void TalliesFrom(const QJsonArray& in, std::array<MeasureTally, N>& tallies)
{
    for (const QJsonValue& v : in) {
        const QJsonArray t = v.toArray();
        const int i = t.at(0).toInt(-1);
        if (i >= 0 && size_t(i) < N)
            tallies[size_t(i)] = {t.at(1).toInt(), t.at(2).toInt(), t.at(3).toInt(), t.at(4).toDouble()};
    }
}

QJsonObject StatisticsJson(const SessionStatistics& s)
{
    QJsonArray keys;
    for (const KeyTally& k : s.keys)
        keys.append(QJsonArray{k.right, k.wrong});
    QJsonObject o{{QStringLiteral("keystrokes"), qint64(s.keystrokes)},
                  {QStringLiteral("wrong"), qint64(s.wrongKeystrokes)},
                  {QStringLiteral("seconds"), s.workSeconds},
                  {QStringLiteral("keys"), keys}};
    if (!s.pairs.empty()) {
        o.insert(QStringLiteral("timedKeys"), TalliesJson(s.pairs.keys));
        o.insert(QStringLiteral("pairs"), TalliesJson(s.pairs.pairs));
    }
    return o;
}

SessionStatistics StatisticsFrom(const QJsonObject& o)
{
    SessionStatistics s;
    s.keystrokes = o.value(QStringLiteral("keystrokes")).toInteger();
    s.wrongKeystrokes = o.value(QStringLiteral("wrong")).toInteger();
    s.workSeconds = o.value(QStringLiteral("seconds")).toDouble();
    const QJsonArray keys = o.value(QStringLiteral("keys")).toArray();
    for (int k = 0; k < kPadKeyCount && k < keys.size(); ++k) {
        const QJsonArray pair = keys.at(k).toArray();
        s.keys[size_t(k)] = KeyTally{pair.at(0).toInt(), pair.at(1).toInt()};
    }
    TalliesFrom(o.value(QStringLiteral("timedKeys")).toArray(), s.pairs.keys);
    TalliesFrom(o.value(QStringLiteral("pairs")).toArray(), s.pairs.pairs);
    return s;
}

QJsonObject HandInJson(const ExamHandIn& h)
{
    return QJsonObject{{QStringLiteral("exam"), h.examId},        {QStringLiteral("name"), h.userName},
                       {QStringLiteral("attempt"), h.attempt},    {QStringLiteral("keystrokes"), qint64(h.keystrokes)},
                       {QStringLiteral("wrong"), qint64(h.wrongKeystrokes)}, {QStringLiteral("seconds"), h.workSeconds},
                       {QStringLiteral("score"), h.score}};
}

ExamHandIn HandInFrom(const QJsonObject& o, const QString& sessionId)
{
    ExamHandIn h;
    h.examId = o.value(QStringLiteral("exam")).toInteger();
    h.userName = o.value(QStringLiteral("name")).toString();
    h.attempt = o.value(QStringLiteral("attempt")).toInt();
    h.sessionId = sessionId;
    h.keystrokes = o.value(QStringLiteral("keystrokes")).toInteger();
    h.wrongKeystrokes = o.value(QStringLiteral("wrong")).toInteger();
    h.workSeconds = o.value(QStringLiteral("seconds")).toDouble();
    h.score = o.value(QStringLiteral("score")).toDouble();
    return h;
}

void MakeSetAsideTable(const Database& local)
{
    // The practice file's schema has it: a file that could not be upgraded when it was opened.
    if (!local.hasTable(kSetAsideTable))
        AddMissingPracticeSchema(local);
}

void MakeOutboxTable(const Database& local)
{
    if (!local.hasTable(kOutboxTable))
        AddMissingPracticeSchema(local);
}

}   // namespace

QString NewSessionId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void KeepInOutbox(const Database& local, const OutboxSession& session)
{
    QJsonObject content{{QStringLiteral("record"), RecordJson(session.record)}};
    if (session.statistics)
        content.insert(QStringLiteral("statistics"), StatisticsJson(*session.statistics));
    if (session.exam)
        content.insert(QStringLiteral("exam"), HandInJson(*session.exam));
    if (session.unconfirmed)
        content.insert(QStringLiteral("unconfirmed"), true);
    if (session.signature)
        content.insert(QStringLiteral("signed"),
                       QJsonObject{{QStringLiteral("grant"), session.signature->grantId},
                                   {QStringLiteral("message"), session.signature->message},
                                   {QStringLiteral("mac"), QString::fromLatin1(session.signature->mac.toHex())}});
    InWriteTransaction(local, [&] {
        MakeOutboxTable(local);
        local.execute(QStringLiteral("INSERT INTO 待上传 (会话号, 内容) VALUES (?, ?)"),
                      {session.id, QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact))});
    });
}

int OutboxSize(const Database& local)
{
    if (!local.hasTable(kOutboxTable))
        return 0;
    return local.query(QStringLiteral("SELECT count(*) FROM 待上传")).rows.value(0).value(0).toInt();
}

namespace {

bool SendSessionThrough(const Database& server, const OutboxSession& s, const QString& function)
{
    const HistoryRecord& r = s.record;
    // One call, one transaction on the server: the row and its figures, or nothing. The
    // server gives the row its key and time and leaves out an id it holds already.
    QVariantList args{s.id, r.userClass, r.userName, r.drillName, r.module, r.rangeName, r.difficulty, r.intDigits,
                      r.decDigits, r.recordedOn, r.duration, r.rightCount, r.wrongCount, r.score};
    args += SessionStatisticsArguments(s.statistics);
    bool added = false;
    InTransaction(server, [&] {
        added = server.query(QStringLiteral("SELECT %1(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)").arg(function), args)
                    .rows.value(0).value(0).toInt() != 0;
        // Only with the row's first upload: a session sent again is not counted twice. A server
        // that refuses them (set up before they existed) still takes the session.
        if (added && s.statistics)
            AddSessionToMeasuresOrUndo(server, {r.userClass, r.userName}, s.statistics->pairs);
    });
    if (s.exam) {
        ExamHandIn h = *s.exam;
        h.sessionId = s.id;
        try {
            HandInExamAttempt(server, h, QDateTime::currentDateTime());
        } catch (const DatabaseError& e) {
            // Refused for good: resending cannot help. The server kept the refusal with its
            // reason and what was sent, and the teacher's results show it as 未收.
            if (e.kind() != DatabaseFailure::ExamRefused)
                throw;
        }
    }
    return added;
}

}   // namespace

bool SendSession(const Database& server, const OutboxSession& s)
{
    return SendSessionThrough(server, s, QStringLiteral("keyvora_add_session"));
}

bool UploadKeptSession(const Database& server, const OutboxSession& s)
{
    if (s.signature) {
        try {
            bool added = false;
            InTransaction(server, [&] {
                added = server.query(QStringLiteral("SELECT keyvora_upload_session(?, ?, decode(?, 'hex'))"),
                                     {s.signature->grantId, s.signature->message, QString::fromLatin1(s.signature->mac.toHex())})
                            .rows.value(0).value(0).toBool();
            });
            return added;
        } catch (const DatabaseError& e) {
            // A grant the server no longer takes: the session is not lost, its student decides.
            if (e.kind() != DatabaseFailure::RowRefused ||
                (e.message() != ServerRefusalText(QStringLiteral("KV440")) &&
                 e.message() != ServerRefusalText(QStringLiteral("KV441"))))
                throw;
        }
    }
    bool added = false;
    InTransaction(server, [&] {
        added = server.query(QStringLiteral("SELECT keyvora_upload_pending(?)"), {SessionMessage(s)})
                    .rows.value(0).value(0).toBool();
    });
    return added;
}

bool CopySessionToServer(const Database& owner, const OutboxSession& s)
{
    OutboxSession copy = s;
    copy.exam.reset();
    return SendSessionThrough(owner, copy, QStringLiteral("keyvora_copy_session"));
}

bool ServerHoldsSession(const Database& server, const QString& id)
{
    return !server.query(QStringLiteral("SELECT 1 FROM 历史记录 WHERE 会话号 = ?"), {id}).rows.isEmpty();
}

bool StopsTheOutbox(DatabaseFailure kind)
{
    switch (kind) {
    case DatabaseFailure::RowRefused:
    case DatabaseFailure::ExamRefused:
    case DatabaseFailure::Duplicate:
    case DatabaseFailure::Other:
        return false;
    default:
        // The server away or busy, or set up wrong (login, tables, rights): the next rows
        // would meet the same; they wait for it to be put right.
        return true;
    }
}

int SetAsideCount(const Database& local)
{
    if (!local.hasTable(kSetAsideTable))
        return 0;
    return local.query(QStringLiteral("SELECT count(*) FROM 未上传")).rows.value(0).value(0).toInt();
}

QVector<SetAsideSession> ReadSetAside(const Database& local)
{
    QVector<SetAsideSession> rows;
    if (!local.hasTable(kSetAsideTable))
        return rows;
    for (const Row& r : local.query(QStringLiteral("SELECT 会话号, 原因, 时间, 内容 FROM 未上传 ORDER BY 序号")).rows)
        rows.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                        RecordFrom(QJsonDocument::fromJson(r.value(3).toString().toUtf8())
                                       .object().value(QStringLiteral("record")).toObject())});
    return rows;
}

namespace {

// Which of the waiting sessions a destination takes.
struct OutboxSending {
    bool own = true;    // the sessions of the student logged in (all of them without accounts)
    bool kept = false;  // those recorded while the server was away, whoever's
    std::optional<std::pair<QString, QString>> only;   // the class and name of that student, if one
};

// Where the outbox is sent: what it takes depends on its engine.
class OutboxDestination : public EngineStore {
public:
    using EngineStore::EngineStore;
    virtual OutboxSending sending() const = 0;
};

// Another practice file takes every session recorded on a login.
class PracticeFileDestination final : public OutboxDestination {
public:
    using OutboxDestination::OutboxDestination;
    OutboxSending sending() const override { return {}; }
};

// On a server with accounts a session goes on its own student's login only: another student's
// waits in the outbox for theirs, and the PC's own role sends none. A server set up before
// accounts takes every session recorded on a login, as a file does.
class ServerDestination final : public OutboxDestination {
public:
    using OutboxDestination::OutboxDestination;
    OutboxSending sending() const override;
};

OutboxSending ServerDestination::sending() const
{
    OutboxSending s;
    if (ServerSchemaVersion(db_) < 6)
        return s;
    s.kept = ServerSchemaVersion(db_) >= 10 &&
             db_.query(QStringLiteral("SELECT has_function_privilege('keyvora_upload_pending(text)', 'EXECUTE')"))
                 .rows.value(0).value(0).toBool();
    s.own = false;
    if (db_.query(QStringLiteral("SELECT has_function_privilege('keyvora_caller()', 'EXECUTE')"))
            .rows.value(0).value(0).toBool()) {
        const QueryResult me = db_.query(QStringLiteral("SELECT c.种类, coalesce(c.班级, ''), c.姓名, "
                                                        "keyvora_must_change_password() FROM keyvora_caller() c"));
        const Row r = me.rows.value(0);
        if (r.value(0).toString() == QStringLiteral("学生") && !r.value(3).toBool()) {
            s.only = std::pair{r.value(1).toString(), r.value(2).toString()};
            s.own = true;
        }
    }
    return s;
}

}   // namespace

int SendOutbox(const Database& local, const Database& server)
{
    if (!local.hasTable(kOutboxTable))
        return 0;
    const OutboxSending sending = StoreForEngine<OutboxDestination, PracticeFileDestination, ServerDestination>(server)
                                      ->sending();
    if (!sending.own && !sending.kept)
        return 0;
    int sent = 0;
    qint64 after = 0;   // the outbox's 序号 count from 1
    for (;;) {
        const QueryResult next = local.query(
            QStringLiteral("SELECT 会话号, 内容, 序号 FROM 待上传 WHERE 序号 > ? ORDER BY 序号 LIMIT 1"), {after});
        if (next.rows.isEmpty())
            return sent;
        const QString id = next.rows[0][0].toString();
        const QString text = next.rows[0][1].toString();
        after = next.rows[0][2].toLongLong();
        const QJsonObject content = QJsonDocument::fromJson(text.toUtf8()).object();
        OutboxSession session{id, RecordFrom(content.value(QStringLiteral("record")).toObject()), std::nullopt};
        session.unconfirmed = content.value(QStringLiteral("unconfirmed")).toBool();
        if (content.contains(QStringLiteral("signed"))) {
            const QJsonObject sig = content.value(QStringLiteral("signed")).toObject();
            session.signature = OutboxSession::Signature{sig.value(QStringLiteral("grant")).toInteger(),
                                                         sig.value(QStringLiteral("message")).toString(),
                                                         QByteArray::fromHex(sig.value(QStringLiteral("mac")).toString().toLatin1())};
        }
        // Recorded while the server was away: sent on any login once the server takes such
        // sessions, and never as the connection's own (no login vouched for it).
        const bool kept = session.unconfirmed || session.signature;
        if (kept ? !sending.kept : !sending.own)
            continue;
        if (!kept && sending.only &&
            (session.record.userClass != sending.only->first || session.record.userName != sending.only->second))
            continue;
        if (content.contains(QStringLiteral("statistics")))
            session.statistics = StatisticsFrom(content.value(QStringLiteral("statistics")).toObject());
        if (content.contains(QStringLiteral("exam")) && !kept)
            session.exam = HandInFrom(content.value(QStringLiteral("exam")).toObject(), id);
        // The server keeps it first, then this PC forgets it, once it has seen the server
        // hold its id: a crash in between sends it again, and the server ignores the id it
        // holds. One the server refuses for good is set aside here with the reason, for the
        // teacher to see, and the next goes on.
        QString refusal;
        try {
            if (kept) {
                UploadKeptSession(server, session);   // held already, in the history or waiting: done too
            } else {
                SendSession(server, session);
                if (!ServerHoldsSession(server, id))
                    refusal = QStringLiteral("班级服务器收下后没有留下这条记录");
            }
        } catch (const DatabaseError& e) {
            if (StopsTheOutbox(e.kind()))
                throw;
            refusal = FailureText(e);
        }
        InWriteTransaction(local, [&] {
            if (!refusal.isEmpty()) {
                MakeSetAsideTable(local);
                // The practice file's SQLite has no upsert; an id set aside before is replaced.
                local.execute(QStringLiteral("INSERT OR REPLACE INTO 未上传 (会话号, 内容, 原因, 时间) "
                                             "VALUES (?, ?, ?, datetime('now', 'localtime'))"),
                              {id, text, refusal});
            }
            local.execute(QStringLiteral("DELETE FROM 待上传 WHERE 会话号 = ?"), {id});
        });
        if (refusal.isEmpty())
            ++sent;
    }
}
