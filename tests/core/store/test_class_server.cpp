// The class server away and back: sessions kept in the outbox and sent exactly once, the
// faults a school meets told in Chinese with what to fix, and the application role held to
// reading and adding.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>

#include "ui/storage/class_server.h"
#include "store/store_links.h"
#include "store/database_failure.h"
#include "store/exam_store.h"
#include "store/roster_store.h"
#include "store/server_schema.h"
#include "store/outbox.h"
#include "store/practice_db.h"
#include "store/session_listener.h"
#include "support/fakes.h"
#include "support/test_server.h"
#include "support/session_recording.h"
#include "ui/storage/recording.h"

namespace {

OutboxSession session(int n)
{
    OutboxSession s;
    s.id = NewSessionId();
    s.record.userClass = QStringLiteral("会计一班");
    s.record.userName = QStringLiteral("王小明");
    s.record.drillName = QStringLiteral("台帐录入");
    s.record.recordedOn = QStringLiteral("03月07日");
    s.record.rightCount = n;
    s.record.score = n + 0.5;
    SessionStatistics f;
    f.keystrokes = 10 + n;
    f.keys[size_t(PadKey::Seven)] = {10 + n, 0};
    f.workSeconds = 30;
    s.statistics = f;
    return s;
}

int count(const Database& db, const QString& table)
{
    return db.query(QStringLiteral("SELECT count(*) FROM ") + table).rows[0][0].toInt();
}

// Stops the test server at once, as a pulled plug would, and starts it again.
bool pgctl(const char* what)
{
    const QByteArray command = qgetenv("KEYVORA_TEST_PGCTL") + ' ' + what + " >/dev/null 2>&1";
    return std::system(command.constData()) == 0;
}

}   // namespace

