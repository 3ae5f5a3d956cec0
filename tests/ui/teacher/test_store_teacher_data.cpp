// The teacher's console on the real stores, file and server alike: a class's students and
// sessions with their figures, the class's keys, a roster import all or nothing, and an exam
// from draft to its ranked entries; a refusal reads in the teacher's words.
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "store/account_store.h"
#include "store/exam_store.h"
#include "store/history_store.h"
#include "store/roster_store.h"
#include "store/session_stats_store.h"
#include "support/fakes.h"
#include "support/teacher_engines.h"
#include "support/test_server.h"
#include "ui/teacher/class_overview_page.h"
#include "ui/teacher/exam_feed.h"
#include "ui/teacher/store_teacher_data.h"

namespace {

// The file engines open with the teacher password; the server tests below pass an empty QString
// instead.
const QString kTeacher = kTeacherPassword;

// Relies on db and e being in scope after OPEN_TEACHER_ENGINE(), and builds the console's data
// object on them.
#define OPEN_ENGINE()      \
    OPEN_TEACHER_ENGINE(); \
    StoreTeacherData data(db, kTeacher, e.t.clock)

}   // namespace

class TestStoreTeacherData : public QObject {
    Q_OBJECT
private slots:
    // The rows come from TeacherEngines, so the test body runs once per row it adds.
    void aClassAndItsPractice_data() { TeacherEngines(); }
    void aClassAndItsPractice()
    {
        OPEN_ENGINE();
        // 会计二班 is added first, yet classes() is expected to list 会计一班 before it, so the list does
        // not follow insertion order.
        for (const auto& [cls, name] : {std::pair{"会计二班", "李四"}, {"会计一班", "王小明"}, {"会计一班", "赵六"}}) {
            NewUser u{QString::fromUtf8(cls), QString::fromUtf8(name), QStringLiteral("7")};
            AddTestStudent(db, u);
        }
        HistoryRecord r;
        r.userClass = QStringLiteral("会计一班");
        r.userName = QStringLiteral("王小明");
        r.drillName = QStringLiteral("台帐录入");
        r.recordedOn = QStringLiteral("03月07日");
        r.duration = QStringLiteral("4:58");
        SessionStatistics figures;
        figures.keystrokes = 100;
        figures.wrongKeystrokes = 4;
        figures.workSeconds = 60;
        // Stored as {96, 4}, this key reads back from classKeyCounts as 100 pressed and 4 wrong.
        figures.keys[size_t(PadKey::Seven)] = {96, 4};
        RecordSession(db, r, figures);
        // The same student's undated row, recorded without figures, must not count. That leaves
        // exactly one 会计一班 session below.
        r.recordedOn.clear();   // undated: not a session of the overview
        RecordSession(db, r);
        r.userClass = QStringLiteral("会计二班");
        r.userName = QStringLiteral("李四");
        r.recordedOn = QStringLiteral("03月08日");
        // 会计二班's only session carries no figures, so its key counts read 0.
        RecordSession(db, r);

        QCOMPARE(data.classes(), (QStringList{QStringLiteral("会计一班"), QStringLiteral("会计二班")}));
        // Only 王小明 and 赵六 are in 会计一班. 王小明 comes first and keeps the number "7" given when he was
        // added.
        const QVector<ClassStudent> students = data.classStudents(QStringLiteral("会计一班"));
        QCOMPARE(students.size(), 2);
        QCOMPARE(students[0].userName, QStringLiteral("王小明"));
        QCOMPARE(students[0].studentNumber, QStringLiteral("7"));
        QVector<OverviewSession> sessions;
        data.readClassSessions(QStringLiteral("会计一班"), [&](const OverviewSession& s) { sessions << s; });
        QCOMPARE(sessions.size(), 1);
        QVERIFY(sessions[0].hasStatistics);
        QCOMPARE(sessions[0].keystrokes, int64_t(100));
        QCOMPARE(sessions[0].workSeconds, 60.0);
        const KeypadCounts keys = data.classKeyCounts(QStringLiteral("会计一班"));
        QCOMPARE(keys[size_t(PadKey::Seven)].pressed, int64_t(100));
        QCOMPARE(keys[size_t(PadKey::Seven)].wrong, int64_t(4));
        QCOMPARE(data.classKeyCounts(QStringLiteral("会计二班"))[size_t(PadKey::Seven)].pressed, int64_t(0));

        // Rows recorded without a class (by an old program) belong to the class "", NULL or empty.
        const Database admin = e.server ? e.server->admin() : Database();
        for (const char* cls : {"NULL", "''"})
            (e.server ? admin : db)
                .execute(QStringLiteral("INSERT INTO 历史记录 (班级, 姓名, 记录时间, 持续时间) VALUES (%1, '无班', '03月09日', '1:00')")
                             .arg(QLatin1String(cls)));
        sessions.clear();
        data.readClassSessions(QString(), [&](const OverviewSession& s) { sessions << s; });
        QCOMPARE(sessions.size(), 2);
        QCOMPARE(sessions[0].userClass, QString());
        sessions.clear();
        data.readClassSessions(QStringLiteral("会计一班"), [&](const OverviewSession& s) { sessions << s; });
        QCOMPARE(sessions.size(), 1);
    }

