// Exams on both engines: an exam's life from draft to closed, the attempts a student has,
// another class refused, a hand-in counted once, and on the server the rules kept by the
// server itself (the teacher password, a role that cannot write the tables, the server's clock).
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "store/database.h"
#include "store/store_links.h"
#include "store/exam_listener.h"
#include "store/exam_store.h"
#include "store/outbox.h"
#include "store/roster_store.h"
#include "support/fakes.h"
#include "support/teacher_engines.h"
#include "support/test_server.h"

namespace {

const QString kTeacher = kTeacherPassword;
const QDateTime kNow{QDate(2026, 3, 20), QTime(9, 0)};

Exam ledgerExam(const QString& userClass = QStringLiteral("会计一班"))
{
    Exam x;
    x.name = QStringLiteral("期中测验");
    x.userClass = userClass;
    x.drillName = QStringLiteral("台帐录入");
    x.settings.rangeName = QStringLiteral("水平");
    x.settings.intDigits = 3;
    x.settings.decDigits = 2;
    x.settings.minutes = 5;
    x.attempts = 2;
    x.bands.band(Grade::Pass) = {5000, 97.5};
    return x;
}

ExamHandIn handIn(qint64 exam, const QString& name, int attempt, const QString& id, double seconds = 290)
{
    return ExamHandIn{exam, name, attempt, id, 900, 12, seconds, 88.5};
}

void addStudent(const Database& db, const QString& userClass, const QString& name)
{
    NewUser u{userClass, name, QString()};
    QCOMPARE(AddTestStudent(db, u), AddUserResult::Added);
}

// Runs `f` and returns the refusal's message; fails the test when nothing was refused.
template <typename F>
QString refusal(F&& f, DatabaseFailure kind = DatabaseFailure::ExamRefused)
{
    try {
        f();
    } catch (const DatabaseError& error) {
        if (error.kind() != kind)
            return QStringLiteral("wrong kind: ") + error.message();
        return error.message();
    }
    return QStringLiteral("not refused");
}

}   // namespace

class TestExamStore : public QObject {
    Q_OBJECT
private slots:
    void teacherPassword_data() { TeacherEngines(); }
    void teacherPassword()
    {
        OPEN_TEACHER_ENGINE();
        QVERIFY(TeacherPasswordIsSet(db));
        QVERIFY(TeacherPasswordMatches(db, kTeacher));
        if (db.isServer()) {
            // The teacher is the login itself: a student's login is no teacher's, whatever is typed.
            const Database student = e.server->student(QStringLiteral("会计一班"), QStringLiteral("王小明"));
            QVERIFY(!TeacherPasswordIsSet(student));
            QVERIFY(!TeacherPasswordMatches(student, kTeacher));
            return;
        }
        QVERIFY(!TeacherPasswordMatches(db, QStringLiteral("老师的密")));
        QVERIFY(!TeacherPasswordMatches(db, QString()));
        {
            // Kept as a salted hash, never as the text.
            const QString stored = db.query(QStringLiteral("SELECT hash FROM keyvora_teacher")).rows[0][0].toString();
            QVERIFY(!stored.contains(kTeacher));
            QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
        }
    }

    void noTeacherPasswordOnANewFile()
    {
        TestContext t;
        t.openPracticeDatabase();
        QVERIFY(!TeacherPasswordIsSet(t.store.gConn));
        QVERIFY(!TeacherPasswordMatches(t.store.gConn, QStringLiteral("x")));
    }

