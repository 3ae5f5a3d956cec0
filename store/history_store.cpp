#include "store/history_store.h"

#include "store/practice_schema.h"

namespace {
// The columns ReadHistoryRows hands, in the order its comment gives.
const QString kValueColumns = QStringLiteral(
    "记录时间, 班级, 姓名, 考试形式, 模块, 考试范围, 考试难度, 整数位数, 小数位数, 持续时间, 对, 错, 成绩");
}   // namespace

HistoryRowKey AppendHistory(const Database& db, const HistoryRecord& r)
{
    return db.insert(QStringLiteral("INSERT INTO 历史记录 (班级, 姓名, 考试形式, 模块, 考试范围, 考试难度, 整数位数, "
                                    "小数位数, 记录时间, 持续时间, 对, 错, 成绩) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                     {r.userClass, r.userName, r.drillName, r.module, r.rangeName, r.difficulty, r.intDigits,
                      r.decDigits, r.recordedOn, r.duration, r.rightCount, r.wrongCount, r.score},
                     QStringLiteral("rowid"));
}

void ReadHistoryIndex(const Database& db, const std::function<void(HistoryRowKey, bool)>& onRow)
{
    // The order of recording is rowid order (a column of that name on the server), so newest
    // first is rowid descending. The engine
    // tells whether a date is there, so no text is copied for each row.
    db.queryEach(QStringLiteral("SELECT rowid, coalesce(记录时间, '') <> '' FROM 历史记录 ORDER BY rowid DESC"), {},
                 [&](const Row& row) {
                     onRow(row.at(0).toLongLong(), row.at(1).toInt() != 0);
                     return true;
                 });
}

void ReadHistoryRows(const Database& db, HistoryRowKey oldest, HistoryRowKey newest,
                     const std::function<void(HistoryRowKey, const Row&)>& onRow)
{
    db.queryEach(QStringLiteral("SELECT rowid, ") + kValueColumns +
                     QStringLiteral(" FROM 历史记录 WHERE rowid BETWEEN ? AND ?"),
                 {oldest, newest}, [&](const Row& row) {
                     onRow(row.at(0).toLongLong(), row.mid(1));
                     return true;
                 });
}

int DeleteHistoryRows(const Database& db) { return db.execute(QStringLiteral("delete  from 历史记录")); }

namespace {
const QString kSessionIdTable = QStringLiteral("会话编号");
}

void KeepSessionId(const Database& db, HistoryRowKey row, const QString& id)
{
    if (!db.hasTable(kSessionIdTable))
        AddMissingPracticeSchema(db);   // a file that could not be upgraded when it was opened
    // A row number given out again takes its new session's id.
    db.execute(QStringLiteral("DELETE FROM 会话编号 WHERE 记录号 = ?"), {row});
    db.execute(QStringLiteral("INSERT INTO 会话编号 (记录号, 会话号) VALUES (?, ?)"), {row, id});
}

std::optional<QString> SessionIdOf(const Database& db, HistoryRowKey row)
{
    if (!db.hasTable(kSessionIdTable))
        return std::nullopt;
    const QueryResult r = db.query(QStringLiteral("SELECT 会话号 FROM 会话编号 WHERE 记录号 = ?"), {row});
    if (r.rows.isEmpty())
        return std::nullopt;
    return r.rows[0][0].toString();
}

void ClearSessionIds(const Database& db)
{
    if (db.hasTable(kSessionIdTable))
        db.execute(QStringLiteral("DELETE FROM 会话编号"));
}
