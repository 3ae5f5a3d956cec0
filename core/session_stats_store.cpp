/*
 * Stores each finished session's keystroke figures beside its 历史记录 row and reads them back for one
 * student, a class or the roster. StatisticsOf turns a tally into SessionStatistics.
 * AppendSessionStatistics writes one 会话统计 row under the history rowid, plus one 按键统计 row for each
 * key that was pressed. The readers join both tables to 历史记录 by rowid and skip undated history
 * rows. Databases without the two tables still read; sessions then come back without figures.
 * Callers add the tables through EnsureSessionStatsTables.
 */
#include "core/session_stats_store.h"

#include "core/kph.h"

namespace {

// Index k names PadKey k, and this text is what the 按键 column holds. Renaming or reordering an
// entry orphans stored rows: PadKeyFromName no longer finds them, and ReadStudentKeys skips them.
constexpr std::array<const char*, kPadKeyCount> kKeyNames{
    "NumLock", "/", "*", "-", "7", "8", "9", "+", "4", "5", "6", "1", "2", "3", "Enter", "0", "."};

const QString kSessionTable = QStringLiteral("会话统计");
const QString kKeyTable = QStringLiteral("按键统计");

void CreateSessionTable(const Database& db)
{
    // 每小时击键 and 正确率 may be NULL, because Stored writes NULL when KeystrokesPerHour or
    // AccuracyPercent gives no value.
    db.execute(QStringLiteral("CREATE TABLE 会话统计 (历史序号 INTEGER PRIMARY KEY, 击键数 INTEGER NOT NULL, "
                              "错键数 INTEGER NOT NULL, 练习秒数 REAL NOT NULL, 每小时击键 REAL, 正确率 REAL)"));
}

// Its primary key (历史序号, 按键) allows one row per key per session. A plain INSERT of a key already
// stored under a row fails, which is why AppendSessionStatistics deletes that row's keys first.
void CreateKeyTable(const Database& db)
{
    // Without a rowid the rows lie in key order, so a session's keys are read in one seek.
    db.execute(QStringLiteral("CREATE TABLE 按键统计 (历史序号 INTEGER NOT NULL, 按键 TEXT NOT NULL, "
                              "击键数 INTEGER NOT NULL, 错误数 INTEGER NOT NULL, "
                              "PRIMARY KEY (历史序号, 按键)) WITHOUT ROWID"));
}

// Matches the exact table name in sqlite_master. An empty result counts as absent.
bool TableExists(const Database& db, const QString& table)
{
    const QueryResult r =
        db.query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
    return !r.rows.isEmpty() && r.rows[0][0].toInt() > 0;
}

// The filter on one student, with NULL read as empty; two parameters: class, name.
const QString kStudentFilter = QStringLiteral("ifnull(h.班级, '') = ? AND ifnull(h.姓名, '') = ?");
// A history row counts only with a recording time. A NULL time and an empty one are both left out
// of every read below.
const QString kDated = QStringLiteral("ifnull(h.记录时间, '') <> ''");

// An invalid or NULL column gives no value, so a NULL rate stays distinct from a stored 0.
std::optional<double> OptionalDouble(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// The inverse of OptionalDouble: no value is stored as NULL.
QVariant Stored(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

}   // namespace

// Copies the totals and each key's tally, indexed by PadKey value 0..kPadKeyCount-1.
SessionStatistics StatisticsOf(const KeystrokeTally& tally, double workSeconds)
{
    SessionStatistics s;
    s.keystrokes = tally.keystrokes();
    s.wrongKeystrokes = tally.wrongKeystrokes();
    s.workSeconds = workSeconds;
    for (int k = 0; k < kPadKeyCount; ++k)
        s.keys[size_t(k)] = tally.key(static_cast<PadKey>(k));
    return s;
}

// Out-of-range keys, PadKey::Count among them, give an empty name. Example: value 14 gives
// "Enter".
QString PadKeyName(PadKey key)
{
    const int k = static_cast<int>(key);
    return k >= 0 && k < kPadKeyCount ? QString::fromLatin1(kKeyNames[size_t(k)]) : QString();
}

// A linear scan over the 17 names. An unknown name gives PadKey::Count, which callers test for.
PadKey PadKeyFromName(const QString& name)
{
    for (int k = 0; k < kPadKeyCount; ++k)
        if (name == QLatin1String(kKeyNames[size_t(k)]))
            return static_cast<PadKey>(k);
    return PadKey::Count;
}

// Uses plain CREATE TABLE. Where the tables may already exist, go through EnsureSessionStatsTables
// or AddMissingSessionStatsTables.
void CreateSessionStatsTables(const Database& db)
{
    CreateSessionTable(db);
    CreateKeyTable(db);
}

bool SessionStatsTablesExist(const Database& db)
{
    return TableExists(db, kSessionTable) && TableExists(db, kKeyTable);
}

void EnsureSessionStatsTables(const Database& db)
{
    // The common case, both tables present, takes no write lock.
    if (SessionStatsTablesExist(db))
        return;
    // Checked again under the write lock: another copy of the trainer may have just added them.
    InWriteTransaction(db, [&] { AddMissingSessionStatsTables(db); });
}

// Each table is checked on its own, so a database holding only one of them gets the other.
void AddMissingSessionStatsTables(const Database& db)
{
    if (!TableExists(db, kSessionTable))
        CreateSessionTable(db);
    if (!TableExists(db, kKeyTable))
        CreateKeyTable(db);
}

void AppendSessionStatistics(const Database& db, HistoryRowKey row, const SessionStatistics& s)
{
    // A history key is used again once every row after it has been deleted: figures left
    // behind under it (by an older copy of the trainer that cleared only the history) must
    // not be taken for this session's.
    db.execute(QStringLiteral("DELETE FROM 按键统计 WHERE 历史序号 = ?"), {row});
    // OR REPLACE overwrites a session row left under a reused key. The rate and accuracy are
    // stored next to the counts they come from, so readers need not recompute them.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO 会话统计 (历史序号, 击键数, 错键数, 练习秒数, 每小时击键, 正确率) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {row, qint64(s.keystrokes), qint64(s.wrongKeystrokes), s.workSeconds,
                Stored(KeystrokesPerHour(s.keystrokes, s.workSeconds)),
                Stored(AccuracyPercent(s.keystrokes, s.wrongKeystrokes))});
    for (int k = 0; k < kPadKeyCount; ++k) {
        const KeyTally& t = s.keys[size_t(k)];
        // Summed in 64 bits, the width the column receives.
        const qint64 pressed = qint64(t.right) + t.wrong;
        // Unpressed keys get no row. A key with no row reads back as never pressed.
        if (pressed == 0)
            continue;
        db.execute(QStringLiteral("INSERT INTO 按键统计 (历史序号, 按键, 击键数, 错误数) VALUES (?, ?, ?, ?)"),
                   {row, PadKeyName(static_cast<PadKey>(k)), pressed, qint64(t.wrong)});
    }
}