    void anExamsLife_data() { TeacherEngines(); }
    void anExamsLife()
    {
        OPEN_TEACHER_ENGINE();
        addStudent(db, QStringLiteral("会计一班"), QStringLiteral("王小明"));
        addStudent(db, QStringLiteral("会计二班"), QStringLiteral("李四"));
        Exam draft = ledgerExam();
        draft.id = SaveExam(db, kTeacher, draft, kNow);
        QVERIFY(draft.id > 0);
        QCOMPARE(ReadExams(db), QVector<Exam>{draft});
        // A draft changes; nobody may enter it yet.
        draft.attempts = 1;
        QCOMPARE(SaveExam(db, kTeacher, draft, kNow), draft.id);
        QCOMPARE(ReadExam(db, draft.id)->attempts, 1);
        QCOMPARE(refusal([&] { BeginExamAttempt(db, draft.id, draft.userClass, QStringLiteral("王小明"), kNow); }),
                 QStringLiteral("这场考试没有在进行。"));
        QVERIFY(OpenExamsOf(db, draft.userClass).isEmpty());

        OpenExam(db, kTeacher, draft.id, kNow);
        const Exam open = *ReadExam(db, draft.id);
        QCOMPARE(open.state, ExamState::Open);
        QVERIFY(open.openedAt.isValid());
        QCOMPARE(OpenExamsOf(db, draft.userClass).size(), 1);
        QVERIFY(OpenExamsOf(db, QStringLiteral("会计二班")).isEmpty());
        QCOMPARE(refusal([&] { SaveExam(db, kTeacher, draft, kNow); }), QStringLiteral("这场考试已经开考或结束，不能再修改或删除。"));
        QCOMPARE(refusal([&] { DeleteExam(db, kTeacher, draft.id); }), QStringLiteral("这场考试已经开考或结束，不能再修改或删除。"));

        // Another class, and a claim of the right class by a student of another.
        QCOMPARE(refusal([&] { BeginExamAttempt(db, draft.id, QStringLiteral("会计二班"), QStringLiteral("李四"), kNow); }),
                 QStringLiteral("这场考试不是你所在班级的考试。"));
        QCOMPARE(refusal([&] { BeginExamAttempt(db, draft.id, QStringLiteral("会计一班"), QStringLiteral("李四"), kNow); }),
                 QStringLiteral("这场考试不是你所在班级的考试。"));

        QCOMPARE(BeginExamAttempt(db, draft.id, draft.userClass, QStringLiteral("王小明"), kNow.addSecs(10)), 1);
        QCOMPARE(ReadUnfinishedAttempts(db, draft.id, kNow.addSecs(20)).size(), 1);
        QCOMPARE(ReadUnfinishedAttempts(db, draft.id, kNow.addSecs(20))[0].state, AttemptState::Typing);
        LetExamTimePass(e, draft.id, 290);
        QCOMPARE(refusal([&] { BeginExamAttempt(db, draft.id, draft.userClass, QStringLiteral("王小明"), kNow); }),
                 QStringLiteral("这场考试的次数已经用完。"));
        QVERIFY(HandInExamAttempt(db, handIn(draft.id, QStringLiteral("王小明"), 1, QStringLiteral("s-1")), kNow.addSecs(300)));
        // The same hand-in again (the outbox sent it twice): counted once.
        QVERIFY(!HandInExamAttempt(db, handIn(draft.id, QStringLiteral("王小明"), 1, QStringLiteral("s-1")), kNow.addSecs(301)));
        QCOMPARE(refusal([&] { HandInExamAttempt(db, handIn(draft.id, QStringLiteral("王小明"), 1, QStringLiteral("s-2")), kNow); }),
                 QStringLiteral("这次考试已经交卷。"));
        QCOMPARE(refusal([&] { HandInExamAttempt(db, handIn(draft.id, QStringLiteral("王小明"), 2, QStringLiteral("s-3")), kNow); }),
                 QStringLiteral("没有这次考试的记录。"));
        const QVector<ExamEntry> entries = ReadExamEntries(db, draft.id);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].userClass, QStringLiteral("会计一班"));
        QCOMPARE(entries[0].keystrokes, int64_t(900));
        QCOMPARE(entries[0].wrongKeystrokes, int64_t(12));
        // The server keeps its own time worked (290 s by its clock, give or take the test's run).
        QCOMPARE(qRound(entries[0].workSeconds), 290);
        QCOMPARE(entries[0].score, 88.5);
        QVERIFY(entries[0].startedAt.isValid() && entries[0].finishedAt >= entries[0].startedAt);
        QVERIFY(ReadUnfinishedAttempts(db, draft.id, kNow.addSecs(300)).isEmpty());

        CloseExam(db, kTeacher, draft.id, kNow.addSecs(600));
        QCOMPARE(ReadExam(db, draft.id)->state, ExamState::Closed);
        QCOMPARE(refusal([&] { CloseExam(db, kTeacher, draft.id, kNow); }), QStringLiteral("这场考试没有在进行。"));
        addStudent(db, QStringLiteral("会计一班"), QStringLiteral("赵六"));
        QCOMPARE(refusal([&] { BeginExamAttempt(db, draft.id, draft.userClass, QStringLiteral("赵六"), kNow); }),
                 QStringLiteral("这场考试没有在进行。"));
    }

    // Figures that no attempt of this exam can have are refused: longer than its time, more
    // errors than keystrokes.
    void impossibleFiguresAreRefused_data() { TeacherEngines(); }
    void impossibleFiguresAreRefused()
    {
        OPEN_TEACHER_ENGINE();
        addStudent(db, QStringLiteral("会计一班"), QStringLiteral("王小明"));
        const qint64 id = SaveExam(db, kTeacher, ledgerExam(), kNow);
        OpenExam(db, kTeacher, id, kNow);
        BeginExamAttempt(db, id, QStringLiteral("会计一班"), QStringLiteral("王小明"), kNow);
        LetExamTimePass(e, id, 600);
        ExamHandIn tooLong = handIn(id, QStringLiteral("王小明"), 1, QStringLiteral("a"), 5 * 60 + 30);
        ExamHandIn tooWrong = handIn(id, QStringLiteral("王小明"), 1, QStringLiteral("b"));
        tooWrong.wrongKeystrokes = tooWrong.keystrokes + 1;
        // Longer than the exam: on the server, longer than it saw the attempt run.
        QCOMPARE(refusal([&] { HandInExamAttempt(db, tooLong, kNow); }),
                 e.server ? QStringLiteral("交上的考试用时比服务器记下的长，没有记录。")
                          : QStringLiteral("考试成绩不合理，没有记录。"));
        QCOMPARE(refusal([&] { HandInExamAttempt(db, tooWrong, kNow); }), QStringLiteral("考试成绩不合理，没有记录。"));
        QVERIFY(ReadExamEntries(db, id).isEmpty());
    }

    // The server keeps an attempt's time by its own clock, from the begin to the hand-in and at
    // most the exam's minutes: a trainer that claims more time than that, or more keys than
    // anyone types in it, is refused; an honest hand-in is taken with the server's time.
    void aHandInClaimingMoreTimeThanTheServerSawIsRefused()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TeacherEngine e(QStringLiteral("server"));
        const Database& db = e.db;
        addStudent(db, QStringLiteral("会计一班"), QStringLiteral("王小明"));
        addStudent(db, QStringLiteral("会计一班"), QStringLiteral("赵六"));
        const qint64 id = SaveExam(db, kTeacher, ledgerExam(), kNow);
        OpenExam(db, kTeacher, id, kNow);
        BeginExamAttempt(db, id, QStringLiteral("会计一班"), QStringLiteral("王小明"), kNow);
        LetExamTimePass(e, id, 60);
        const QString tooLong = QStringLiteral("交上的考试用时比服务器记下的长，没有记录。");
        struct Claim {
            const char* what;
            double seconds;
            int64_t keys;
            QString refusal;
        };
        const QVector<Claim> claims{
            {"twice the time seen", 120, 300, tooLong},
            {"the exam's whole time after one minute", 300, 300, tooLong},
            {"more keys than a minute holds", 60, 2000, QStringLiteral("考试成绩不合理，没有记录。")},
        };
        for (const Claim& c : claims) {
            ExamHandIn h = handIn(id, QStringLiteral("王小明"), 1, QString::fromUtf8(c.what), c.seconds);
            h.keystrokes = c.keys;
            QVERIFY2(refusal([&] { HandInExamAttempt(db, h, kNow); }) == c.refusal, c.what);
        }
        QVERIFY(ReadExamEntries(db, id).isEmpty());

        QVERIFY(HandInExamAttempt(db, handIn(id, QStringLiteral("王小明"), 1, QStringLiteral("honest"), 59), kNow));
        const double seen = ReadExamEntries(db, id).value(0).workSeconds;
        QVERIFY2(seen >= 60 && seen < 90, qPrintable(QString::number(seen)));

        // Handed in long after (kept in the outbox): the time is the exam's, no more.
        BeginExamAttempt(db, id, QStringLiteral("会计一班"), QStringLiteral("赵六"), kNow);
        LetExamTimePass(e, id, 3600);
        QVERIFY(HandInExamAttempt(db, handIn(id, QStringLiteral("赵六"), 1, QStringLiteral("late"), 300), kNow));
        for (const ExamEntry& entry : ReadExamEntries(db, id))
            if (entry.userName == QStringLiteral("赵六"))
                QCOMPARE(entry.workSeconds, 300.0);
    }

    // An attempt begun and never handed in (the trainer was cut off) is typing while its time
    // may run and interrupted after it, or once the exam is closed: never 缺考.
    void anAttemptNeverHandedInIsInterrupted_data() { TeacherEngines(); }
    void anAttemptNeverHandedInIsInterrupted()
    {
        OPEN_TEACHER_ENGINE();
        addStudent(db, QStringLiteral("会计一班"), QStringLiteral("王小明"));
        const qint64 id = SaveExam(db, kTeacher, ledgerExam(), kNow);
        OpenExam(db, kTeacher, id, kNow);
        BeginExamAttempt(db, id, QStringLiteral("会计一班"), QStringLiteral("王小明"), kNow);
        const auto state = [&](const QDateTime& at) { return ReadExamAttempts(db, id, at).value(0).state; };
        QCOMPARE(state(kNow.addSecs(5 * 60 + 50)), AttemptState::Typing);
        LetExamTimePass(e, id, 7 * 60);
        QCOMPARE(state(kNow.addSecs(7 * 60)), AttemptState::Interrupted);
        QVERIFY(ReadExamEntries(db, id).isEmpty());

        BeginExamAttempt(db, id, QStringLiteral("会计一班"), QStringLiteral("王小明"), kNow.addSecs(7 * 60));
        CloseExam(db, kTeacher, id, kNow.addSecs(8 * 60));
        const QVector<ExamEntry> attempts = ReadExamAttempts(db, id, kNow.addSecs(8 * 60));
        QCOMPARE(attempts.size(), 2);
        for (const ExamEntry& a : attempts)
            QCOMPARE(a.state, AttemptState::Interrupted);
    }

    // The teacher gives an attempt back: an interrupted attempt voided no longer counts (its
    // number is not given again, a late hand-in of it is refused), a retake allows one more;
    // each act is kept for the results. A typing attempt cannot be voided.
    void aRetakeAndAVoidedAttemptAreKept_data() { TeacherEngines(); }
    void aRetakeAndAVoidedAttemptAreKept()
    {
        OPEN_TEACHER_ENGINE();
        addStudent(db, QStringLiteral("会计一班"), QStringLiteral("王小明"));
        Exam exam = ledgerExam();
        exam.attempts = 1;
        const qint64 id = SaveExam(db, kTeacher, exam, kNow);
        OpenExam(db, kTeacher, id, kNow);
        const QString wang = QStringLiteral("王小明");
        QCOMPARE(BeginExamAttempt(db, id, exam.userClass, wang, kNow), 1);
        QCOMPARE(refusal([&] { VoidAttempt(db, kTeacher, id, wang, 1, kNow.addSecs(60)); }),
                 QStringLiteral("只能作废中断了的考试（开始后没有交卷，而考试时间已过或考试已结束）。"));
        LetExamTimePass(e, id, 7 * 60);
        VoidAttempt(db, kTeacher, id, wang, 1, kNow.addSecs(7 * 60));
        QCOMPARE(AttemptsTaken(db, id, wang), 0);
        QVERIFY(ReadExamAttempts(db, id, kNow.addSecs(7 * 60)).isEmpty());
        QCOMPARE(refusal([&] { HandInExamAttempt(db, handIn(id, wang, 1, QStringLiteral("late"), 100), kNow); }),
                 QStringLiteral("这次考试已被老师作废，成绩没有记录。"));

        QCOMPARE(BeginExamAttempt(db, id, exam.userClass, wang, kNow.addSecs(8 * 60)), 2);
        QCOMPARE(refusal([&] { BeginExamAttempt(db, id, exam.userClass, wang, kNow); }),
                 QStringLiteral("这场考试的次数已经用完。"));
        QCOMPARE(AttemptsAllowed(db, id, wang), 1);
        AllowRetake(db, kTeacher, id, wang, kNow.addSecs(9 * 60));
        QCOMPARE(AttemptsAllowed(db, id, wang), 2);
        QCOMPARE(BeginExamAttempt(db, id, exam.userClass, wang, kNow.addSecs(9 * 60)), 3);

        const QVector<ExamAct> acts = ReadExamActs(db, id);
        QCOMPARE(acts.size(), 2);
        QCOMPARE(acts[0].kind, ExamAct::Kind::Void);
        QCOMPARE(acts[0].attempt, 1);
        QCOMPARE(acts[1].kind, ExamAct::Kind::Retake);
        QCOMPARE(acts[1].userName, wang);
        QVERIFY(acts[1].at.isValid());
        // On the practice file the teacher password guards it; on the class server the teacher's
        // own login does (a student's is refused by the server's attack tests).
        if (!db.isServer()) {
            try {
                AllowRetake(db, QStringLiteral("猜的"), id, wang, kNow);
                QFAIL("a retake was allowed with a wrong teacher password");
            } catch (const DatabaseError& error) {
                QCOMPARE(error.kind(), DatabaseFailure::WrongTeacherPassword);
            }
        }
        CloseExam(db, kTeacher, id, kNow.addSecs(10 * 60));
        QCOMPARE(refusal([&] { AllowRetake(db, kTeacher, id, wang, kNow.addSecs(10 * 60)); }),
                 QStringLiteral("这场考试没有在进行。"));
    }

    // Hand-ins kept offline: taken within 30 minutes of the close and marked 迟交; later, or
    // refused for any reason, kept by the server with the reason and shown as 未收, not lost.
    void lateAndRefusedHandInsAreSeen()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TeacherEngine e(QStringLiteral("server"));
        const Database& db = e.db;
        const QStringList names{QStringLiteral("王小明"), QStringLiteral("赵六"), QStringLiteral("钱七")};
        for (const QString& name : names)
            addStudent(db, QStringLiteral("会计一班"), name);
        const qint64 id = SaveExam(db, kTeacher, ledgerExam(), kNow);
        OpenExam(db, kTeacher, id, kNow);
        for (const QString& name : names)
            BeginExamAttempt(db, id, QStringLiteral("会计一班"), name, kNow);
        LetExamTimePass(e, id, 300);
        CloseExam(db, kTeacher, id, kNow);

        QVERIFY(HandInExamAttempt(db, handIn(id, names[0], 1, QStringLiteral("in-grace")), kNow));
        ExamHandIn tooLong = handIn(id, names[1], 1, QStringLiteral("too-long"), 400);
        QCOMPARE(refusal([&] { HandInExamAttempt(db, tooLong, kNow); }),
                 QStringLiteral("交上的考试用时比服务器记下的长，没有记录。"));
        e.server->admin().execute(QStringLiteral("UPDATE 考试 SET 结束时间 = 结束时间 - interval '31 minutes'"));
        QCOMPARE(refusal([&] { HandInExamAttempt(db, handIn(id, names[2], 1, QStringLiteral("after")), kNow); }),
                 QStringLiteral("考试结束已超过 30 分钟，成绩没有收下。"));

        QHash<QString, ExamEntry> shown;
        for (const ExamEntry& a : ReadExamAttempts(db, id, kNow))
            shown.insert(a.userName, a);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[names[0]].state, AttemptState::HandedIn);
        QVERIFY(shown[names[0]].late);
        QCOMPARE(shown[names[1]].state, AttemptState::Refused);
        QCOMPARE(shown[names[1]].refusal, QStringLiteral("交上的考试用时比服务器记下的长，没有记录。"));
        QCOMPARE(shown[names[1]].keystrokes, int64_t(900));   // what was sent
        QCOMPARE(shown[names[2]].state, AttemptState::Refused);
        const QVector<RankedResult> results = RankResults(ReadExamAttempts(db, id, kNow), ledgerExam().bands, 5);
        QCOMPARE(UnrankedText(results.value(2)).left(3), QStringLiteral("未收："));
    }

    void deletingADraft_data() { TeacherEngines(); }
    void deletingADraft()
    {
        OPEN_TEACHER_ENGINE();
        const qint64 id = SaveExam(db, kTeacher, ledgerExam(), kNow);
        DeleteExam(db, kTeacher, id);
        QVERIFY(ReadExams(db).isEmpty());
    }

    // The server keeps its own rules: a login reads the tables but writes them only through
    // the functions, and a teacher's change wants a teacher's login.
    void theServerGuardsTheExams()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TeacherEngine e(QStringLiteral("server"));
        const Database& db = e.db;
        addStudent(db, QStringLiteral("会计一班"), QStringLiteral("王小明"));
        const Database student = e.server->student(QStringLiteral("会计一班"), QStringLiteral("王小明"));
        try {
            SaveExam(student, QStringLiteral("猜的"), ledgerExam(), kNow);
            QFAIL("an exam was stored on a student's login");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.kind(), DatabaseFailure::PermissionDenied);
        }
        QVERIFY(ReadExams(db).isEmpty());
        const qint64 id = SaveExam(db, kTeacher, ledgerExam(), kNow);
        try {
            OpenExam(student, QStringLiteral("猜的"), id, kNow);
            QFAIL("opened on a student's login");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.kind(), DatabaseFailure::PermissionDenied);
        }
        OpenExam(db, kTeacher, id, kNow);
        BeginExamAttempt(db, id, QStringLiteral("会计一班"), QStringLiteral("王小明"), kNow);
        LetExamTimePass(e, id, 300);
        HandInExamAttempt(db, handIn(id, QStringLiteral("王小明"), 1, QStringLiteral("s")), kNow);
        const QStringList writes{
            QStringLiteral("UPDATE 考试 SET 状态 = 0"),
            QStringLiteral("UPDATE 考试成绩 SET 击键数 = 100000"),
            QStringLiteral("DELETE FROM 考试成绩"),
            QStringLiteral("INSERT INTO 考试成绩 (考试序号, 班级, 姓名, 次数, 开始时间) VALUES (1, '会计一班', '王小明', 9, now())"),
            QStringLiteral("INSERT INTO 考试 (名称, 班级, 练习, 分钟, 次数) VALUES ('x', 'y', 'z', 1, 1)"),
            QStringLiteral("SELECT * FROM keyvora_teacher"),
        };
        for (const QString& sql : writes) {
            try {
                db.execute(sql);
                QFAIL(qPrintable(QStringLiteral("the trainers' role could: ") + sql));
            } catch (const DatabaseError& error) {
                QCOMPARE(error.kind(), DatabaseFailure::PermissionDenied);
            }
        }
        // The server's clock stamps the times, whatever the trainer's says.
        const QDateTime farAway(QDate(1999, 1, 1), QTime(0, 0));
        addStudent(db, QStringLiteral("会计一班"), QStringLiteral("赵六"));
        BeginExamAttempt(db, id, QStringLiteral("会计一班"), QStringLiteral("赵六"), farAway);
        const QVector<ExamEntry> open = ReadUnfinishedAttempts(db, id, farAway);
        QCOMPARE(open.size(), 1);
        QVERIFY(qAbs(open[0].startedAt.secsTo(QDateTime::currentDateTime())) < 120);
    }

    // An attempt finished while the server was away is kept in the outbox with its session
    // and handed in once when the server answers, however often the outbox is sent.
    void theOutboxHandsAnAttemptInOnce()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TeacherEngine e(QStringLiteral("server"));
        const Database& db = e.db;
        addStudent(db, QStringLiteral("会计一班"), QStringLiteral("王小明"));
        const qint64 id = SaveExam(db, kTeacher, ledgerExam(), kNow);
        OpenExam(db, kTeacher, id, kNow);
        QCOMPARE(BeginExamAttempt(db, id, QStringLiteral("会计一班"), QStringLiteral("王小明"), kNow), 1);
        LetExamTimePass(e, id, 300);

        TestContext local;
        local.openPracticeDatabase();
        OutboxSession session;
        session.id = NewSessionId();
        session.record.userClass = QStringLiteral("会计一班");
        session.record.userName = QStringLiteral("王小明");
        session.record.drillName = QStringLiteral("台帐录入");
        session.record.module = QStringLiteral("考试");
        session.exam = handIn(id, QStringLiteral("王小明"), 1, QString());
        // Sent on the student's own login, as the trainer sends it.
        const Database student = e.server->student(QStringLiteral("会计一班"), QStringLiteral("王小明"));
        KeepInOutbox(local.store.gConn, session);
        QCOMPARE(SendOutbox(local.store.gConn, student), 1);
        // Sent again (a crash before the PC forgot it): nothing twice.
        KeepInOutbox(local.store.gConn, session);
        QCOMPARE(SendOutbox(local.store.gConn, student), 1);
        const QVector<ExamEntry> entries = ReadExamEntries(db, id);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].keystrokes, int64_t(900));
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM 历史记录 WHERE 模块 = '考试'")).rows[0][0].toInt(), 1);
    }

    // The live board's feed: a report of a begun attempt reaches a listening board through
    // the server's notification, with the class the roster gives; one of no attempt does not.
    void progressReachesTheBoard()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TeacherEngine e(QStringLiteral("server"));
        const Database& db = e.db;
        addStudent(db, QStringLiteral("会计一班"), QStringLiteral("王小明"));
        const qint64 id = SaveExam(db, kTeacher, ledgerExam(), kNow);
        OpenExam(db, kTeacher, id, kNow);
        ExamListener listener(e.server->teacherConninfo);
        QSignalSpy reports(&listener, &ExamListener::progressReported);
        QSignalSpy changes(&listener, &ExamListener::examChanged);
        BeginExamAttempt(db, id, QStringLiteral("会计一班"), QStringLiteral("王小明"), kNow);
        ProgressReport r;
        r.examId = id;
        r.userClass = QStringLiteral("别的班");   // the server puts the roster's class
        r.userName = QStringLiteral("王小明");
        r.attempt = 1;
        r.sequence = 3;
        r.keystrokes = 120;
        r.wrongKeystrokes = 2;
        r.workSeconds = 30.5;
        r.secondsLeft = 269.5;
        r.score = 7.25;
        QVERIFY(ReportExamProgress(db, r));
        ProgressReport unknown = r;
        unknown.attempt = 2;
        QVERIFY(!ReportExamProgress(db, unknown));
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 10000);
        ProgressReport expected = r;
        expected.userClass = QStringLiteral("会计一班");
        QCOMPARE(reports[0][0].value<ProgressReport>(), expected);
        QTRY_VERIFY_WITH_TIMEOUT(!changes.isEmpty(), 10000);
        QCOMPARE(changes[0][0].toLongLong(), id);
    }

    // A server set up before exams existed gets them on the next set-up, its rows kept.
    void anOlderServerIsUpgradedInPlace()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        const Database admin = server.admin();
        admin.execute(QStringLiteral("INSERT INTO 用户 (姓名, 班级) VALUES ('王小明', '会计一班')"));
        // As version 1 left it.
        admin.execute(QStringLiteral("DROP TABLE 考试操作"));
        admin.execute(QStringLiteral("DROP TABLE 考试未收"));
        admin.execute(QStringLiteral("DROP TABLE 考试成绩"));
        admin.execute(QStringLiteral("DROP TABLE 考试"));
        admin.execute(QStringLiteral("UPDATE keyvora_schema SET version = 1"));
        QCOMPARE(ServerSchemaVersion(admin), 1);
        const std::shared_ptr<PostgresEngine> engine = PostgresEngine::connect(server.adminConninfo_, 10);
        SetUpServerSchema(engine, server.name, engine->passwordVerifier(server.name, server.appPassword));
        QCOMPARE(ServerSchemaVersion(admin), kServerSchemaVersion);
        QCOMPARE(ReadRoster(server.app()).size(), 1);
        QVERIFY(ReadExams(server.teacher()).isEmpty());
    }
};

QTEST_MAIN(TestExamStore)
#include "test_exam_store.moc"
