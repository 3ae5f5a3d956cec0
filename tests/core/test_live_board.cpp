// The live board: each student from not started through typing to finished, fed by the
// trainers' progress reports in whatever order they arrive; and how often a trainer reports.
#include <QTest>

#include "core/exam/live_board.h"

namespace {
const QString kClass = QStringLiteral("会计一班");
constexpr qint64 kExam = 42;

ProgressReport Report(const QString& name, int attempt, int sequence, int64_t keys, double seconds,
                      bool finished = false)
{
    ProgressReport r;
    r.examId = kExam;
    r.userClass = kClass;
    r.userName = name;
    r.attempt = attempt;
    r.sequence = sequence;
    r.keystrokes = keys;
    r.workSeconds = seconds;
    r.secondsLeft = 300 - seconds;
    r.finished = finished;
    return r;
}

QString Phase(const BoardStudent& s)
{
    switch (s.phase) {
    case BoardPhase::NotStarted: return QStringLiteral("未开始");
    case BoardPhase::Typing: return QStringLiteral("第%1次 %2键 剩%3秒").arg(s.attempt).arg(s.keystrokes).arg(s.secondsLeft);
    case BoardPhase::Finished:
        return QStringLiteral("完成 %1 %2").arg(qRound64(*s.result->kph)).arg(GradeName(s.result->grade));
    }
    return {};
}
}   // namespace

class TestLiveBoard : public QObject {
    Q_OBJECT
private slots:
    // Each step: a report (or none) and what the student's tile shows after it.
    void aStudentGoesFromNotStartedThroughTypingToFinished()
    {
        LiveBoard board(kExam, GradeBands{}, 5, {{kClass, QStringLiteral("王小明")}, {kClass, QStringLiteral("李华")}});
        const auto wang = [&] { return Phase(board.students().at(0)); };
        QCOMPARE(wang(), QStringLiteral("未开始"));
        QCOMPARE(board.count(BoardPhase::NotStarted), 2);

        struct Step {
            ProgressReport report;
            bool changes;
            QString shown;
        };
        const QVector<Step> steps{
            {Report(QStringLiteral("王小明"), 1, 1, 0, 0), true, "第1次 0键 剩300秒"},
            {Report(QStringLiteral("王小明"), 1, 3, 150, 60), true, "第1次 150键 剩240秒"},
            {Report(QStringLiteral("王小明"), 1, 2, 90, 30), false, "第1次 150键 剩240秒"},    // late: ignored
            {Report(QStringLiteral("王小明"), 1, 4, 1500, 300, true), true, "完成 18000 优秀"},
            {Report(QStringLiteral("王小明"), 1, 5, 1600, 310), false, "完成 18000 优秀"},     // after the finish
            {Report(QStringLiteral("王小明"), 2, 1, 10, 5), true, "第2次 10键 剩295秒"},       // a second attempt
            {Report(QStringLiteral("王小明"), 2, 2, 500, 300, true), true, "完成 18000 优秀"}, // worse: best stays
            {Report(QStringLiteral("王小明"), 1, 9, 1, 1), false, "完成 18000 优秀"},          // an older attempt
        };
        for (const Step& step : steps) {
            QCOMPARE(board.apply(step.report), step.changes);
            QCOMPARE(wang(), step.shown);
        }
        QVERIFY(board.students().at(0).result->entry.attempt == 1);
        QCOMPARE(board.count(BoardPhase::Finished), 1);
        QCOMPARE(board.count(BoardPhase::NotStarted), 1);
    }

    void reportsOfAnotherExamAreIgnoredAndNewStudentsAdded()
    {
        LiveBoard board(kExam, GradeBands{}, 5, {});
        ProgressReport other = Report(QStringLiteral("王小明"), 1, 1, 10, 5);
        other.examId = kExam + 1;
        QVERIFY(!board.apply(other));
        QVERIFY(board.students().isEmpty());
        QVERIFY(board.apply(Report(QStringLiteral("新同学"), 1, 1, 10, 5)));
        QCOMPARE(board.students().at(0).userName, QStringLiteral("新同学"));
        QCOMPARE(board.students().at(0).phase, BoardPhase::Typing);
    }

