// The statistics tables beside the history: made with a new database, added to an older
// file without touching what it holds, written with the history row in one transaction,
// cleared with the history, and read back per student.
#include <QDir>
#include <QFile>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "store/database.h"
#include "store/store_links.h"
#include "store/practice_db.h"
#include "store/session_stats_store.h"
#include "support/fakes.h"
#include "support/permissions.h"
#include "ui/storage/practice_file.h"
#include "support/session_recording.h"
#include "ui/storage/recording.h"

namespace {

// A practice database as the trainer made them before the statistics existed, with a few
// rows in every table, among them a name with a quote and a row without a date.
void makeOlderDatabase(const TestContext& t)
{
    // The database file lives in a folder that may not exist yet.
    QDir().mkpath(QFileInfo(t.state.gDbPath).path());
    Database db;
    db.create(t.state.gDbPath, t.state.gDbPassword);
    db.execute(QStringLiteral("CREATE TABLE 用户 (姓名 TEXT, 学号 TEXT, 班级 TEXT)"));
    db.execute(QStringLiteral("CREATE TABLE 历史记录 (班级 TEXT, 姓名 TEXT, 考试形式 TEXT, 模块 TEXT, 考试范围 TEXT, "
                              "考试难度 TEXT, 整数位数 INTEGER, 小数位数 INTEGER, 记录时间 TEXT, 持续时间 TEXT, "
                              "对 INTEGER, 错 INTEGER, 成绩 REAL)"));
    db.execute(QStringLiteral("CREATE TABLE 数据块 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 标题 TEXT, 数据块 TEXT, "
                              "密码 TEXT, 生成时间 TEXT, 小数位 INTEGER, 整数位 INTEGER, 个数 INTEGER)"));
    // The doubled quote stores the single name O'Neil, so later lookups prove the quote survives.
    db.execute(QStringLiteral("INSERT INTO 用户 VALUES ('王小明', '01', '会计一班'), ('O''Neil', '02', '会计一班')"));
    const QString insert = QStringLiteral("INSERT INTO 历史记录 VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    db.execute(insert, {"会计一班", "王小明", "台帐录入", "练习", "随机", "第1关", 0, 9, "03月05日", "4:58", 40, 2, 12.5});
    db.execute(insert, {"会计一班", "O'Neil", "综合练习", "练习", "水平", "第1关", 3, 2, "03月06日", "5:0", 300, 7, -3});
    // The NULL class and date make a student with an empty class, and a row that ReadExportRows
    // does not count as a session.
    db.execute(insert, {QVariant(), "无日期", "打地鼠", "练习", QVariant(), "第2关", 1, 0, QVariant(), "1:0", 1, 0, 0});
    db.execute(QStringLiteral("INSERT INTO 数据块 (标题, 数据块, 个数) VALUES ('第一本', '12.5,7', 2)"));
}

// Every row of a table, with its rowid, as text.
QStringList rowsOf(const Database& db, const QString& table)
{
    QStringList rows;
    // The rowid is listed too, so a rebuilt table with renumbered rows would not compare equal.
    for (const Row& r : db.query(QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(table)).rows) {
        QStringList cells;
        for (const QVariant& v : r)
            cells << (v.isNull() ? QStringLiteral("NULL") : v.toString() + QLatin1Char(':') + v.typeName());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QString tableSql(const Database& db, const QString& table)
{
    const QueryResult r = db.query(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
    // An empty string means no such table exists.
    return r.rows.isEmpty() ? QString() : r.rows[0][0].toString();
}

SessionStatistics someFigures(int sevens, int wrongEights, double seconds)
{
    KeystrokeTally tally;
    // Sevens are all right and eights all wrong, so the totals are sevens + wrongEights keystrokes
    // with wrongEights of them wrong.
    for (int i = 0; i < sevens; ++i)
        tally.count(PadKey::Seven, true);
    for (int i = 0; i < wrongEights; ++i)
        tally.count(PadKey::Eight, false);
    return StatisticsOf(tally, seconds);
}

void recordSession(TestContext& t, const QString& name, const QString& drill, const SessionStatistics& figures)
{
    t.state.gUserClass = QStringLiteral("会计一班");
    t.state.gUserName = name;
    t.state.gModuleName = drill;
    // QVERIFY returns from this helper on failure; the drill name is taken from gModuleName.
    QVERIFY(RecordTestSession(t.ctx, {.duration = QStringLiteral("1:0")}, figures));
}

int countOf(const Database& db, const QString& table)
{
    // The table name is quoted so the Chinese names work as identifiers.
    return db.query(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).rows[0][0].toInt();
}

const QStringList kOldTables{QStringLiteral("用户"), QStringLiteral("历史记录"), QStringLiteral("数据块")};

}   // namespace

class TestSessionStatsStore : public QObject {
    Q_OBJECT
private slots:
    void newDatabaseHasTheStatisticsTables()
    {
        TestContext t;
        t.openPracticeDatabase();
        QVERIFY(SessionStatsTablesExist(t.store.gConn));
    }

    void olderFileGainsTheTablesWithEveryOldRowIntact()
    {
        TestContext t;
        makeOlderDatabase(t);
        QMap<QString, QStringList> rowsBefore;
        QMap<QString, QString> sqlBefore;
        {
            Database db;
            db.open(t.state.gDbPath, t.state.gDbPassword);
            QVERIFY(!SessionStatsTablesExist(db));
            for (const QString& table : kOldTables) {
                rowsBefore[table] = rowsOf(db, table);
                sqlBefore[table] = tableSql(db, table);
            }
        }
        QVERIFY(OpenPracticeDatabase(t.ctx));
        QVERIFY(t.dialogs.messages.isEmpty());
        const Database& db = t.store.gConn;
        QVERIFY(SessionStatsTablesExist(db));
        // Exactly one index is added on the history table.
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = '历史记录'"))
                     .rows[0][0].toInt(), 1);   // the student index, beside the table
        for (const QString& table : kOldTables) {
            QCOMPARE(rowsOf(db, table), rowsBefore[table]);
            QCOMPARE(tableSql(db, table), sqlBefore[table]);
        }
        QCOMPARE(countOf(db, QStringLiteral("会话统计")), 0);

        // The old rows read as sessions without figures; a new one carries its own.
        recordSession(t, QStringLiteral("王小明"), DrillName::Ledger, someFigures(9, 1, 60));
        const QVector<SessionFigures> sessions = ReadStudentSessions(db, {QStringLiteral("会计一班"), QStringLiteral("王小明")});
        QCOMPARE(sessions.size(), 2);
        // Sessions come back oldest first, so the older row without figures comes before the new
        // one.
        QVERIFY(!sessions[0].hasStatistics);
        QVERIFY(!sessions[0].kph);
        QVERIFY(sessions[1].hasStatistics);
        QCOMPARE(sessions[1].kph, std::optional<double>(600.0));
        QCOMPARE(sessions[1].accuracy, std::optional<double>(90.0));
    }

    void readOnlyOlderFileOpensAndReadsWithoutTheTables()
    {
        TestContext t;
        makeOlderDatabase(t);
        // The file becomes read-only to its owner, so the tables cannot be added.
        QFile::setPermissions(t.state.gDbPath, QFile::ReadOwner);
        {
            WithoutOverridingPermissions asAnyone;
            QVERIFY(OpenPracticeDatabase(t.ctx));
        }
        // Only the warning every read-only file gets; nothing about the statistics.
        QCOMPARE(t.dialogs.messages.size(), 1);
        QVERIFY(t.dialogs.messages[0].text.startsWith(QStringLiteral("练习数据库是只读的")));
        const Database& db = t.store.gConn;
        QVERIFY(!SessionStatsTablesExist(db));
        const Student o{QStringLiteral("会计一班"), QStringLiteral("O'Neil")};
        // Students are listed with the empty class first, and the name with a quote is read back
        // intact.
        QCOMPARE(ReadStudents(db), (QVector<Student>{{QString(), QStringLiteral("无日期")},
                                                     {QStringLiteral("会计一班"), QStringLiteral("O'Neil")},
                                                     {QStringLiteral("会计一班"), QStringLiteral("王小明")}}));
        const QVector<SessionFigures> sessions = ReadStudentSessions(db, o);
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0].drillName, DrillName::Comprehensive);
        QVERIFY(!sessions[0].hasStatistics);
        int keys = 0;
        // With no key table, the callback is never called and nothing fails.
        ReadStudentKeys(db, o, {}, [&](HistoryRowKey, PadKey, int64_t, int64_t) { ++keys; });
        QCOMPARE(keys, 0);
        int exported = 0;
        ReadExportRows(db, {QStringLiteral("会计一班"), std::nullopt}, [&](const Row& row) {
            QCOMPARE(row.size(), kExportValueCount);
            // Index 13 is the first value past the thirteen history columns; without the tables it
            // is NULL.
            QVERIFY(row[13].isNull());
            ++exported;
        });
        QCOMPARE(exported, 2);   // the row without a date is not a session
        // Gives write permission back, so the file can be removed with the test's folder.
        QFile::setPermissions(t.state.gDbPath, QFile::ReadOwner | QFile::WriteOwner);
    }

    void figuresAreWrittenWithTheirHistoryRow()
    {
        TestContext t;
        t.openPracticeDatabase();
        // 40 keystrokes, 10 wrong, 20 s: 40 * 3600 / 20 = 7200 an hour and 30 / 40 = 75 %.
        recordSession(t, QStringLiteral("王小明"), DrillName::Ledger, someFigures(30, 10, 20));
        const Database& db = t.store.gConn;
        const QueryResult r = db.query(QStringLiteral(
            "SELECT s.历史序号 = h.rowid, s.击键数, s.错键数, s.练习秒数, s.每小时击键, s.正确率 "
            "FROM 会话统计 s, 历史记录 h"));
        QCOMPARE(r.rows.size(), 1);
        // The first value is the comparison of the statistics row's history key with the history
        // rowid, which is 1 when they match.
        QCOMPARE(r.rows[0], (Row{qlonglong(1), qlonglong(40), qlonglong(10), 20.0, 7200.0, 75.0}));
        const QueryResult keys =
            db.query(QStringLiteral("SELECT 历史序号, 按键, 击键数, 错误数 FROM 按键统计 ORDER BY 按键"));
        QCOMPARE(keys.rows, (QVector<Row>{{qlonglong(1), QStringLiteral("7"), qlonglong(30), qlonglong(0)},
                                          {qlonglong(1), QStringLiteral("8"), qlonglong(10), qlonglong(10)}}));
    }

    void aSessionWithoutWorkingTimeHasNoSpeed()
    {
        TestContext t;
        t.openPracticeDatabase();
        // The empty kph and accuracy are stored as NULL rather than 0.
        recordSession(t, QStringLiteral("王小明"), DrillName::Ledger, someFigures(0, 0, 0));
        const QueryResult r = t.store.gConn.query(QStringLiteral("SELECT 击键数, 每小时击键, 正确率 FROM 会话统计"));
        QCOMPARE(r.rows[0][0].toInt(), 0);
        QVERIFY(r.rows[0][1].isNull());
        QVERIFY(r.rows[0][2].isNull());
        QCOMPARE(countOf(t.store.gConn, QStringLiteral("按键统计")), 0);   // no key pressed, no key row
    }

    void clearingTheHistoryTakesTheFiguresAlong()
    {
        TestContext t;
        t.openPracticeDatabase();
        recordSession(t, QStringLiteral("王小明"), DrillName::Ledger, someFigures(5, 5, 60));
        recordSession(t, QStringLiteral("王小明"), DrillName::Ledger, someFigures(5, 0, 60));
        // The return value is the number of history rows removed.
        QCOMPARE(ClearHistory(t.store.gConn), 2);
        QCOMPARE(countOf(t.store.gConn, QStringLiteral("会话统计")), 0);
        QCOMPARE(countOf(t.store.gConn, QStringLiteral("按键统计")), 0);
    }

    void figuresLeftUnderAReusedKeyDoNotJoinTheNewSession()
    {
        // A copy of the trainer from before the statistics cleared the history alone; the
        // next row gets key 1 again.
        TestContext t;
        t.openPracticeDatabase();
        const Database& db = t.store.gConn;
        recordSession(t, QStringLiteral("王小明"), DrillName::Ledger, someFigures(5, 5, 60));
        // Deleting only the history leaves the old figures behind under key 1, and the stray Enter
        // row is added under the same key.
        db.execute(QStringLiteral("delete  from 历史记录"));
        db.execute(QStringLiteral("INSERT INTO 按键统计 VALUES (1, 'Enter', 9, 9)"));
        recordSession(t, QStringLiteral("李红"), DrillName::Ledger, someFigures(4, 0, 60));
        // With the history table empty, SQLite gives the next row rowid 1 again.
        QCOMPARE(db.query(QStringLiteral("SELECT rowid FROM 历史记录")).rows[0][0].toInt(), 1);
        // Only the new session's 4 keystrokes and its one key remain under key 1; the stale rows
        // are gone.
        QCOMPARE(db.query(QStringLiteral("SELECT 击键数 FROM 会话统计 WHERE 历史序号 = 1")).rows[0][0].toInt(), 4);
        QCOMPARE(db.query(QStringLiteral("SELECT group_concat(按键) FROM 按键统计 WHERE 历史序号 = 1")).rows[0][0].toString(),
                 QStringLiteral("7"));
    }

    void figuresThatCannotBeWrittenNeverCostTheHistoryRow()
    {
        TestContext t;
        t.openPracticeDatabase();
        const Database& db = t.store.gConn;
        // A table of that name that is not ours.
        db.execute(QStringLiteral("DROP TABLE 会话统计"));
        // The replacement table lacks the statistics columns, so writing the figures fails.
        db.execute(QStringLiteral("CREATE TABLE 会话统计 (备注 TEXT)"));
        recordSession(t, QStringLiteral("王小明"), DrillName::Ledger, someFigures(5, 0, 60));
        QCOMPARE(countOf(db, QStringLiteral("历史记录")), 1);
        // The key rows written before the failure were rolled back with the rest of the figures,
        // but the history row stays.
        QCOMPARE(countOf(db, QStringLiteral("按键统计")), 0);   // undone with the rest of the figures
        QCOMPARE(t.dialogs.messages.size(), 1);
        QVERIFY(t.dialogs.messages[0].text.startsWith(QStringLiteral("成绩已保存到历史记录，但这次练习的击键统计没有保存")));
        QCOMPARE(t.dialogs.messages[0].icon, MessageIcon::Warning);
    }

    void tablesMissingAtRecordingAreMadeThen()
    {
        // The file was busy when it was opened, so the tables could not be added then: an
        // older file (no schema version yet) without them.
        TestContext t;
        t.openPracticeDatabase();
        t.store.gConn.execute(QStringLiteral("DROP TABLE 会话统计"));
        t.store.gConn.execute(QStringLiteral("DROP TABLE 按键统计"));
        // Dropping the schema table as well makes the file look older, so recording must create
        // both statistics tables again.
        t.store.gConn.execute(QStringLiteral("DROP TABLE keyvora_schema"));
        recordSession(t, QStringLiteral("王小明"), DrillName::Ledger, someFigures(5, 0, 60));
        QVERIFY(t.dialogs.messages.isEmpty());
        QCOMPARE(countOf(t.store.gConn, QStringLiteral("会话统计")), 1);
    }

    void studentsSessionsAndKeysAreReadPerStudent()
    {
        TestContext t;
        t.openPracticeDatabase();
        recordSession(t, QStringLiteral("王小明"), DrillName::Ledger, someFigures(10, 0, 60));
        recordSession(t, QStringLiteral("李红"), DrillName::Ledger, someFigures(1, 1, 60));
        recordSession(t, QStringLiteral("王小明"), DrillName::Comprehensive, someFigures(20, 4, 120));
        const Database& db = t.store.gConn;
        const Student wang{QStringLiteral("会计一班"), QStringLiteral("王小明")};
        QCOMPARE(ReadStudents(db).size(), 2);
        QCOMPARE(LatestDrillOf(db, wang), DrillName::Comprehensive);
        const QVector<SessionFigures> sessions = ReadStudentSessions(db, wang);
        QCOMPARE(sessions.size(), 2);
        QCOMPARE(sessions[0].drillName, DrillName::Ledger);
        // 20 sevens and 4 wrong eights make 24 keystrokes.
        QCOMPARE(sessions[1].keystrokes, qint64(24));
        QCOMPARE(sessions[1].recordedOn, QStringLiteral("03月07日"));
        int64_t eights = 0;
        // Filtering by drill leaves only the ledger session; no Mole session exists.
        QCOMPARE(ReadStudentSessions(db, wang, DrillName::Ledger).size(), 1);
        QCOMPARE(ReadStudentSessions(db, wang, DrillName::Mole).size(), 0);
        ReadStudentKeys(db, wang, {}, [&](HistoryRowKey, PadKey key, int64_t pressed, int64_t wrong) {
            if (key == PadKey::Eight) {
                QCOMPARE(pressed, wrong);
                eights += wrong;
            }
        });
        // Only 王小明's four wrong eights are counted; 李红's wrong eight is left out.
        QCOMPARE(eights, int64_t(4));   // not 李红's
        int ledgerKeys = 0;
        ReadStudentKeys(db, wang, DrillName::Ledger, [&](HistoryRowKey, PadKey key, int64_t, int64_t) {
            QCOMPARE(key, PadKey::Seven);   // the ledger session typed only sevens
            ++ledgerKeys;
        });
        QCOMPARE(ledgerKeys, 1);
    }

    void aStudentWithoutClassOrNameIsFoundAsEmpty()
    {
        // Rows written by other programs may hold NULL where the trainer writes a text.
        TestContext t;
        t.openPracticeDatabase();
        const Database& db = t.store.gConn;
        db.execute(QStringLiteral("INSERT INTO 历史记录 (班级, 姓名, 考试形式, 记录时间) VALUES (NULL, '无班级', '台帐录入', '03月01日'), "
                                  "('', '无班级', '打地鼠', '03月02日'), ('一班', NULL, '台帐录入', '03月03日')"));
        // A NULL class and an empty class are the same student here, so the two rows of 无班级 make
        // one entry.
        QCOMPARE(ReadStudents(db), (QVector<Student>{{QString(), QStringLiteral("无班级")}, {QStringLiteral("一班"), QString()}}));
        QCOMPARE(ReadStudentSessions(db, {QString(), QStringLiteral("无班级")}).size(), 2);
        // The later of that student's two rows is the Mole drill.
        QCOMPARE(LatestDrillOf(db, {QString(), QStringLiteral("无班级")}), DrillName::Mole);
        QCOMPARE(ReadStudentSessions(db, {QStringLiteral("一班"), QString()}).size(), 1);
    }

    void keyNamesGoBothWays()
    {
        for (int k = 0; k < kPadKeyCount; ++k)
            QCOMPARE(PadKeyFromName(PadKeyName(PadKey(k))), PadKey(k));
        QCOMPARE(PadKeyName(PadKey::Enter), QStringLiteral("Enter"));
        // A name that is no pad key maps to PadKey::Count.
        QCOMPARE(PadKeyFromName(QStringLiteral("F1")), PadKey::Count);
    }
};

QTEST_GUILESS_MAIN(TestSessionStatsStore)
#include "test_session_stats_store.moc"