// Rows are deleted but the tables are kept. A missing table is simply skipped.
void ClearSessionStatistics(const Database& db)
{
    if (TableExists(db, kSessionTable))
        db.execute(QStringLiteral("DELETE FROM 会话统计"));
    if (TableExists(db, kKeyTable))
        db.execute(QStringLiteral("DELETE FROM 按键统计"));
}

// Each distinct class and name pair with at least one dated session, NULL read as empty, sorted by
// class and then name.
QVector<Student> ReadStudents(const Database& db)
{
    QVector<Student> students;
    db.queryEach(QStringLiteral("SELECT DISTINCT ifnull(h.班级, ''), ifnull(h.姓名, '') FROM 历史记录 h WHERE ") +
                     kDated + QStringLiteral(" ORDER BY 1, 2"),
                 {}, [&](const Row& row) {
                     students.push_back({row.at(0).toString(), row.at(1).toString()});
                     return true;
                 });
    return students;
}

// "Latest" means the highest rowid, not the latest 记录时间. With no dated row for the student, the
// result is empty.
QString LatestDrillOf(const Database& db, const Student& student)
{
    const QueryResult r = db.query(QStringLiteral("SELECT ifnull(h.考试形式, '') FROM 历史记录 h WHERE ") +
                                       kStudentFilter + QStringLiteral(" AND ") + kDated +
                                       QStringLiteral(" ORDER BY h.rowid DESC LIMIT 1"),
                                   {student.userClass, student.userName});
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString();
}