    // At most two reports a second by the session clock: 0, 0.5, 1.0, ...
    void aTrainerReportsAtMostTwiceASecond()
    {
        ProgressReportGate gate;
        QStringList sent;
        for (int tenths = 0; tenths <= 20; ++tenths) {
            const double t = tenths / 10.0;
            if (gate.mayReport(t)) {
                gate.reported(t);
                sent << QString::number(t, 'f', 1);
            }
        }
        QCOMPARE(sent, (QStringList{"0.0", "0.5", "1.0", "1.5", "2.0"}));
        QCOMPARE(gate.nextReportAt(), 2.5);
    }

    // A board opened during a second attempt keeps the first one's result: handed-in attempts
    // are applied before those still running, whatever order the store read them in.
    void theSnapshotAppliesHandedInAttemptsFirst()
    {
        const QString wang = QStringLiteral("王小明");
        ExamEntry second;
        second.userClass = kClass;
        second.userName = wang;
        second.attempt = 2;
        second.keystrokes = 200;
        second.workSeconds = 60;
        second.state = AttemptState::Typing;
        ExamEntry first = second;
        first.attempt = 1;
        first.keystrokes = 1500;
        first.workSeconds = 300;
        first.state = AttemptState::HandedIn;
        const QVector<ProgressReport> snapshot = BoardSnapshot(kExam, {second, first}, 5);
        QCOMPARE(snapshot.size(), 2);
        QVERIFY(snapshot[0].finished && snapshot[0].attempt == 1);
        QCOMPARE(snapshot[1].secondsLeft, 240.0);
        LiveBoard board(kExam, GradeBands{}, 5, {{kClass, wang}});
        for (const ProgressReport& r : snapshot)
            board.apply(r);
        const BoardStudent& s = board.students().at(0);
        QCOMPARE(s.phase, BoardPhase::Typing);
        QCOMPARE(s.attempt, 2);
        QVERIFY(s.result);
        QCOMPARE(s.result->entry.attempt, 1);
        QCOMPARE(*s.result->kph, 18000.0);   // graded as the results are: over the exam's 5 minutes
    }

    // Speeds show only after 15 s of typing; a typing student silent for 30 s is marked
    // 无响应 until the next report; a finished one never is.
    void speedsWaitAndSilentStudentsAreMarked()
    {
        LiveBoard board(kExam, GradeBands{}, 5, {{kClass, QStringLiteral("王小明")}, {kClass, QStringLiteral("李华")}});
        struct Step {
            double at;                 // the board's clock
            std::optional<ProgressReport> report;
            bool speedShown, wangStale, liStale;
        };
        const QVector<Step> steps{
            {100, Report(QStringLiteral("王小明"), 1, 1, 3, 0.4), false, false, false},
            {101, Report(QStringLiteral("李华"), 1, 1, 0, 0), false, false, false},
            {114, Report(QStringLiteral("王小明"), 1, 2, 60, 14.9), false, false, false},
            {116, Report(QStringLiteral("王小明"), 1, 3, 64, 15), true, false, false},
            {131, std::nullopt, true, false, true},
            {146, std::nullopt, true, true, true},
            {147, Report(QStringLiteral("李华"), 1, 2, 50, 46), true, true, false},
            {150, Report(QStringLiteral("王小明"), 1, 4, 500, 300, true), true, false, false},
            {999, std::nullopt, true, false, true},
        };
        for (const Step& step : steps) {
            if (step.report)
                board.apply(*step.report, nullptr, step.at);
            board.markStale(step.at);
            const BoardStudent& wang = board.students().at(0);
            QVERIFY2(bool(wang.phase == BoardPhase::Finished ? wang.result->kph : wang.kph) == step.speedShown,
                     qPrintable(QString::number(step.at)));
            QVERIFY2(wang.stale == step.wangStale, qPrintable(QString::number(step.at)));
            QVERIFY2(board.students().at(1).stale == step.liStale, qPrintable(QString::number(step.at)));
        }
    }