    // On the class server the roster's students have accounts: each added one comes with a
    // slip whose password logs in once and must be changed; a reset makes the old one fail; a
    // roster row without an account gets one; a removed student can no longer log in.
    // The live feed cut on the server's side (a restarted server, a dropped link) is told to the
    // console at once, a new connection is made, and then the server's notices arrive again.
    void theLiveFeedComesBackAfterACut()
    {
        // Each cut terminates the backends whose query starts with LISTEN. Exactly one is
        // expected, the feed's own, and the data object must report the loss within 10 s.
        SKIP_WITHOUT_TEST_SERVER();
        TeacherEngine e(QStringLiteral("server"));
        StoreTeacherData data(e.db, QString(), e.t.clock);
        ExamFeed feed(data, e.server->teacherConninfo);
        QVERIFY(feed.listening() && data.reportsLive() && !data.liveFeedLost());
        const Database admin = e.server->admin();
        const auto cut = [&] {
            return admin
                .query(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                      "WHERE pid <> pg_backend_pid() AND query ILIKE 'LISTEN%'"))
                .rows.value(0).value(0).toInt();
        };
        QCOMPARE(cut(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(data.liveFeedLost(), 10000);
        QVERIFY(!feed.listening());

        // reconnect() reports its attempt through reconnectTried. Once it is listening again, a
        // notice sent by the admin must reach the data object as examsChanged.
        QSignalSpy tried(&feed, &ExamFeed::reconnectTried);
        feed.reconnect();
        QTRY_COMPARE_WITH_TIMEOUT(tried.size(), 1, 10000);
        QVERIFY(feed.listening() && !data.liveFeedLost());
        QSignalSpy changes(&data, &TeacherData::examsChanged);
        admin.execute(QStringLiteral("SELECT pg_notify('keyvora_exam', '1')"));
        QTRY_VERIFY_WITH_TIMEOUT(!changes.isEmpty(), 10000);
    }

    // An added student gets a slip with an 8-character password whose first login must be changed.
    // A reset invalidates the old password.
    void accountsThroughTheConsole()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TeacherEngine e(QStringLiteral("server"));
        StoreTeacherData data(e.db, QString(), e.t.clock);
        QVERIFY(data.hasAccounts());
        const Student wang{QStringLiteral("会计一班"), QStringLiteral("王小明")};
        const QVector<AccountSlip> slips = data.addStudents({{wang.userClass, wang.userName, QStringLiteral("7")}});
        QCOMPARE(slips.size(), 1);
        QCOMPARE(slips[0].number, QStringLiteral("7"));
        QCOMPARE(slips[0].password.size(), 8);
        const auto login = [&](const QString& password) {
            return LogInToServer(e.server->appConninfo, wang.userClass, wang.userName, false, password);
        };
        const ServerLogin first = login(slips[0].password);
        QCOMPARE(first.outcome, ServerLogin::Outcome::LoggedIn);
        QVERIFY(first.mustChangePassword);
        const AccountSlip reset = data.resetPassword(wang);
        QVERIFY(reset.password != slips[0].password);
        QCOMPARE(login(slips[0].password).outcome, ServerLogin::Outcome::WrongPassword);
        QCOMPARE(login(reset.password).outcome, ServerLogin::Outcome::LoggedIn);

        // A roster row inserted without an account is picked up by makeMissingAccounts. A second
        // call finds nothing left to make.
        e.server->admin().execute(QStringLiteral("INSERT INTO 用户 (姓名, 班级) VALUES ('赵六', '会计一班')"));
        const QVector<AccountSlip> made = data.makeMissingAccounts();
        QCOMPARE(made.size(), 1);
        QCOMPARE(made[0].name, QStringLiteral("赵六"));
        QVERIFY(data.makeMissingAccounts().isEmpty());

        // Removing the student deletes the account, so login reports NoAccount. Only 赵六 remains on
        // the roster, and resetting the removed student throws.
        data.removeStudent(wang);
        QCOMPARE(login(reset.password).outcome, ServerLogin::Outcome::NoAccount);
        QCOMPARE(data.roster().size(), 1);
        QVERIFY_THROWS_EXCEPTION(TeacherDataError, data.resetPassword(wang));
    }

