// The ranked results of an exam: grade, then speed, then accuracy as shown; ties share a
// rank; a student's best attempt counts; absent students close the list; grade counts.
#include <QTest>

#include "core/exam/exam_results.h"
#include "core/exam/exam_session.h"

namespace {
const QString kClass = QStringLiteral("会计一班");

constexpr int kMinutes = 10;

// An entry of `kph` right keystrokes per hour in a ten-minute exam, with `wrong` wrong
// keystrokes besides.
ExamEntry Entry(const QString& name, int kph, int wrong, int attempt = 1)
{
    ExamEntry e;
    e.userClass = kClass;
    e.userName = name;
    e.attempt = attempt;
    e.workSeconds = 600;
    e.keystrokes = kph / 6 + wrong;
    e.wrongKeystrokes = wrong;
    return e;
}

QStringList Table(const QVector<RankedResult>& results)
{
    QStringList rows;
    for (const RankedResult& r : results)
        rows << QStringLiteral("%1 %2 %3").arg(r.absent ? QStringLiteral("-") : QString::number(r.rank), r.userName,
                                               r.absent ? UnrankedText(r) : GradeName(r.grade));
    return rows;
}
}   // namespace

class TestExamResults : public QObject {
    Q_OBJECT
private slots:
    void rankingSharesPlacesOnTiesAndSkipsAfterThem()
    {
        const QVector<ExamEntry> entries{
            Entry(QStringLiteral("赵六"), 8400, 0),     // 1400 keys: 良好
            Entry(QStringLiteral("王五"), 12000, 0),    // 优秀
            Entry(QStringLiteral("李四"), 8400, 0),     // tied with 赵六
            Entry(QStringLiteral("张三"), 8400, 1),     // same speed, 99.93 %: below the tie
            Entry(QStringLiteral("钱七"), 30000, 200),  // fastest but 96 %: 不及格 comes last
            Entry(QStringLiteral("孙八"), 6000, 0),
        };
        QCOMPARE(Table(RankResults(entries, GradeBands{}, kMinutes)),
                 (QStringList{"1 王五 优秀", "2 李四 良好", "2 赵六 良好", "4 张三 良好", "5 孙八 及格",
                              "6 钱七 不及格"}));
    }

    // Equal as shown is equal: 99.96 % and 100 % both show 100.0.
    void tiesAreJudgedOnShownFigures()
    {
        ExamEntry a = Entry(QStringLiteral("甲甲"), 0, 0), b = Entry(QStringLiteral("乙乙"), 0, 0);
        a.keystrokes = 1333 + 1;   // 7998 KPH, 99.93 %: shown 99.9
        a.wrongKeystrokes = 1;
        b.keystrokes = 1333;       // 7998 KPH, 100.0
        ExamEntry c = b;
        c.userName = QStringLiteral("丙丙");
        c.keystrokes = 2500 + 1;   // 15000 KPH, 99.96 %: shown 100.0 as b's
        c.wrongKeystrokes = 1;
        b.keystrokes = 2500;
        const QVector<RankedResult> r = RankResults({a, b, c}, GradeBands{}, kMinutes);
        QCOMPARE(r[0].rank, 1);
        QCOMPARE(r[1].rank, 1);
        QCOMPARE(r[2].rank, 3);
        QCOMPARE(r[2].userName, QStringLiteral("甲甲"));
    }

    // The grade measures the whole exam: what was typed over the exam's minutes, however the
    // session ended, never over the time worked (30 s of clean typing is not 优秀).
    void anAttemptIsGradedOverTheExamsWholeTime()
    {
        ExamTake take;
        take.exam.id = 7;
        take.exam.settings.minutes = 5;
        take.userClass = kClass;
        take.userName = QStringLiteral("王小明");
        struct Case {
            const char* how;
            AttemptFigures figures;
            std::optional<double> kph;
            Grade grade;
            double handedInSeconds;
        };
        const QVector<Case> cases{
            {"full time", {1010, 10, 300, 80}, 12000.0, Grade::Excellent, 300},
            {"a beat past the time", {1010, 10, 300.4, 80}, 12000.0, Grade::Excellent, 300},
            {"stopped at 30 s", {101, 1, 30, 8}, 1200.0, Grade::Fail, 30},
            {"window closed at 2:30", {505, 5, 150, 40}, 6000.0, Grade::Pass, 150},
            {"stopped at once", {0, 0, 0, 0}, 0.0, Grade::Fail, 0},
        };
        for (const Case& c : cases) {
            const ExamHandIn h = HandInOf(take, c.figures);
            QCOMPARE(h.workSeconds, c.handedInSeconds);
            ExamEntry e;
            e.userClass = kClass;
            e.userName = h.userName;
            e.keystrokes = h.keystrokes;
            e.wrongKeystrokes = h.wrongKeystrokes;
            e.workSeconds = h.workSeconds;
            const RankedResult r = RankResults({e}, GradeBands{}, take.exam.settings.minutes).value(0);
            QVERIFY2(r.kph == c.kph, c.how);
            QVERIFY2(r.grade == c.grade, c.how);
        }
        QVERIFY(!ExamKph(100, 0, 0));
        QCOMPARE(BandsUsedText(GradeBands{}, 5),
                 QStringLiteral("等级标准：优秀 ≥ 10000 击/小时、正确率 ≥ 98.0%；良好 ≥ 8000 击/小时、正确率 ≥ 98.0%；"
                                "及格 ≥ 6000 击/小时、正确率 ≥ 98.0%（速度按全场 5 分钟计）"));
        QCOMPARE(*ExamKph(100, 400, 5), 0.0);   // more wrong than typed counts as none right
    }