QVector<SessionFigures> ReadStudentSessions(const Database& db, const Student& student)
{
    QVector<SessionFigures> sessions;
    // Rows recorded before the statistics existed have none: they still count as sessions.
    const bool withStatistics = SessionStatsTablesExist(db);
    // The placeholder columns keep positions 5..10 the same in both query forms, so the row reader
    // below needs no branch. "s.历史序号 IS NOT NULL" tells whether the LEFT JOIN found a figures row.
    const QString figures = withStatistics
                                ? QStringLiteral("s.历史序号 IS NOT NULL, s.击键数, s.错键数, s.练习秒数, s.每小时击键, s.正确率")
                                : QStringLiteral("0, NULL, NULL, NULL, NULL, NULL");
    const QString join = withStatistics ? QStringLiteral(" LEFT JOIN 会话统计 s ON s.历史序号 = h.rowid") : QString();
    db.queryEach(QStringLiteral("SELECT h.rowid, ifnull(h.考试形式, ''), h.记录时间, h.对, h.错, ") + figures +
                     QStringLiteral(" FROM 历史记录 h") + join + QStringLiteral(" WHERE ") + kStudentFilter +
                     QStringLiteral(" AND ") + kDated + QStringLiteral(" ORDER BY h.rowid"),
                 {student.userClass, student.userName}, [&](const Row& row) {
                     SessionFigures f;
                     f.row = row.at(0).toLongLong();
                     f.drillName = row.at(1).toString();
                     f.recordedOn = row.at(2).toString();
                     f.rightCount = row.at(3).toInt();
                     f.wrongCount = row.at(4).toInt();
                     // Without a figures row, the counts keep SessionFigures' defaults, and kph
                     // and accuracy stay empty.
                     f.hasStatistics = row.at(5).toInt() != 0;
                     if (f.hasStatistics) {
                         f.keystrokes = row.at(6).toLongLong();
                         f.wrongKeystrokes = row.at(7).toLongLong();
                         f.workSeconds = row.at(8).toDouble();
                         f.kph = OptionalDouble(row.at(9));
                         f.accuracy = OptionalDouble(row.at(10));
                     }
                     sessions.push_back(std::move(f));
                     return true;
                 });
    return sessions;
}

void ReadStudentKeys(const Database& db, const Student& student,
                     const std::function<void(HistoryRowKey, PadKey, int64_t, int64_t)>& onKey)
{
    // Without the tables, onKey is never called.
    if (!SessionStatsTablesExist(db))
        return;
    db.queryEach(QStringLiteral("SELECT k.历史序号, k.按键, k.击键数, k.错误数 FROM 历史记录 h "
                                "JOIN 按键统计 k ON k.历史序号 = h.rowid WHERE ") +
                     kStudentFilter + QStringLiteral(" AND ") + kDated,
                 {student.userClass, student.userName}, [&](const Row& row) {
                     const PadKey key = PadKeyFromName(row.at(1).toString());
                     // Rows whose key name is unknown are skipped, not reported.
                     if (key != PadKey::Count)
                         onKey(row.at(0).toLongLong(), key, row.at(2).toLongLong(), row.at(3).toLongLong());
                     return true;
                 });
}

// Always filters on the class. With no userName in scope, every student of the class is read,
// ordered by class, name and rowid. Without the statistics tables the four figure columns are
// NULL, so onRow always sees 17 columns.
void ReadExportRows(const Database& db, const ExportScope& scope, const std::function<void(const Row&)>& onRow)
{
    const bool withStatistics = SessionStatsTablesExist(db);
    const QString figures = withStatistics ? QStringLiteral("s.击键数, s.练习秒数, s.每小时击键, s.正确率")
                                           : QStringLiteral("NULL, NULL, NULL, NULL");
    const QString join = withStatistics ? QStringLiteral(" LEFT JOIN 会话统计 s ON s.历史序号 = h.rowid") : QString();
    QString where = QStringLiteral("ifnull(h.班级, '') = ?");
    QVariantList params{scope.userClass};
    if (scope.userName) {
        where += QStringLiteral(" AND ifnull(h.姓名, '') = ?");
        params << *scope.userName;
    }
    db.queryEach(QStringLiteral("SELECT h.记录时间, h.班级, h.姓名, h.考试形式, h.模块, h.考试范围, h.考试难度, "
                                "h.整数位数, h.小数位数, h.持续时间, h.对, h.错, h.成绩, ") +
                     figures + QStringLiteral(" FROM 历史记录 h") + join + QStringLiteral(" WHERE ") + where +
                     QStringLiteral(" AND ") + kDated +
                     QStringLiteral(" ORDER BY ifnull(h.班级, ''), ifnull(h.姓名, ''), h.rowid"),
                 params, [&](const Row& row) {
                     onRow(row);
                     return true;
                 });
}
