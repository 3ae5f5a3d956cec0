// The students' key and pair measures on the class server: a session kept in the outbox
// carries its timed keys, the upload blends them in once (a session sent again is not counted
// twice), and the trainers read the same measures back, focus included.
#include <QTest>

#include "store/key_measures_store.h"
#include "store/store_links.h"
#include "store/outbox.h"
#include "store/practice_db.h"
#include "support/fakes.h"
#include "support/test_server.h"

namespace {

const Student kStudent{QStringLiteral("会计一班"), QStringLiteral("王小明")};

// A session of five "12347" figures, one key every 0.3 s, the key before each 7 taking 0.9 s.
OutboxSession timedSession()
{
    KeystrokeTally tally;
    double now = 100;
    for (int f = 0; f < 5; ++f) {
        now += 2;
        const QString keys = QStringLiteral("12347\r");
        for (qsizetype k = 0; k < keys.size(); ++k) {
            if (k > 0)
                now += keys[k] == QLatin1Char('7') ? 0.9 : 0.3;
            tally.count(PadKeyForSymbol(keys[k]), true);
            tally.timing().judged(keys[k], true, now, k == 0);
        }
    }
    OutboxSession s;
    s.id = NewSessionId();
    s.record.userClass = kStudent.userClass;
    s.record.userName = kStudent.userName;
    s.record.drillName = QStringLiteral("台帐录入");
    s.record.rangeName = kFocusRangeName;
    s.record.recordedOn = QStringLiteral("03月07日");
    s.statistics = StatisticsOf(tally, now - 100);
    return s;
}

}   // namespace

class TestKeyMeasuresServer : public QObject {
    Q_OBJECT
private slots:
    void anUploadedSessionIsBlendedInOnce()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        TestContext t;
        t.openPracticeDatabase();
        const Database app = server.student(kStudent.userClass, kStudent.userName);
        const OutboxSession session = timedSession();
        KeepInOutbox(t.store.gConn, session);
        QCOMPARE(SendOutbox(t.store.gConn, app), 1);

        StudentMeasures expected;
        expected.blend(session.statistics->pairs);
        QVERIFY(ReadStudentMeasures(app, kStudent) == expected);
        QCOMPARE(FocusText(StudentFocus(app, kStudent)), QStringLiteral("重点：4→7  1→2  2→3"));

        QVERIFY(!SendSession(app, session));   // already there: nothing more
        QVERIFY(ReadStudentMeasures(app, kStudent) == expected);

        const OutboxSession second = timedSession();
        QVERIFY(SendSession(app, second));
        expected.blend(second.statistics->pairs);
        QVERIFY(ReadStudentMeasures(app, kStudent) == expected);
    }

    // A server set up before the measures existed still takes sessions (and has none).
    void aServerWithoutTheTablesStillTakesSessions()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        const Database app = server.student(kStudent.userClass, kStudent.userName);
        server.admin().execute(QStringLiteral("DROP TABLE 键对水平"));
        QVERIFY(SendSession(app, timedSession()));
        QCOMPARE(app.query(QStringLiteral("SELECT count(*) FROM 历史记录")).rows[0][0].toInt(), 1);
        QVERIFY(ReadStudentMeasures(app, kStudent) == StudentMeasures{});
    }

    // The teacher's pairs for a class: set on a teacher's login and read by the students';
    // neither a student nor the PC's own role can set them, and no one can set what names no
    // pairs.
    void theTeacherPairsOfAClass()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        const Database teacher = server.teacher();
        const Database student = server.student(kStudent.userClass, kStudent.userName);
        const std::vector<KeyPair> pairs{{4, 7}, {kPointKey, 0}};
        QVERIFY(!ClassHasFocus(student, kStudent.userClass));
        WriteClassFocus(teacher, kStudent.userClass, pairs);
        QVERIFY(ReadClassFocus(student, kStudent.userClass) == pairs);

        const auto refused = [](const Database& db, const QString& sql, const QVariantList& params = {}) {
            try {
                db.query(sql, params);
                return DatabaseFailure::Other;
            } catch (const DatabaseError& e) {
                return e.kind();
            }
        };
        const QString set = QStringLiteral("SELECT keyvora_set_class_focus(?, ?)");
        QCOMPARE(refused(student, set, {kStudent.userClass, QString()}), DatabaseFailure::PermissionDenied);
        QCOMPARE(refused(server.app(), set, {kStudent.userClass, QString()}), DatabaseFailure::PermissionDenied);
        for (const char* bad : {"4-7 4-7", "1-2 2-3 3-4 4-5", "4-7;DROP", "回车-1", "4-7 ", "4_7"})
            QCOMPARE(refused(teacher, set, {kStudent.userClass, QString::fromUtf8(bad)}), DatabaseFailure::RowRefused);
        QCOMPARE(refused(teacher, set, {QStringLiteral("一\n班"), QStringLiteral("1-2")}), DatabaseFailure::RowRefused);
        for (const Database* who : {&student, &teacher}) {
            QCOMPARE(refused(*who, QStringLiteral("INSERT INTO 教师指定 (班级, 键对) VALUES ('会计二班', '1-2')")),
                     DatabaseFailure::PermissionDenied);
            QCOMPARE(refused(*who, QStringLiteral("DELETE FROM 教师指定")), DatabaseFailure::PermissionDenied);
        }
        QCOMPARE(refused(server.app(), QStringLiteral("SELECT * FROM 教师指定")), DatabaseFailure::PermissionDenied);
        QVERIFY(ReadClassFocus(student, kStudent.userClass) == pairs);

        WriteClassFocus(teacher, kStudent.userClass, {});
        QVERIFY(!ClassHasFocus(student, kStudent.userClass));
    }
};

QTEST_GUILESS_MAIN(TestKeyMeasuresServer)
#include "test_key_measures_server.moc"