    // 添加学生 on the class server: a name the roster refuses is asked again, and the student
    // then has an account (the slip's saving declined here: the teacher is told what to do).
    void oneStudentAddedByHand()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TeacherEngine e(QStringLiteral("server"));
        StoreTeacherData data(e.db, QString(), e.t.clock);
        RecordingDialogs dialogs;
        ClassOverviewPage page(data, dialogs, e.t.clock);
        // The dialogs answer in order: first 会计一班, "李" and an empty answer, which the roster
        // refuses; then 会计一班, " 李雷 " and "9", which succeed.
        dialogs.inputAnswers = {QStringLiteral("会计一班"), QStringLiteral("李"), QString(),
                                QStringLiteral("会计一班"), QStringLiteral(" 李雷 "), QStringLiteral("9")};
        page.findChild<QPushButton*>(QStringLiteral("addStudent"))->click();
        QStringList told;
        for (const RecordedMessage& m : dialogs.messages)
            told << m.text;
        QCOMPARE(told.size(), 3);
        QVERIFY2(told[0].startsWith(QStringLiteral("“李”不能加入名单")), qPrintable(told[0]));
        QCOMPARE(told[1], QStringLiteral("已把 1 名学生加入名单。"));
        QVERIFY(told[2].startsWith(QStringLiteral("没有保存初始密码条")));
        // The name is stored trimmed, without the spaces around it in the answer.
        QVERIFY(data.roster().contains(RosterEntry{QStringLiteral("会计一班"), QStringLiteral("李雷")}));
        // A guessed password fails as WrongPassword, not NoAccount, which shows the hand-added
        // student has an account.
        QCOMPARE(LogInToServer(e.server->appConninfo, QStringLiteral("会计一班"), QStringLiteral("李雷"), false,
                               QStringLiteral("猜的密码"))
                     .outcome,
                 ServerLogin::Outcome::WrongPassword);
    }

    void rosterImportIsAllOrNothing_data() { TeacherEngines(); }
    void rosterImportIsAllOrNothing()
    {
        OPEN_ENGINE();
        NewUser taken{QStringLiteral("会计一班"), QStringLiteral("王小明"), QString()};
        AddTestStudent(db, taken);
        const NewUser a{QStringLiteral("会计二班"), QStringLiteral("李四"), QStringLiteral("1")};
        try {
            // The batch's second name clashes with the existing 王小明 even though it is for 会计二班.
            // The whole batch is refused, so 李四 is not added either.
            data.addStudents({a, {QStringLiteral("会计二班"), QStringLiteral("王小明"), QString()}});
            QFAIL("a name on the roster was added again");
        } catch (const TeacherDataError& error) {
            QCOMPARE(error.message(), QStringLiteral("名单中已有“王小明”，名单没有改动。"));
        }
        QCOMPARE(data.roster().size(), 1);
        // Once the clash is gone, the same 李四 goes in with 赵六, taking the roster from 1 to 3.
        data.addStudents({a, {QStringLiteral("会计二班"), QStringLiteral("赵六"), QStringLiteral("2")}});
        QCOMPARE(data.roster().size(), 3);
    }

    void anExamThroughTheConsole_data() { TeacherEngines(); }
    void anExamThroughTheConsole()
    {
        OPEN_ENGINE();
        NewUser u{QStringLiteral("会计一班"), QStringLiteral("王小明"), QString()};
        AddTestStudent(db, u);
        QSignalSpy changed(&data, &TeacherData::examsChanged);
        Exam exam;
        exam.name = QStringLiteral("期末");
        exam.userClass = QStringLiteral("会计一班");
        exam.drillName = QStringLiteral("台帐录入");
        // Attempts are changed after creation while the exam is still a draft, before it opens.
        exam.id = data.createExam(exam);
        exam.attempts = 2;
        data.updateExam(exam);
        QCOMPARE(data.exams().value(0).attempts, 2);
        data.openExam(exam.id);
        // The begun attempt appears on the board at once, unfinished; handing it in marks it
        // finished with its 1000 keystrokes.
        BeginExamAttempt(db, exam.id, exam.userClass, u.userName, QDateTime::currentDateTime());
        QCOMPARE(data.boardSnapshot(exam.id).size(), 1);
        QVERIFY(!data.boardSnapshot(exam.id)[0].finished);
        LetExamTimePass(e, exam.id, 290);
        HandInExamAttempt(db, ExamHandIn{exam.id, u.userName, 1, QStringLiteral("s"), 1000, 10, 290, 50},
                          QDateTime::currentDateTime());
        QCOMPARE(data.examEntries(exam.id).size(), 1);
        const QVector<ProgressReport> board = data.boardSnapshot(exam.id);
        QCOMPARE(board.size(), 1);
        QVERIFY(board[0].finished);
        QCOMPARE(board[0].keystrokes, int64_t(1000));
        data.closeExam(exam.id);
        // Four changes went through the data object so far (create, update, open, close), and four
        // signals are expected.
        QCOMPARE(changed.size(), 4);
        try {
            data.deleteExam(exam.id);
            QFAIL("a closed exam was deleted");
        } catch (const TeacherDataError& error) {
            QCOMPARE(error.message(), QStringLiteral("这场考试已经开考或结束，不能再修改或删除。"));
        }

        // A closed exam's bands are corrected (its results are graded with them when read); a
        // draft's are not changed this way, and bands that cannot be used are refused.
        GradeBands corrected = exam.bands;
        // Raising the pass band on the closed exam is accepted and emits a fifth signal. Lowering
        // 优秀 to 1000, below the pass band's 1234, is refused.
        corrected.band(Grade::Pass).minKph = 1234;
        corrected.band(Grade::Pass).minAccuracy = 55.5;
        data.setExamBands(exam.id, corrected);
        QCOMPARE(data.exams().value(0).bands, corrected);
        QCOMPARE(changed.size(), 5);
        GradeBands upsideDown = corrected;
        upsideDown.band(Grade::Excellent).minKph = 1000;
        QVERIFY_THROWS_EXCEPTION(TeacherDataError, data.setExamBands(exam.id, upsideDown));
        // The copy is a draft named with （副本） and keeps the corrected bands. It now comes first in
        // exams(), with the closed original at index 1.
        Exam next = CopyOfExam(data.exams().value(0));
        next.id = data.createExam(next);
        QCOMPARE(data.exams().value(0).name, QStringLiteral("期末（副本）"));
        QCOMPARE(data.exams().value(0).bands, corrected);
        QCOMPARE(data.exams().value(0).state, ExamState::Draft);
        try {
            // setExamBands refuses a draft. The original's bands stay as corrected.
            data.setExamBands(next.id, exam.bands);
            QFAIL("a draft's bands were changed as an opened exam's");
        } catch (const TeacherDataError& error) {
            QCOMPARE(error.message(), QStringLiteral("这场考试还没有开考（草稿请直接修改），或者已被删除。"));
        }
        QCOMPARE(data.exams().value(1).bands, corrected);
    }
};

QTEST_MAIN(TestStoreTeacherData)
#include "test_store_teacher_data.moc"
