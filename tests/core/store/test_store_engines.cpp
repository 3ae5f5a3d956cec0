// The stores on both engines, from one table of cases: the practice file and the class
// server (on a teacher's login, who reads every class; sessions recorded on each student's
// own) must read and write alike.
#include <QTest>
#include <memory>
#include <utility>

#include "store/data_block_store.h"
#include "store/store_links.h"
#include "store/database.h"
#include "store/history_store.h"
#include "store/practice_db.h"
#include "store/roster_store.h"
#include "store/session_stats_store.h"
#include "support/fakes.h"
#include "support/test_server.h"

namespace {

// Teacher-only credential, passed as the extra argument that RemoveUser and ClearHistory take.
const QString kTeacher = QStringLiteral("老师的密码");

// One engine's database, as the trainer uses it.
struct Engine {
    TestContext t;
    std::unique_ptr<TestServer> server;
    Database db;

    // The "file" kind opens the practice database and moves its connection out of the TestContext
    // into db. Any other kind starts a TestServer and connects through a teacher's login, which
    // reads every class.
    explicit Engine(const QString& kind)
    {
        if (kind == QLatin1String("file")) {
            t.openPracticeDatabase();
            db = std::move(t.store.gConn);
            return;
        }
        server = std::make_unique<TestServer>();
        db = server->teacher();
    }
};

// Gives each data-driven test two rows, "file" and "server", under the column that OPEN_ENGINE
// fetches.
void engines()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("file") << "file";
    QTest::newRow("server") << "server";
}

// The server row is skipped when no test server is available. db is a reference into e, which
// lives until the test function returns.
#define OPEN_ENGINE()                                   \
    QFETCH(QString, engine);                            \
    if (engine == QLatin1String("server"))              \
        SKIP_WITHOUT_TEST_SERVER();                     \
    Engine e(engine);                                   \
    const Database& db = e.db

// Only class, name, drill, right count, score and date vary between sessions; the other fields are
// fixed, so the expected history rows can be written out in full. Passing QString() as the date
// makes an undated session.
HistoryRecord session(const QString& userClass, const QString& name, const QString& drill, int right, double score,
                      const QString& date = QStringLiteral("03月07日"))
{
    HistoryRecord r;
    r.userClass = userClass;
    r.userName = name;
    r.drillName = drill;
    r.module = QStringLiteral("练习");
    r.rangeName = QStringLiteral("全键盘");
    r.difficulty = QStringLiteral("第1关");
    r.intDigits = 3;
    r.decDigits = 2;
    r.recordedOn = date;
    r.duration = QStringLiteral("4:58");
    r.rightCount = right;
    r.wrongCount = 2;
    r.score = score;
    return r;
}

// For example, figures(90, 10, 60) records 90 right presses of 7 and 10 wrong presses of 8, giving
// 100 keystrokes with 10 wrong over 60 seconds. From these the tests expect 6000 keystrokes per
// hour and 90 accuracy.
SessionStatistics figures(int sevens, int wrongEights, double seconds)
{
    SessionStatistics s;
    s.keys[size_t(PadKey::Seven)] = {sevens, 0};
    s.keys[size_t(PadKey::Eight)] = {0, wrongEights};
    s.keystrokes = sevens + wrongEights;
    s.wrongKeystrokes = wrongEights;
    s.workSeconds = seconds;
    return s;
}

// A value with its kind, so that both engines are held to the same types.
QString typed(const QVariant& v)
{
    // An invalid or null value becomes "NULL". Anything else becomes text plus type name, so 12.5
    // read as a double gives "12.5:double" and a mismatch in type fails even when the text
    // matches.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    return v.toString() + QLatin1Char(':') + QString::fromLatin1(v.typeName());
}

QStringList typedRow(const Row& row)
{
    QStringList cells;
    for (const QVariant& v : row)
        cells << typed(v);
    return cells;
}

}   // namespace