    // A board read again keeps when each line last moved: a PC silent since before the read
    // stays 无响应 (and turns so 30 s after its last report, not after the read); a line that
    // moved on, another attempt or a finish take the read's time.
    void aBoardReadAgainKeepsTheSilence()
    {
        const QString wang = QStringLiteral("王小明"), li = QStringLiteral("李华"), chen = QStringLiteral("陈新"),
                      zhao = QStringLiteral("赵强");
        const QVector<StudentName> names{{kClass, wang}, {kClass, li}, {kClass, chen}, {kClass, zhao}};
        LiveBoard before(kExam, GradeBands{}, 5, names);
        before.apply(Report(wang, 1, 5, 80, 40), nullptr, 100);   // silent since 100
        before.apply(Report(li, 1, 5, 80, 40), nullptr, 100);     // types on
        before.apply(Report(chen, 1, 5, 80, 40), nullptr, 100);   // begins a second attempt
        before.apply(Report(zhao, 1, 5, 80, 40), nullptr, 100);   // finishes
        before.markStale(135);
        QVERIFY(before.students().at(0).stale);

        // The store's snapshot at 140: what each attempt last recorded, no sequence.
        LiveBoard again(kExam, GradeBands{}, 5, names);
        for (const ProgressReport& r : {Report(wang, 1, 0, 80, 40), Report(li, 1, 0, 95, 45), Report(chen, 2, 0, 80, 40),
                                        Report(zhao, 1, 9, 300, 300, true)})
            again.apply(r, nullptr, 140);
        again.keepReportTimes(before);
        const QVector<double> reportedAt{100, 140, 140, 140};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(again.students().at(i).reportedAt, reportedAt[i]);
        QVERIFY(again.students().at(0).stale);
        QVERIFY(again.markStale(150).isEmpty());
        QCOMPARE(again.markStale(170), (QVector<qsizetype>{1, 2}));
    }

    // A PC cut off mid-attempt: once its time left and a minute more have passed with no
    // report, the board shows 中断 (as the results do) and counts it apart from the typing;
    // the store's snapshot says so too, and a hand-in that comes after all ends it.
    void aSilentAttemptIsCutOffWhenItsTimeIsOver()
    {
        const QString wang = QStringLiteral("王小明"), li = QStringLiteral("李华");
        LiveBoard board(kExam, GradeBands{}, 5, {{kClass, wang}, {kClass, li}});
        board.apply(Report(wang, 1, 7, 90, 280), nullptr, 100);   // 20 s left
        board.apply(Report(li, 1, 7, 90, 100), nullptr, 100);     // 200 s left
        struct Step {
            double at;
            bool wangCut, liCut;
            int typing, cut;
        };
        for (const Step& step : QVector<Step>{{179, false, false, 2, 0}, {180, true, false, 1, 1}, {400, true, true, 0, 2}}) {
            board.markStale(step.at);
            QVERIFY2(board.students().at(0).interrupted == step.wangCut, qPrintable(QString::number(step.at)));
            QVERIFY2(board.students().at(1).interrupted == step.liCut, qPrintable(QString::number(step.at)));
            QCOMPARE(board.count(BoardPhase::Typing), step.typing);
            QCOMPARE(board.interruptedCount(), step.cut);
        }
        board.apply(Report(li, 1, 8, 95, 105, true), nullptr, 401);
        QCOMPARE(board.students().at(1).phase, BoardPhase::Finished);
        QVERIFY(!board.students().at(1).interrupted);

        ExamEntry cut;
        cut.userClass = kClass;
        cut.userName = wang;
        cut.keystrokes = 90;
        cut.workSeconds = 40;
        cut.state = AttemptState::Interrupted;
        LiveBoard read(kExam, GradeBands{}, 5, {{kClass, wang}});
        for (const ProgressReport& r : BoardSnapshot(kExam, {cut}, 5))
            read.apply(r, nullptr, 500);
        QVERIFY(read.students().at(0).interrupted);
        QCOMPARE(read.count(BoardPhase::Typing), 0);
    }
};

QTEST_APPLESS_MAIN(TestLiveBoard)
#include "test_live_board.moc"
