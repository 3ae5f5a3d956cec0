// The practice file's schema from its migration files: a new file and a file of every older
// shape end in the same tables, columns and indexes with every row kept, the step is all or
// nothing, and a file of a newer program is left as it is.
#include <QDir>
#include <QFile>
#include <QTest>

#include "store/database.h"
#include "store/practice_db.h"
#include "store/practice_schema.h"
#include "store/store_links.h"
#include "support/fakes.h"
#include "ui/storage/practice_file.h"

namespace {

// The file's objects as the engine keeps them: kind, name, table and statement text.
QStringList schemaOf(const Database& db)
{
    QStringList objects;
    for (const Row& r : db.query(QStringLiteral("SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_master "
                                                "WHERE name NOT LIKE 'sqlite_autoindex%' ORDER BY type, name")).rows)
        objects << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()}.join(QLatin1Char('|'));
    return objects;
}

// Every row of every table but the version table, values with their kinds.
QStringList rowsOf(const Database& db)
{
    QStringList rows;
    for (const Row& t : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                "AND name NOT IN ('keyvora_schema', 'sqlite_sequence') ORDER BY name")).rows)
        for (const Row& r : db.query(QStringLiteral("SELECT * FROM \"%1\"").arg(t[0].toString())).rows) {
            QStringList cells{t[0].toString()};
            for (const QVariant& v : r)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString() + QLatin1Char(':') + v.typeName());
            rows << cells.join(QLatin1Char('|'));
        }
    rows.sort();
    return rows;
}

const QString kOldRoster = QStringLiteral("CREATE TABLE 用户 (姓名 TEXT, 学号 TEXT, 班级 TEXT)");
const QString kOldHistory = QStringLiteral(
    "CREATE TABLE 历史记录 (班级 TEXT, 姓名 TEXT, 考试形式 TEXT, 模块 TEXT, 考试范围 TEXT, 考试难度 TEXT, 整数位数 INTEGER, "
    "小数位数 INTEGER, 记录时间 TEXT, 持续时间 TEXT, 对 INTEGER, 错 INTEGER, 成绩 REAL)");
const QString kOldBlocks = QStringLiteral(
    "CREATE TABLE 数据块 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 标题 TEXT, 数据块 TEXT, 密码 TEXT, 生成时间 TEXT, "
    "小数位 INTEGER, 整数位 INTEGER, 个数 INTEGER)");
// The exams' tables before a teacher could void an attempt (no 作废, no 考试操作).
const QString kOldExams = QStringLiteral(
    "CREATE TABLE 考试 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 名称 TEXT NOT NULL, 班级 TEXT NOT NULL, 练习 TEXT NOT NULL, "
    "范围 TEXT, 整数位数 INTEGER, 小数位数 INTEGER, 分钟 INTEGER NOT NULL, 数据块 TEXT, 游戏模式 INTEGER, 关数 INTEGER, "
    "次数 INTEGER NOT NULL, 优秀速度 INTEGER, 优秀正确率 REAL, 良好速度 INTEGER, 良好正确率 REAL, 及格速度 INTEGER, "
    "及格正确率 REAL, 状态 INTEGER NOT NULL DEFAULT 0, 开考时间 INTEGER, 结束时间 INTEGER)");
const QString kOldResults = QStringLiteral(
    "CREATE TABLE 考试成绩 (考试序号 INTEGER NOT NULL REFERENCES 考试 (序号), 班级 TEXT NOT NULL, 姓名 TEXT NOT NULL, "
    "次数 INTEGER NOT NULL, 会话号 TEXT UNIQUE, 开始时间 INTEGER NOT NULL, 交卷时间 INTEGER, 击键数 INTEGER, 错键数 INTEGER, "
    "练习秒数 REAL, 成绩 REAL, PRIMARY KEY (考试序号, 姓名, 次数))");

// A file as an older program left it: the statements, then some rows.
void makeFile(const QString& path, const QString& key, const QStringList& statements)
{
    QDir().mkpath(QFileInfo(path).path());
    Database db;
    db.create(path, key);
    for (const QString& s : statements)
        db.execute(s);
}

QStringList newFileSchema(const QString& folder, const QString& key)
{
    const QString path = folder + QStringLiteral("/new.vqd");
    if (!QFileInfo::exists(path))
        CreatePracticeDatabase(path, key);
    Database db;
    db.open(path, key);
    return schemaOf(db);
}

}   // namespace

class TestPracticeSchema : public QObject {
    Q_OBJECT
private slots:
    void aNewFileHoldsTheCurrentVersion()
    {
        TestContext t;
        t.openPracticeDatabase();
        QCOMPARE(PracticeSchemaVersion(t.store.gConn), kPracticeSchemaVersion);
        QCOMPARE(t.store.gConn.query(QStringLiteral("SELECT count(*) FROM keyvora_schema")).rows[0][0].toInt(), 1);
    }