class TestStoreEngines : public QObject {
    Q_OBJECT
private slots:
    void rosterKeepsTheOrderAndOneUserPerName_data() { engines(); }
    void rosterKeepsTheOrderAndOneUserPerName()
    {
        // The uniqueness rule is on the name alone: the third user has another class and number
        // but the same name, and is refused as Duplicate.
        OPEN_ENGINE();
        NewUser a{QStringLiteral("会计一班"), QStringLiteral("王小明"), QStringLiteral("01")};
        NewUser b{QStringLiteral("会计二班"), QStringLiteral("O'Neil"), QStringLiteral("02")};
        NewUser again{QStringLiteral("会计二班"), QStringLiteral("王小明"), QStringLiteral("03")};
        QCOMPARE(AddTestStudent(db, a), AddUserResult::Added);
        QCOMPARE(AddTestStudent(db, b), AddUserResult::Added);
        QCOMPARE(AddTestStudent(db, again), AddUserResult::Duplicate);
        const QVector<RosterEntry> roster = ReadRoster(db);
        QCOMPARE(roster.size(), 2);
        QCOMPARE(RosterEntryText(roster[0]), QStringLiteral("会计一班 _ 王小明"));
        QCOMPARE(RosterEntryText(roster[1]), QStringLiteral("会计二班 _ O'Neil"));
        // The table itself refuses a second row of one name, whoever writes it; on the
        // server no login may write the table at all, only through the teacher's function.
        try {
            // This raw insert bypasses AddTestStudent. The file refuses it as a duplicate, while
            // the server refuses any direct write to the table, so the expected error depends on
            // the engine.
            db.execute(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES (?, ?, ?)"),
                       {QStringLiteral("王小明"), QStringLiteral("9"), QStringLiteral("三班")});
            QFAIL("a second 王小明 was stored");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.kind(), db.isServer() ? DatabaseFailure::PermissionDenied : DatabaseFailure::Duplicate);
        }
        // The refused insert left the roster at two rows.
        QCOMPARE(ReadRoster(db).size(), 2);
    }

    // On the server the roster is the whole class's: removing a user takes a teacher's login.
    void removingAUser_data() { engines(); }
    void removingAUser()
    {
        OPEN_ENGINE();
        NewUser a{QStringLiteral("会计一班"), QStringLiteral("王小明"), QString()};
        AddTestStudent(db, a);
        const RosterEntry entry{QStringLiteral("会计一班"), QStringLiteral("王小明")};
        // On the server only, a student's own login may not remove itself, and the roster stays
        // unchanged after the refusal.
        if (db.isServer()) {
            try {
                RemoveUser(e.server->student(entry.userClass, entry.userName), entry);
                QFAIL("removed on a student's login");
            } catch (const DatabaseError& error) {
                QCOMPARE(error.kind(), DatabaseFailure::PermissionDenied);
            }
            QCOMPARE(ReadRoster(db).size(), 1);
        }
        // With the teacher's credential, exactly one row is removed.
        QCOMPARE(RemoveUser(db, entry, kTeacher), 1);
        QVERIFY(ReadRoster(db).isEmpty());
    }

    void historyReadsAlike_data() { engines(); }
    void historyReadsAlike()
    {
        OPEN_ENGINE();
        const HistoryRowKey first = RecordSession(db, session(QStringLiteral("会计一班"), QStringLiteral("王小明"),
                                                              QStringLiteral("台帐录入"), 40, 12.5));
        const HistoryRowKey second =
            RecordSession(db, session(QStringLiteral("会计一班"), QStringLiteral("O'Neil"), QStringLiteral("打地鼠"), 7,
                                      -3, QString()));
        // Keys grow in recording order, and ReadHistoryRows below relies on that order to span
        // both sessions.
        QVERIFY(second > first);
        QList<std::pair<HistoryRowKey, bool>> index;
        ReadHistoryIndex(db, [&](HistoryRowKey k, bool dated) { index.append({k, dated}); });
        // The index lists the newest session first, and the empty date of the second session is
        // reported as undated.
        QCOMPARE(index, (QList<std::pair<HistoryRowKey, bool>>{{second, false}, {first, true}}));
        QMap<HistoryRowKey, QStringList> rows;
        // Both endpoint keys are read, so the range includes first and second.
        ReadHistoryRows(db, first, second, [&](HistoryRowKey k, const Row& v) { rows[k] = typedRow(v); });
        // Thirteen cells come back in column order, and whole numbers read back as qlonglong on
        // both engines.
        QCOMPARE(rows.value(first),
                 (QStringList{"03月07日:QString", "会计一班:QString", "王小明:QString", "台帐录入:QString",
                              "练习:QString", "全键盘:QString", "第1关:QString", "3:qlonglong", "2:qlonglong",
                              "4:58:QString", "40:qlonglong", "2:qlonglong", "12.5:double"}));
        QCOMPARE(rows.value(second).first(), QStringLiteral(":QString"));
        QCOMPARE(rows.value(second).last(), QStringLiteral("-3:double"));
    }

    void statisticsReadAlike_data() { engines(); }
    void statisticsReadAlike()
    {
        OPEN_ENGINE();
        const Student wang{QStringLiteral("会计一班"), QStringLiteral("王小明")};
        const HistoryRowKey withFigures = RecordSession(
            db, session(wang.userClass, wang.userName, QStringLiteral("台帐录入"), 40, 12.5), figures(90, 10, 60));
        RecordSession(db, session(wang.userClass, wang.userName, QStringLiteral("打地鼠"), 5, 1));
        RecordSession(db, session(QStringLiteral("会计二班"), QStringLiteral("李四"), QStringLiteral("打地鼠"), 5, 1));
        // Wang has two sessions but is listed once. Students follow the order in which they were
        // first recorded.
        QCOMPARE(ReadStudents(db), (QVector<Student>{wang, {QStringLiteral("会计二班"), QStringLiteral("李四")}}));
        // The later of Wang's two sessions decides the latest drill.
        QCOMPARE(LatestDrillOf(db, wang), QStringLiteral("打地鼠"));
        // Filtering by drill keeps only the session that carries figures.
        const QVector<SessionFigures> ledger = ReadStudentSessions(db, wang, QStringLiteral("台帐录入"));
        QCOMPARE(ledger.size(), 1);
        QVERIFY(ledger[0].hasStatistics);
        QCOMPARE(ledger[0].keystrokes, int64_t(100));
        QCOMPARE(ledger[0].kph.value_or(0), 6000.0);
        QCOMPARE(ledger[0].accuracy.value_or(0), 90.0);
        QCOMPARE(ReadStudentSessions(db, wang).size(), 2);
        QStringList keys;
        // The order of the per-key callbacks is not fixed, so the names are sorted before they are
        // compared.
        ReadStudentKeys(db, wang, QStringLiteral("台帐录入"), [&](HistoryRowKey, PadKey k, int64_t pressed, int64_t wrong) {
            keys << PadKeyName(k) + QStringLiteral("=%1/%2").arg(pressed).arg(wrong);
        });
        keys.sort();
        QCOMPARE(keys, (QStringList{"7=90/0", "8=10/10"}));
        QList<QStringList> exported;
        // Scoped to Wang's class with no student named, the export leaves out 李四, who is in
        // another class, so it yields two rows.
        ReadExportRows(db, ExportScope{wang.userClass, std::nullopt}, [&](const Row& r) { exported << typedRow(r); });
        QCOMPARE(exported.size(), 2);
        // Columns past the history values hold the statistics: keystrokes, seconds, per hour and
        // accuracy. Wang's second session has no figures, so all four are NULL.
        QCOMPARE(exported[0].mid(kHistoryValueCount),
                 (QStringList{"100:qlonglong", "60:double", "6000:double", "90:double"}));
        QCOMPARE(exported[1].mid(kHistoryValueCount), (QStringList{"NULL", "NULL", "NULL", "NULL"}));
        QCOMPARE(ReadSessionStatistics(db, withFigures).value_or(SessionStatistics()).keystrokes, int64_t(100));
    }

    void dataBlocksStoreAndOverwrite_data() { engines(); }
    void dataBlocksStoreAndOverwrite()
    {
        OPEN_ENGINE();
        const DataBlockStore store(db);
        QVERIFY(store.hasTable());
        QVERIFY(store.isEmpty());
        DataBlock b;
        // The padded title shows that titles() trims it, while the stored block keeps the spaces.
        b.title = QStringLiteral(" 期末 ");
        b.figures = QStringLiteral("12.5 7.25 ");
        b.createdAt = QStringLiteral("2026-03-07 08:05:09");
        b.count = 2;
        store.save(b);
        b.title = QStringLiteral("其他");
        store.save(b);
        QCOMPARE(store.titles(), (QStringList{"期末", "其他"}));
        // Lookup uses the trimmed title as listed.
        const std::optional<DataBlock> found = store.blockListedAs(QStringLiteral("期末"));
        QVERIFY(found);
        QCOMPARE(found->title, QStringLiteral(" 期末 "));
        // The count reads back as qlonglong, and an unset password stays null.
        QCOMPARE(typed(found->count), QStringLiteral("2:qlonglong"));
        QVERIFY(found->password.isNull());
        QVERIFY(store.holds(*found));
        DataBlock changed = *found;
        changed.figures = QStringLiteral("9.99 ");
        // The file lets a block be rewritten in place by id; the server refuses with RowRefused
        // and keeps the old figures.
        if (db.isServer()) {
            // A block on the server is never rewritten by a trainer: an exam may be using it.
            try {
                store.save(changed, found->id);
                QFAIL("a block on the server was rewritten");
            } catch (const DatabaseError& error) {
                QCOMPARE(error.kind(), DatabaseFailure::RowRefused);
            }
            QCOMPARE(store.block(found->id)->figures, QStringLiteral("12.5 7.25 "));
        } else {
            store.save(changed, found->id);
            QCOMPARE(store.block(found->id)->figures, QStringLiteral("9.99 "));
        }
        // Each save without an id added a new row, so the two titles give two rows.
        QCOMPARE(store.titleRows().size(), size_t(2));
        QCOMPARE(store.idsWithTitle(QStringLiteral("其他")).size(), size_t(1));
    }

    // The class server's link gives the program's connection the server's and takes it back: a
    // store made on that connection before answers, at each call, for the engine it holds then.
    void aStoreFollowsItsConnectionToTheOtherEngine()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestContext t;
        t.openPracticeDatabase();
        TestServer server;
        // The store keeps this reference, so swapping what the reference holds changes the engine
        // behind every later call.
        Database& connection = t.store.gConn;
        const DataBlockStore store(connection);
        DataBlock b;
        b.title = QStringLiteral("期末");
        b.figures = QStringLiteral("12.5 ");
        // The server's teacher login goes into the connection, and the file connection is kept
        // aside to be put back later.
        Database file = std::exchange(connection, server.teacher());
        QVERIFY(!store.rewritesBlocks());
        store.save(b);
        const qint64 onServer = store.idsWithTitle(b.title).at(0);
        b.figures = QStringLiteral("9.99 ");
        // Rewriting by id is refused on the server, as rewritesBlocks reported.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, store.save(b, onServer));
        connection = std::move(file);
        QVERIFY(store.rewritesBlocks());
        // The block saved earlier went to the server, so the file is still empty.
        QVERIFY(store.isEmpty());
        store.save(b);
        const qint64 inFile = store.idsWithTitle(b.title).at(0);
        b.figures = QStringLiteral("7.25 ");
        store.save(b, inFile);
        QCOMPARE(store.block(inFile)->figures, QStringLiteral("7.25 "));
        // Back on the server, the block there kept its first figures; the rewrite made in the file
        // did not reach it.
        connection = server.teacher();
        QCOMPARE(store.block(onServer)->figures, QStringLiteral("12.5 "));
    }

    // On the server clearing takes a teacher's login; the figures go with their rows.
    void clearingTheHistory_data() { engines(); }
    void clearingTheHistory()
    {
        OPEN_ENGINE();
        RecordSession(db, session(QStringLiteral("一班"), QStringLiteral("张三"), QStringLiteral("台帐录入"), 1, 1),
                      figures(1, 1, 1));
        // A student's login cannot clear the history, and the one recorded session stays.
        if (db.isServer()) {
            QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                     ClearHistory(e.server->student(QStringLiteral("一班"), QStringLiteral("张三")), QString()));
            QCOMPARE(ReadStudents(db).size(), 1);
        }
        // The teacher clears the one session row.
        QCOMPARE(ClearHistory(db, kTeacher), 1);
        QVERIFY(ReadStudents(db).isEmpty());
        // The per-key figures were recorded along with the session, and clearing removes them with
        // it.
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM 按键统计")).rows[0][0].toInt(), 0);
    }
};

// A test runner with no GUI application.
QTEST_GUILESS_MAIN(TestStoreEngines)
#include "test_store_engines.moc"