class TestClassServer : public QObject {
    Q_OBJECT
private slots:
    void keptSessionsArriveExactlyOnce()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        TestContext t;
        t.openPracticeDatabase();
        const Database app = server.student(QStringLiteral("会计一班"), QStringLiteral("王小明"));
        QList<OutboxSession> sessions;
        for (int n = 0; n < 5; ++n) {
            sessions << session(n);
            KeepInOutbox(t.store.gConn, sessions.last());
        }
        // A crash after the server kept a session but before this PC forgot it: sent again.
        QVERIFY(SendSession(app, sessions[0]));
        QCOMPARE(SendOutbox(t.store.gConn, app), 5);
        QCOMPARE(OutboxSize(t.store.gConn), 0);
        QCOMPARE(count(app, QStringLiteral("历史记录")), 5);
        QCOMPARE(count(app, QStringLiteral("会话统计")), 5);
        QVERIFY(!SendSession(app, sessions[3]));
        QCOMPARE(count(app, QStringLiteral("历史记录")), 5);
    }

    // The plug pulled while sessions are being sent: each arrives once after the restart.
    void serverStoppedWhileRecording()
    {
        SKIP_WITHOUT_TEST_SERVER();
        if (qEnvironmentVariableIsEmpty("KEYVORA_TEST_PGCTL"))
            QSKIP("KEYVORA_TEST_PGCTL is not set: ./test.sh sets it.");
        TestServer server;
        TestContext t;
        t.openPracticeDatabase();
        const Database app = server.student(QStringLiteral("会计一班"), QStringLiteral("王小明"));
        for (int n = 0; n < 20; ++n) {
            KeepInOutbox(t.store.gConn, session(n));
            if (n == 9) {
                QCOMPARE(SendOutbox(t.store.gConn, app), 10);
                QVERIFY(pgctl("stop -m immediate"));
            }
        }
        try {
            SendOutbox(t.store.gConn, app);
            QFAIL("sent to a stopped server");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseFailure::Unreachable);
        }
        QVERIFY(pgctl("start"));
        // The same connection: it is made anew by itself.
        QCOMPARE(SendOutbox(t.store.gConn, app), 10);
        QCOMPARE(count(app, QStringLiteral("历史记录")), 20);
        QCOMPARE(app.query(QStringLiteral("SELECT count(DISTINCT 会话号) FROM 历史记录")).rows[0][0].toInt(), 20);
    }

    // Each fault names what to fix; the trainer goes on from the outbox.
    void faultsAreToldWithWhatToFix_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("named");
        QTest::newRow("wrong password") << "password" << int(DatabaseFailure::LoginRefused) << "password";
        QTest::newRow("unknown host") << "host" << int(DatabaseFailure::UnknownHost) << "host";
        QTest::newRow("refused certificate") << "certificate" << int(DatabaseFailure::CertificateRefused)
                                             << "sslrootcert";
        QTest::newRow("server without tables") << "tables" << int(DatabaseFailure::MissingTables)
                                               << "keyvora-make-db --server";
    }
    void faultsAreToldWithWhatToFix()
    {
        QFETCH(QString, fault);
        QFETCH(int, failure);
        QFETCH(QString, named);
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        QString conninfo = server.appConninfo;
        if (fault == QLatin1String("password")) {
            conninfo += QStringLiteral(" password=wrong");
        } else if (fault == QLatin1String("host")) {
            conninfo += QStringLiteral(" host=no-such-host.invalid");
        } else if (fault == QLatin1String("certificate")) {
            const QString otherCa = qEnvironmentVariable("KEYVORA_TEST_OTHER_CA");
            if (otherCa.isEmpty())
                QSKIP("KEYVORA_TEST_OTHER_CA is not set: ./test.sh makes one.");
            conninfo += QStringLiteral(" sslmode=verify-full sslrootcert=") + otherCa;
        } else {
            Database admin;
            admin.connect(TestServer::adminConninfo(), 10);
            admin.execute(QStringLiteral("CREATE DATABASE %1_empty").arg(server.name));
            conninfo += QStringLiteral(" dbname=%1_empty").arg(server.name);
        }

        TestContext t;
        t.openPracticeDatabase();
        t.state.gModuleName = QStringLiteral("台帐录入");
        t.state.gUserName = QStringLiteral("王小明");
        ClassServer link(t.ctx, conninfo);
        t.ctx.server = &link;
        QSignalSpy reached(&link, &ClassServer::reachableChanged);
        QSignalSpy tried(&link, &ClassServer::attempted);
        QVERIFY(tried.wait(15000));
        QCOMPARE(t.dialogs.messages.size(), 1);
        const QString told = t.dialogs.messages[0].text;
        QVERIFY2(told.contains(named) && told.contains(QStringLiteral("keyvora.conf")), qPrintable(told));
        QVERIFY2(told.contains(FailureReason(DatabaseFailure(failure))), qPrintable(told));
        QVERIFY2(!told.contains(server.appPassword), "the password was shown");
        // Two sessions recorded meanwhile: kept, and nothing more told.
        QVERIFY(RecordTestSession(t.ctx));
        QVERIFY(tried.wait(15000));
        QVERIFY(RecordTestSession(t.ctx));
        QVERIFY(tried.wait(15000));
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(OutboxSize(t.store.gConn), 2);
        QVERIFY(reached.isEmpty());
    }

    // A session recorded while the server is down: told once, sent when it is back.
    void awaySessionIsToldOnceAndSentLater()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        TestContext t;
        t.openPracticeDatabase();
        t.state.gModuleName = QStringLiteral("台帐录入");
        t.state.gUserClass = QStringLiteral("会计一班");
        t.state.gUserName = QStringLiteral("王小明");
        // Nothing listens on port 1 of this machine: the server is away.
        ClassServer away(t.ctx, server.appConninfo + QStringLiteral(" port=1"));
        t.ctx.server = &away;
        QSignalSpy tried(&away, &ClassServer::attempted);
        QVERIFY(tried.wait(15000));
        QVERIFY(t.dialogs.messages.isEmpty());   // nothing waited: nothing to tell
        QVERIFY(RecordTestSession(t.ctx));
        QVERIFY(tried.wait(15000));
        QVERIFY(RecordTestSession(t.ctx));
        QVERIFY(tried.wait(15000));
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.dialogs.messages[0].text, ClassServer::awayMessage());
        QCOMPARE(OutboxSize(t.store.gConn), 2);
        t.ctx.server = nullptr;

        // The server back and the student logged in: the outbox goes, the trainer moves onto
        // the server, and a listener of the class hears of the next session.
        ClassServer back(t.ctx, server.appConninfo, server.studentLogin(QStringLiteral("会计一班"), QStringLiteral("王小明")));
        t.ctx.server = &back;
        QSignalSpy reached(&back, &ClassServer::reachableChanged);
        QVERIFY(reached.wait(15000));
        QVERIFY(t.store.gConn.isServer());
        QCOMPARE(OutboxSize(t.store.gLocal), 0);
        QCOMPARE(count(server.teacher(), QStringLiteral("历史记录")), 2);
        SessionListener listener(server.teacherConninfo, QStringLiteral("会计一班"));
        QSignalSpy heard(&listener, &SessionListener::sessionRecorded);
        QSignalSpy sent(&back, &ClassServer::sent);
        QVERIFY(RecordTestSession(t.ctx));
        QVERIFY(sent.wait(15000));
        QVERIFY(!heard.isEmpty() || heard.wait(15000));   // it may have come while the sending was awaited
        QCOMPARE(heard.first().first().toString(), QStringLiteral("会计一班"));
        QCOMPARE(count(server.teacher(), QStringLiteral("历史记录")), 3);
        QCOMPARE(t.dialogs.messages.size(), 1);
    }

    // An exam attempt finished while the server is away: its history row and its hand-in
    // wait in the outbox together and arrive once when the server is back.
    void examHandInWaitsForTheServer()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        TestContext t;
        t.openPracticeDatabase();
        const Database app = server.teacher();
        const QString teacher;   // not looked at: the connection is the teacher's
        const Database student = server.student(QStringLiteral("会计一班"), QStringLiteral("王小明"));
        Exam exam;
        exam.name = QStringLiteral("期中测验");
        exam.userClass = QStringLiteral("会计一班");
        exam.drillName = QStringLiteral("台帐录入");
        const QDateTime now(QDate(2026, 3, 7), QTime(9, 0));
        exam.id = SaveExam(app, teacher, exam, now);
        OpenExam(app, teacher, exam.id, now);
        const int attempt = BeginExamAttempt(student, exam.id, exam.userClass, QStringLiteral("王小明"), now);
        // The four minutes typed pass on the server's clock too (it takes the attempt's time from it).
        server.admin().execute(QStringLiteral("UPDATE 考试成绩 SET 开始时间 = 开始时间 - interval '5 minutes'"));

        t.state.gModuleName = exam.drillName;
        t.state.gUserClass = exam.userClass;
        t.state.gUserName = QStringLiteral("王小明");
        ClassServer away(t.ctx, server.appConninfo + QStringLiteral(" port=1"));
        t.ctx.server = &away;
        QSignalSpy tried(&away, &ClassServer::attempted);
        QVERIFY(tried.wait(15000));
        SessionStatistics figures;
        figures.keystrokes = 100;
        figures.wrongKeystrokes = 10;
        figures.workSeconds = 240;
        QVERIFY(RecordTestSession(t.ctx, {.right = 90}, figures,
                                  ExamHandIn{exam.id, QStringLiteral("王小明"), attempt, QString(), 100, 10, 240, 90}));
        QVERIFY(tried.wait(15000));
        QCOMPARE(OutboxSize(t.store.gConn), 1);
        QVERIFY(ReadExamEntries(app, exam.id).isEmpty());
        t.ctx.server = nullptr;

        ClassServer back(t.ctx, server.appConninfo, server.studentLogin(QStringLiteral("会计一班"), QStringLiteral("王小明")));
        t.ctx.server = &back;
        QSignalSpy reached(&back, &ClassServer::reachableChanged);
        QVERIFY(reached.wait(15000));
        QCOMPARE(OutboxSize(t.store.gLocal), 0);
        const QVector<ExamEntry> entries = ReadExamEntries(app, exam.id);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].keystrokes, int64_t(100));
        QCOMPARE(app.query(QStringLiteral("SELECT 模块 FROM 历史记录")).rows.value(0).value(0).toString(),
                 QStringLiteral("考试"));
        // Sent again (a crash before this PC forgot it): still one entry, one row.
        QSignalSpy again(&back, &ClassServer::attempted);
        back.sendNow();
        QVERIFY(again.wait(15000));
        QCOMPARE(ReadExamEntries(app, exam.id).size(), 1);
        QCOMPARE(count(app, QStringLiteral("历史记录")), 1);
    }

    // An exam attempt is begun on the worker, the GUI thread not waiting: the answer comes as a
    // signal with the attempt's number, or the refusal's kind and reason.
    void anExamAttemptIsBegunOnTheWorker()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        TestContext t;
        t.openPracticeDatabase();
        const Database app = server.teacher();
        const QString teacher;   // not looked at: the connection is the teacher's
        const QString login = server.studentLogin(QStringLiteral("会计一班"), QStringLiteral("王小明"));
        Exam exam;
        exam.name = QStringLiteral("期中测验");
        exam.userClass = QStringLiteral("会计一班");
        exam.drillName = QStringLiteral("台帐录入");
        exam.id = SaveExam(app, teacher, exam, QDateTime());
        OpenExam(app, teacher, exam.id, QDateTime());

        ClassServer link(t.ctx, server.appConninfo, login);
        QSignalSpy begun(&link, &ClassServer::examBegun);
        link.beginExam(exam.id, exam.userClass, QStringLiteral("王小明"));
        QVERIFY(begun.wait(15000));
        QCOMPARE(begun.last().at(1).toInt(), 1);
        QCOMPARE(AttemptsTaken(app, exam.id, QStringLiteral("王小明")), 1);
        link.beginExam(exam.id, exam.userClass, QStringLiteral("王小明"));
        QVERIFY(begun.wait(15000));
        QCOMPARE(begun.last().at(1).toInt(), 0);
        QCOMPARE(DatabaseFailure(begun.last().at(2).toInt()), DatabaseFailure::ExamRefused);
        QCOMPARE(begun.last().at(3).toString(), QStringLiteral("这场考试的次数已经用完。"));
    }

    // A school's server has room for few connections: the worker holds one only while an exam
    // attempt runs, and the trainer's own is let go after a round unused and made anew when a
    // window reads.
    void idleConnectionsAreLetGo()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        TestContext t;
        t.openPracticeDatabase();
        const QString login = server.studentLogin(QStringLiteral("会计一班"), QStringLiteral("王小明"));
        const QString role = TestServer::connect(login).query(QStringLiteral("SELECT current_user")).rows[0][0].toString();
        const Database teacher = server.teacher();
        const auto held = [&] {
            return teacher.query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = ?"), {role})
                .rows[0][0].toInt();
        };
        Exam exam;
        exam.name = QStringLiteral("期中测验");
        exam.userClass = QStringLiteral("会计一班");
        exam.drillName = QStringLiteral("台帐录入");
        exam.id = SaveExam(teacher, QString(), exam, QDateTime());
        OpenExam(teacher, QString(), exam.id, QDateTime());

        ClassServer link(t.ctx, server.appConninfo, login);
        QTRY_VERIFY_WITH_TIMEOUT(t.store.gConn.isServer(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(held(), 1, 5000);   // the trainer's own; the worker's is gone
        QCOMPARE(ReadRoster(t.store.gConn).size(), 1);
        link.releaseIdleConnection();                 // used since the last look: kept
        QCOMPARE(held(), 1);
        link.releaseIdleConnection();
        QTRY_COMPARE_WITH_TIMEOUT(held(), 0, 5000);
        QCOMPARE(ReadRoster(t.store.gConn).size(), 1);   // made anew for the read
        QCOMPARE(held(), 1);

        QSignalSpy begun(&link, &ClassServer::examBegun);
        link.beginExam(exam.id, exam.userClass, QStringLiteral("王小明"));
        QVERIFY(begun.wait(15000));
        QCOMPARE(begun.last().at(1).toInt(), 1);
        QCOMPARE(held(), 2);   // the attempt's reports keep the worker's
        QSignalSpy attempted(&link, &ClassServer::attempted);
        link.sendAfterSession();
        QVERIFY(attempted.wait(15000));
        QTRY_COMPARE_WITH_TIMEOUT(held(), 1, 5000);
    }

    // A student with the setting file and psql, as the PC's role or as themselves, can add
    // their own sessions but change nothing recorded.
    void applicationRoleMayOnlyReadAndAdd_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("delete") << "DELETE FROM 历史记录";
        QTest::newRow("update") << "UPDATE 历史记录 SET 成绩 = 100";
        QTest::newRow("drop") << "DROP TABLE 历史记录";
        QTest::newRow("truncate") << "TRUNCATE 历史记录";
        QTest::newRow("update roster") << "UPDATE 用户 SET 班级 = 'x'";
        QTest::newRow("delete figures") << "DELETE FROM 按键统计";
        QTest::newRow("new table") << "CREATE TABLE 作弊 (x integer)";
        QTest::newRow("teacher hash") << "SELECT * FROM keyvora_teacher";
    }
    void applicationRoleMayOnlyReadAndAdd()
    {
        QFETCH(QString, statement);
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        const Database student = server.student(QStringLiteral("会计一班"), QStringLiteral("王小明"));
        QVERIFY(SendSession(student, session(1)));
        const Database logins[] = {server.app(), server.student(QStringLiteral("会计一班"), QStringLiteral("王小明"))};
        for (const Database& db : logins) {
            try {
                db.execute(statement);
                QFAIL("the role was allowed it");
            } catch (const DatabaseError& e) {
                QCOMPARE(e.kind(), DatabaseFailure::PermissionDenied);
            }
        }
        QCOMPARE(count(server.admin(), QStringLiteral("历史记录")), 1);
    }
};

QTEST_GUILESS_MAIN(TestClassServer)
#include "test_class_server.moc"