    // Whatever shape an older program left, the opened file has the new file's tables,
    // columns and indexes, and every row it had.
    void everyOlderShapeEndsAsANewFile_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("uniqueNames");
        const QStringList firstTables{
            kOldRoster, kOldHistory, kOldBlocks,
            QStringLiteral("INSERT INTO 用户 VALUES ('王小明', '01', '会计一班'), (NULL, NULL, NULL)"),
            QStringLiteral("INSERT INTO 历史记录 VALUES ('会计一班', '王小明', '台帐录入', '练习', '随机', '第1关', 0, 9, "
                           "'03月05日', '4:58', 40, 2, 12.5)"),
            QStringLiteral("INSERT INTO 数据块 (标题, 数据块, 个数) VALUES ('第一本', '12.5 7', 2)")};
        QTest::newRow("the first program's three tables") << firstTables << true;
        QTest::newRow("two users of one name") << (firstTables + QStringList{QStringLiteral(
                                                      "INSERT INTO 用户 VALUES ('王小明', '02', '会计二班')")})
                                               << false;
        QTest::newRow("exams before attempts could be voided")
            << (firstTables + QStringList{kOldExams, kOldResults,
                                          QStringLiteral("CREATE TABLE keyvora_teacher (id INTEGER PRIMARY KEY CHECK (id = 1), "
                                                         "hash TEXT NOT NULL)"),
                                          QStringLiteral("INSERT INTO 考试 (名称, 班级, 练习, 分钟, 次数) VALUES "
                                                         "('期中', '会计一班', '台帐录入', 10, 1)"),
                                          QStringLiteral("INSERT INTO 考试成绩 (考试序号, 班级, 姓名, 次数, 开始时间, 成绩) "
                                                         "VALUES (1, '会计一班', '王小明', 1, 1000, 88.5)")})
            << true;
        QTest::newRow("a statistics table of the same shape already there")
            << (firstTables + QStringList{QStringLiteral(
                    "CREATE TABLE 会话统计 (历史序号 INTEGER PRIMARY KEY, 击键数 INTEGER NOT NULL, 错键数 INTEGER NOT NULL, "
                    "练习秒数 REAL NOT NULL, 每小时击键 REAL, 正确率 REAL)"),
                                          QStringLiteral("INSERT INTO 会话统计 VALUES (1, 40, 2, 60.0, 2400.0, 95.0)")})
            << true;
    }
    void everyOlderShapeEndsAsANewFile()
    {
        QFETCH(QStringList, statements);
        QFETCH(bool, uniqueNames);
        TestContext t;
        makeFile(t.state.gDbPath, t.state.gDbPassword, statements);
        QStringList rowsBefore;
        {
            Database db;
            db.open(t.state.gDbPath, t.state.gDbPassword);
            QCOMPARE(PracticeSchemaVersion(db), 0);
            rowsBefore = rowsOf(db);
        }
        QVERIFY(OpenPracticeDatabase(t.ctx));
        QVERIFY(t.dialogs.messages.isEmpty());
        const Database& db = t.store.gConn;
        QCOMPARE(PracticeSchemaVersion(db), kPracticeSchemaVersion);
        QStringList expected = newFileSchema(t.dir.path(), t.state.gDbPassword);
        if (!uniqueNames)   // waits until the two are told apart; nothing is deleted
            expected.removeIf([](const QString& o) { return o.contains(QStringLiteral("用户_姓名_唯一")); });
        QCOMPARE(schemaOf(db), expected);
        // Every old row is there, an old attempt not voided; the new tables are empty.
        QStringList rowsAfter = rowsOf(db);
        for (QString& r : rowsAfter)
            if (r.startsWith(QStringLiteral("考试成绩|")))
                r.chop(QStringLiteral("|0:qlonglong").size());
        QCOMPARE(rowsAfter, rowsBefore);
    }

    // A file whose old shape the upgrade cannot take (a history table of another program
    // without the drill column) is left exactly as it was: no table added, no version.
    void aFailedUpgradeChangesNothing()
    {
        TestContext t;
        makeFile(t.state.gDbPath, t.state.gDbPassword,
                 {kOldRoster, kOldBlocks, QStringLiteral("CREATE TABLE 历史记录 (班级 TEXT, 姓名 TEXT)")});
        Database db;
        db.open(t.state.gDbPath, t.state.gDbPassword);
        const QStringList before = schemaOf(db);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, EnsurePracticeSchema(db));
        QCOMPARE(schemaOf(db), before);
        QCOMPARE(PracticeSchemaVersion(db), 0);
        // Inside a caller's transaction too: its own work stays, the upgrade's goes.
        InTransaction(db, [&] {
            db.execute(QStringLiteral("INSERT INTO 用户 VALUES ('李四', '', '')"));
            QVERIFY_THROWS_EXCEPTION(DatabaseError, AddMissingPracticeSchema(db));
        });
        QCOMPARE(schemaOf(db), before);
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM 用户")).rows[0][0].toInt(), 1);
    }

    // A file at the current version is not written by opening it; one a newer program made
    // is refused by the upgrade too, and left as it is.
    void filesAtOrAboveTheVersionAreNotWritten()
    {
        TestContext t;
        t.openPracticeDatabase();
        t.store.gConn.close();
        const auto bytes = [&] {
            QFile f(t.state.gDbPath);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray current = bytes();
        QVERIFY(OpenPracticeDatabase(t.ctx));
        t.store.gConn.close();
        QCOMPARE(bytes(), current);

        Database db;
        db.open(t.state.gDbPath, t.state.gDbPassword);
        db.execute(QStringLiteral("UPDATE keyvora_schema SET version = ?"), {kPracticeSchemaVersion + 1});
        db.execute(QStringLiteral("DROP TABLE 本机"));
        const QStringList newer = schemaOf(db);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, EnsurePracticeSchema(db));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, AddMissingPracticeSchema(db));
        QCOMPARE(schemaOf(db), newer);
    }
};

QTEST_GUILESS_MAIN(TestPracticeSchema)
#include "test_practice_schema.moc"