    // An attempt begun and never handed in: the student is not 缺考 but shows the attempt,
    // unranked, with what was last reported; a handed-in attempt of the same student counts.
    void anAttemptNotHandedInShowsAsInterruptedOrTyping()
    {
        ExamEntry cut = Entry(QStringLiteral("断断"), 6000, 0);
        cut.state = AttemptState::Interrupted;
        ExamEntry typing = Entry(QStringLiteral("打打"), 3000, 0);
        typing.state = AttemptState::Typing;
        ExamEntry retried = Entry(QStringLiteral("重重"), 9000, 0, 1);
        retried.state = AttemptState::Interrupted;
        const ExamEntry retake = Entry(QStringLiteral("重重"), 6600, 0, 2);
        const QVector<StudentName> roster{{kClass, QStringLiteral("缺缺")}, {kClass, QStringLiteral("断断")}};
        const QVector<RankedResult> r = RankResults({cut, typing, retried, retake}, GradeBands{}, kMinutes, roster);
        QCOMPARE(Table(r), (QStringList{"1 重重 及格", "- 断断 中断", "- 打打 答题中", "- 缺缺 缺考"}));
        QCOMPARE(r[0].attemptsTaken, 2);
        QCOMPARE(*r[1].kph, 6000.0);
        QCOMPARE(GradeCountsText(CountGrades(r)),
                 QStringLiteral("优秀 0 人　良好 0 人　及格 1 人　不及格 0 人　中断 1 人　答题中 1 人　缺考 1 人"));
    }

    void bestAttemptCountsAndAbsentStudentsCloseTheList()
    {
        const QVector<ExamEntry> entries{
            Entry(QStringLiteral("王五"), 7000, 0, 1),
            Entry(QStringLiteral("王五"), 9000, 0, 2),
            Entry(QStringLiteral("王五"), 9000, 0, 3),   // equal to the second: the earlier counts
            Entry(QStringLiteral("李四"), 6500, 0, 1),
        };
        const QVector<StudentName> roster{{kClass, QStringLiteral("张三")}, {kClass, QStringLiteral("王五")},
                                          {kClass, QStringLiteral("李四")}, {kClass, QStringLiteral("陈二")}};
        const QVector<RankedResult> r = RankResults(entries, GradeBands{}, kMinutes, roster);
        QCOMPARE(Table(r), (QStringList{"1 王五 良好", "2 李四 及格", "- 张三 缺考", "- 陈二 缺考"}));
        QCOMPARE(r[0].entry.attempt, 2);
        QCOMPARE(r[0].attemptsTaken, 3);

        const GradeCounts counts = CountGrades(r);
        QCOMPARE(GradeCountsText(counts), QStringLiteral("优秀 0 人　良好 1 人　及格 1 人　不及格 0 人　缺考 2 人"));
    }

    // An entry without keystrokes has no accuracy: it fails, below every figure.
    void anEmptyEntryFailsLast()
    {
        ExamEntry empty = Entry(QStringLiteral("空空"), 0, 0);
        empty.workSeconds = 0;
        const QVector<RankedResult> r =
            RankResults({empty, Entry(QStringLiteral("慢慢"), 600, 50)}, GradeBands{}, kMinutes);
        QCOMPARE(Table(r), (QStringList{"1 慢慢 不及格", "2 空空 不及格"}));
        QCOMPARE(*r[1].kph, 0.0);
        QVERIFY(!r[1].accuracy);
    }
};

QTEST_APPLESS_MAIN(TestExamResults)
#include "test_exam_results.moc"
