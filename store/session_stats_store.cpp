#include "store/session_stats_store.h"

#include <algorithm>

#include "core/kph.h"
#include "store/engine_choice.h"

namespace {

constexpr std::array<const char*, kPadKeyCount> kKeyNames{
    "NumLock", "/", "*", "-", "7", "8", "9", "+", "4", "5", "6", "1", "2", "3", "Enter", "0", "."};

const QString kSessionTable = QStringLiteral("会话统计");
const QString kKeyTable = QStringLiteral("按键统计");

bool TableExists(const Database& db, const QString& table) { return db.hasTable(table); }

// The filter on one student (and one drill, unless it is empty) that the student index
// answers: each column equal to the student's, an empty one matching NULL too (a student is
// read with NULL as empty).
QString StudentFilter(const Student& student, const QString& drillName, QVariantList& params)
{
    const auto equal = [&](const QString& column, const QString& value) {
        if (value.isEmpty())
            return QStringLiteral("(h.%1 IS NULL OR h.%1 = '')").arg(column);
        params << value;
        return QStringLiteral("h.%1 = ?").arg(column);
    };
    // One after the other: the parameters go in the order of the text.
    const QString byClass = equal(QStringLiteral("班级"), student.userClass);
    const QString byName = equal(QStringLiteral("姓名"), student.userName);
    if (drillName.isEmpty())
        return byClass + QStringLiteral(" AND ") + byName;
    params << drillName;
    return byClass + QStringLiteral(" AND ") + byName + QStringLiteral(" AND h.考试形式 = ?");
}
const QString kDated = QStringLiteral("coalesce(h.记录时间, '') <> ''");

std::optional<double> OptionalDouble(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}

QVariant Stored(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

}   // namespace


QString PadKeyName(PadKey key)
{
    const int k = static_cast<int>(key);
    return k >= 0 && k < kPadKeyCount ? QString::fromLatin1(kKeyNames[size_t(k)]) : QString();
}

PadKey PadKeyFromName(const QString& name)
{
    for (int k = 0; k < kPadKeyCount; ++k)
        if (name == QLatin1String(kKeyNames[size_t(k)]))
            return static_cast<PadKey>(k);
    return PadKey::Count;
}

bool SessionStatsTablesExist(const Database& db)
{
    return TableExists(db, kSessionTable) && TableExists(db, kKeyTable);
}

void AppendSessionStatistics(const Database& db, HistoryRowKey row, const SessionStatistics& s)
{
    // A history key of the practice file is used again once every row after it has been
    // deleted: figures left behind under it (by an older copy of the trainer that cleared only
    // the history) must not be taken for this session's. Looked for first, so that nothing is
    // deleted where nothing is left (the server's keys are never used again, and its
    // trainers may not delete).
    const QString left = QStringLiteral("SELECT 1 FROM 会话统计 WHERE 历史序号 = ? UNION ALL "
                                        "SELECT 1 FROM 按键统计 WHERE 历史序号 = ? LIMIT 1");
    if (!db.query(left, {row, row}).rows.isEmpty()) {
        db.execute(QStringLiteral("DELETE FROM 会话统计 WHERE 历史序号 = ?"), {row});
        db.execute(QStringLiteral("DELETE FROM 按键统计 WHERE 历史序号 = ?"), {row});
    }
    InsertSessionStatistics(db, row, s);
}

void InsertSessionStatistics(const Database& db, HistoryRowKey row, const SessionStatistics& s)
{
    db.execute(QStringLiteral("INSERT INTO 会话统计 (历史序号, 击键数, 错键数, 练习秒数, 每小时击键, 正确率) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {row, qint64(s.keystrokes), qint64(s.wrongKeystrokes), s.workSeconds,
                Stored(KeystrokesPerHour(s.keystrokes, s.workSeconds)),
                Stored(AccuracyPercent(s.keystrokes, s.wrongKeystrokes))});
    for (int k = 0; k < kPadKeyCount; ++k) {
        const KeyTally& t = s.keys[size_t(k)];
        const qint64 pressed = qint64(t.right) + t.wrong;
        if (pressed == 0)
            continue;
        db.execute(QStringLiteral("INSERT INTO 按键统计 (历史序号, 按键, 击键数, 错误数) VALUES (?, ?, ?, ?)"),
                   {row, PadKeyName(static_cast<PadKey>(k)), pressed, qint64(t.wrong)});
    }
}

QVariantList SessionStatisticsArguments(const std::optional<SessionStatistics>& stats)
{
    if (!stats)
        return QVariantList(8);
    const SessionStatistics& s = *stats;
    // PostgreSQL's array text: {"7","8"}, {90,10}; a name is quoted with " and \ escaped.
    QStringList names, pressed, wrong;
    for (int k = 0; k < kPadKeyCount; ++k) {
        const KeyTally& t = s.keys[size_t(k)];
        const qint64 n = qint64(t.right) + t.wrong;
        if (n == 0)
            continue;
        QString name = PadKeyName(static_cast<PadKey>(k));
        name.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        names << QLatin1Char('"') + name + QLatin1Char('"');
        pressed << QString::number(n);
        wrong << QString::number(qint64(t.wrong));
    }
    const auto array = [](const QStringList& items) { return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}'); };
    return {qint64(s.keystrokes), qint64(s.wrongKeystrokes), s.workSeconds,
            Stored(KeystrokesPerHour(s.keystrokes, s.workSeconds)), Stored(AccuracyPercent(s.keystrokes, s.wrongKeystrokes)),
            array(names), array(pressed), array(wrong)};
}

void ClearSessionStatistics(const Database& db)
{
    if (TableExists(db, kSessionTable))
        db.execute(QStringLiteral("DELETE FROM 会话统计"));
    if (TableExists(db, kKeyTable))
        db.execute(QStringLiteral("DELETE FROM 按键统计"));
}

namespace {
// The values of `column` in the rows of the history that `where` leaves (with `params`), in
// order, each found by one seek in the student index (a skip scan): so listing the students
// costs a few steps for each of them instead of a pass over every row. NULL is handed first,
// as an invalid QVariant, when there is one.
void EachValue(const Database& db, const QString& column, const QString& where, const QVariantList& params,
               const std::function<void(const QVariant&)>& onValue)
{
    const QString from = QStringLiteral(" FROM 历史记录 WHERE ") + where;
    if (!db.query(QStringLiteral("SELECT 1") + from + QStringLiteral(" AND %1 IS NULL LIMIT 1").arg(column), params)
             .rows.isEmpty())
        onValue(QVariant());
    // Every value of the column is a text (its type makes it one), and every text is >= ''.
    QVariant after = QString();
    QString bound = QStringLiteral(" >= ?");
    for (;;) {
        const QueryResult r =
            db.query(QStringLiteral("SELECT %1").arg(column) + from + QStringLiteral(" AND %1").arg(column) + bound +
                         QStringLiteral(" ORDER BY %1 LIMIT 1").arg(column),
                     QVariantList(params) << after);
        if (r.rows.isEmpty())
            return;
        after = r.rows[0][0];
        bound = QStringLiteral(" > ?");
        onValue(after);
    }
}

// The students of the history, as each engine lists them fastest.
class StudentList : public EngineStore {
public:
    using EngineStore::EngineStore;
    // Every (class, name) of the history, in any order, a pair possibly more than once.
    virtual QVector<Student> students() const = 0;
};

// The practice file: one seek in the student index for each class and each name.
class PracticeFileStudents final : public StudentList {
public:
    using StudentList::StudentList;
    QVector<Student> students() const override
    {
        QVector<Student> students;
        EachValue(db_, QStringLiteral("班级"), QStringLiteral("1 = 1"), {}, [&](const QVariant& userClass) {
            // `IS NULL` for a NULL class: the one comparison both engines read alike.
            const bool none = !userClass.isValid() || userClass.isNull();
            EachValue(db_, QStringLiteral("姓名"), none ? QStringLiteral("班级 IS NULL") : QStringLiteral("班级 = ?"),
                      none ? QVariantList() : QVariantList{userClass}, [&](const QVariant& name) {
                students.push_back({userClass.toString(), name.toString()});
            });
        });
        return students;
    }
};

// The class server: one statement. Every seek would be a round trip to the server, a few
// thousand for a school, where the server reads the index once.
class ServerStudents final : public StudentList {
public:
    using StudentList::StudentList;
    QVector<Student> students() const override
    {
        QVector<Student> students;
        db_.queryEach(QStringLiteral("SELECT DISTINCT 班级, 姓名 FROM 历史记录"), {}, [&](const Row& row) {
            students.push_back({row.at(0).toString(), row.at(1).toString()});
            return true;
        });
        return students;
    }
};

}   // namespace

QVector<Student> ReadStudents(const Database& db)
{
    QVector<Student> students = StoreForEngine<StudentList, PracticeFileStudents, ServerStudents>(db)->students();
    // NULL reads as empty: a class or name stored both ways is one.
    std::sort(students.begin(), students.end(), [](const Student& a, const Student& b) {
        return std::pair(a.userClass, a.userName) < std::pair(b.userClass, b.userName);
    });
    students.erase(std::unique(students.begin(), students.end()), students.end());
    return students;
}

QString LatestDrillOf(const Database& db, const Student& student)
{
    // The newest row of each drill, from the student index alone.
    QVariantList params;
    const QString filter = StudentFilter(student, {}, params);
    QString latest;
    qint64 newest = -1;
    db.queryEach(QStringLiteral("SELECT coalesce(h.考试形式, ''), max(h.rowid) FROM 历史记录 h WHERE ") + filter +
                     QStringLiteral(" GROUP BY h.考试形式"),
                 params, [&](const Row& row) {
                     if (row.at(1).toLongLong() > newest) {
                         newest = row.at(1).toLongLong();
                         latest = row.at(0).toString();
                     }
                     return true;
                 });
    return latest;
}

QVector<SessionFigures> ReadStudentSessions(const Database& db, const Student& student, const QString& drillName)
{
    QVector<SessionFigures> sessions;
    // Rows recorded before the statistics existed have none: they still count as sessions.
    const bool withStatistics = SessionStatsTablesExist(db);
    const QString figures = withStatistics
                                ? QStringLiteral("s.历史序号 IS NOT NULL, s.击键数, s.错键数, s.练习秒数, s.每小时击键, s.正确率")
                                : QStringLiteral("0, NULL, NULL, NULL, NULL, NULL");
    const QString join = withStatistics ? QStringLiteral(" LEFT JOIN 会话统计 s ON s.历史序号 = h.rowid") : QString();
    QVariantList params;
    const QString filter = StudentFilter(student, drillName, params);
    db.queryEach(QStringLiteral("SELECT h.rowid, coalesce(h.考试形式, ''), h.记录时间, h.对, h.错, ") + figures +
                     QStringLiteral(" FROM 历史记录 h") + join + QStringLiteral(" WHERE ") + filter +
                     QStringLiteral(" AND ") + kDated + QStringLiteral(" ORDER BY h.rowid"),
                 params, [&](const Row& row) {
                     SessionFigures f;
                     f.row = row.at(0).toLongLong();
                     f.drillName = row.at(1).toString();
                     f.recordedOn = row.at(2).toString();
                     f.rightCount = row.at(3).toInt();
                     f.wrongCount = row.at(4).toInt();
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

void ReadStudentKeys(const Database& db, const Student& student, const QString& drillName,
                     const std::function<void(HistoryRowKey, PadKey, int64_t, int64_t)>& onKey)
{
    if (!SessionStatsTablesExist(db))
        return;
    // Every row of the student, dated or not (the caller keeps those of the sessions it
    // has): so the history table itself is not read, only its student index.
    QVariantList params;
    const QString filter = StudentFilter(student, drillName, params);
    db.queryEach(QStringLiteral("SELECT k.历史序号, k.按键, k.击键数, k.错误数 FROM 历史记录 h "
                                "JOIN 按键统计 k ON k.历史序号 = h.rowid WHERE ") +
                     filter,
                 params, [&](const Row& row) {
                     const PadKey key = PadKeyFromName(row.at(1).toString());
                     if (key != PadKey::Count)
                         onKey(row.at(0).toLongLong(), key, row.at(2).toLongLong(), row.at(3).toLongLong());
                     return true;
                 });
}

void ReadExportRows(const Database& db, const ExportScope& scope, const std::function<void(const Row&)>& onRow)
{
    const bool withStatistics = SessionStatsTablesExist(db);
    const QString figures = withStatistics ? QStringLiteral("s.击键数, s.练习秒数, s.每小时击键, s.正确率")
                                           : QStringLiteral("NULL, NULL, NULL, NULL");
    const QString join = withStatistics ? QStringLiteral(" LEFT JOIN 会话统计 s ON s.历史序号 = h.rowid") : QString();
    // A class is most of the table: one pass over it and a sort beat fetching its rows one
    // by one through the student index.
    QString where = QStringLiteral("coalesce(h.班级, '') = ?");
    QVariantList params{scope.userClass};
    if (scope.userName) {
        where += QStringLiteral(" AND coalesce(h.姓名, '') = ?");
        params << *scope.userName;
    }
    db.queryEach(QStringLiteral("SELECT h.记录时间, h.班级, h.姓名, h.考试形式, h.模块, h.考试范围, h.考试难度, "
                                "h.整数位数, h.小数位数, h.持续时间, h.对, h.错, h.成绩, ") +
                     figures + QStringLiteral(" FROM 历史记录 h") + join + QStringLiteral(" WHERE ") + where +
                     QStringLiteral(" AND ") + kDated +
                     QStringLiteral(" ORDER BY coalesce(h.班级, ''), coalesce(h.姓名, ''), h.rowid"),
                 params, [&](const Row& row) {
                     onRow(row);
                     return true;
                 });
}

std::optional<SessionStatistics> ReadSessionStatistics(const Database& db, HistoryRowKey row)
{
    if (!SessionStatsTablesExist(db))
        return std::nullopt;
    const QueryResult session = db.query(
        QStringLiteral("SELECT 击键数, 错键数, 练习秒数 FROM 会话统计 WHERE 历史序号 = ?"), {row});
    if (session.rows.isEmpty())
        return std::nullopt;
    SessionStatistics s;
    s.keystrokes = session.rows[0][0].toLongLong();
    s.wrongKeystrokes = session.rows[0][1].toLongLong();
    s.workSeconds = session.rows[0][2].toDouble();
    db.queryEach(QStringLiteral("SELECT 按键, 击键数, 错误数 FROM 按键统计 WHERE 历史序号 = ?"), {row},
                 [&](const Row& r) {
                     const PadKey key = PadKeyFromName(r.at(0).toString());
                     if (key != PadKey::Count) {
                         const qint64 wrong = r.at(2).toLongLong();
                         s.keys[size_t(key)] = KeyTally{int32_t(r.at(1).toLongLong() - wrong), int32_t(wrong)};
                     }
                     return true;
                 });
    return s;
}

namespace {

// The history rows h of a class, in a form the index on 班级 serves on both engines (one on
// coalesce(班级, '') would serve none): a row recorded without a class belongs to the class "".
QString ClassIs(const QString& userClass, QVariantList& params)
{
    if (userClass.isEmpty())
        return QStringLiteral("(h.班级 = '' OR h.班级 IS NULL)");
    params << userClass;
    return QStringLiteral("h.班级 = ?");
}

// The rows of `table` (keyed by 历史序号) of each history row h, joined as `alias`. A class
// is a small part of a large history: its rows are fetched through the table's key for each
// of the class's history rows. The server's planner, estimating the class well, would rather
// read the whole table (1.6 million key rows for 160,000 sessions) into a hash, three times
// slower; the lateral subquery, kept apart by OFFSET 0, holds it to the key. The file's
// engine takes the plain join that way by itself.
class EachRowJoin : public EngineStore {
public:
    using EngineStore::EngineStore;
    virtual QString join(const QString& table, const QString& columns, const QString& alias, bool left) const = 0;

protected:
    static QString kind(bool left) { return left ? QStringLiteral("LEFT") : QStringLiteral("INNER"); }
};

class PracticeFileEachRowJoin final : public EachRowJoin {
public:
    using EachRowJoin::EachRowJoin;
    QString join(const QString& table, const QString&, const QString& alias, bool left) const override
    {
        return QStringLiteral(" %1 JOIN %2 %3 ON %3.历史序号 = h.rowid").arg(kind(left), table, alias);
    }
};

class ServerEachRowJoin final : public EachRowJoin {
public:
    using EachRowJoin::EachRowJoin;
    QString join(const QString& table, const QString& columns, const QString& alias, bool left) const override
    {
        return QStringLiteral(" %1 JOIN LATERAL (SELECT %2 FROM %3 WHERE 历史序号 = h.rowid OFFSET 0) %4 ON true")
            .arg(kind(left), columns, table, alias);
    }
};

QString JoinEach(const Database& db, const QString& table, const QString& columns, const QString& alias, bool left)
{
    return StoreForEngine<EachRowJoin, PracticeFileEachRowJoin, ServerEachRowJoin>(db)->join(table, columns, alias, left);
}

}   // namespace

void ReadClassSessions(const Database& db, const QString& userClass,
                       const std::function<void(const OverviewSession&)>& onSession)
{
    const bool figures = SessionStatsTablesExist(db);
    QVariantList params;
    const QString where = ClassIs(userClass, params) + QStringLiteral(" AND coalesce(h.记录时间, '') <> ''");
    const QString sql =
        figures ? QStringLiteral("SELECT h.rowid, coalesce(h.班级, ''), coalesce(h.姓名, ''), h.记录时间, h.持续时间, "
                                 "s.击键数, s.错键数, s.练习秒数 FROM 历史记录 h") +
                      JoinEach(db, QStringLiteral("会话统计"), QStringLiteral("击键数, 错键数, 练习秒数"),
                               QStringLiteral("s"), true) +
                      QStringLiteral(" WHERE ") + where
                : QStringLiteral("SELECT h.rowid, coalesce(h.班级, ''), coalesce(h.姓名, ''), h.记录时间, h.持续时间 "
                                 "FROM 历史记录 h WHERE ") + where;
    db.queryEach(sql, params, [&](const Row& r) {
        OverviewSession s;
        s.row = r.at(0).toLongLong();
        s.userClass = r.at(1).toString();
        s.userName = r.at(2).toString();
        s.recordedOn = r.at(3).toString();
        s.duration = r.at(4).toString();
        s.hasStatistics = figures && r.at(5).isValid() && !r.at(5).isNull();
        if (s.hasStatistics) {
            s.keystrokes = r.at(5).toLongLong();
            s.wrongKeystrokes = r.at(6).toLongLong();
            s.workSeconds = r.at(7).toDouble();
        }
        onSession(s);
        return true;
    });
}

void ReadClassKeys(const Database& db, const QString& userClass,
                   const std::function<void(PadKey, int64_t pressed, int64_t wrong)>& onKey)
{
    if (!SessionStatsTablesExist(db))
        return;
    QVariantList params;
    db.queryEach(QStringLiteral("SELECT k.按键, sum(k.击键数), sum(k.错误数) FROM 历史记录 h") +
                     JoinEach(db, QStringLiteral("按键统计"), QStringLiteral("按键, 击键数, 错误数"),
                              QStringLiteral("k"), false) +
                     QStringLiteral(" WHERE ") + ClassIs(userClass, params) + QStringLiteral(" GROUP BY k.按键"),
                 params, [&](const Row& r) {
                     const PadKey key = PadKeyFromName(r.at(0).toString());
                     if (key != PadKey::Count)
                         onKey(key, r.at(1).toLongLong(), r.at(2).toLongLong());
                     return true;
                 });
}
