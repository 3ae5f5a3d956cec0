// The ranked results of an exam: grade, then speed, then accuracy as shown; ties share a
// rank; a student's best attempt counts; absent students close the list; grade counts.
#include <QTest>

#include "core/exam/exam_results.h"

namespace {
const QString kClass = QStringLiteral("会计一班");

// An entry of `kph` keystrokes per hour over ten minutes with `wrong` wrong keystrokes.
ExamEntry Entry(const QString& name, int kph, int wrong, int attempt = 1)
{
    ExamEntry e;
    e.userClass = kClass;
    e.userName = name;
    e.attempt = attempt;
    e.workSeconds = 600;
    e.keystrokes = kph / 6;
    e.wrongKeystrokes = wrong;
    return e;
}

QStringList Table(const QVector<RankedResult>& results)
{
    QStringList rows;
    for (const RankedResult& r : results)
        rows << QStringLiteral("%1 %2 %3").arg(r.absent ? QStringLiteral("-") : QString::number(r.rank), r.userName,
                                               r.absent ? AbsentText() : GradeName(r.grade));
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
            Entry(QStringLiteral("张三"), 8400, 1),     // same speed, 99.9 %: below the tie
            Entry(QStringLiteral("钱七"), 30000, 200),  // fastest but 96 %: 不及格 comes last
            Entry(QStringLiteral("孙八"), 6000, 0),
        };
        QCOMPARE(Table(RankResults(entries, GradeBands{})),
                 (QStringList{"1 王五 优秀", "2 李四 良好", "2 赵六 良好", "4 张三 良好", "5 孙八 及格",
                              "6 钱七 不及格"}));
    }

    // Equal as shown is equal: 8000.4 and 7999.6 KPH both show 8000.
    void tiesAreJudgedOnShownFigures()
    {
        ExamEntry a = Entry(QStringLiteral("甲甲"), 0, 0), b = Entry(QStringLiteral("乙乙"), 0, 0);
        a.keystrokes = b.keystrokes = 8000;
        a.workSeconds = 3600 / 1.00005;   // 8000.4 KPH
        b.workSeconds = 3600 / 0.99995;   // 7999.6 KPH
        const QVector<RankedResult> r = RankResults({a, b}, GradeBands{});
        QCOMPARE(r[0].rank, 1);
        QCOMPARE(r[1].rank, 1);
        QCOMPARE(r[1].grade, Grade::Good);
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
        const QVector<RankedResult> r = RankResults(entries, GradeBands{}, roster);
        QCOMPARE(Table(r), (QStringList{"1 王五 良好", "2 李四 及格", "- 张三 缺考", "- 陈二 缺考"}));
        QCOMPARE(r[0].entry.attempt, 2);
        QCOMPARE(r[0].attemptsTaken, 3);

        const GradeCounts counts = CountGrades(r);
        QCOMPARE(GradeCountsText(counts), QStringLiteral("优秀 0 人　良好 1 人　及格 1 人　不及格 0 人　缺考 2 人"));
    }

    // An entry without keystrokes or time has no figures: it fails, below every figure.
    void anEmptyEntryFailsLast()
    {
        ExamEntry empty = Entry(QStringLiteral("空空"), 0, 0);
        empty.workSeconds = 0;
        const QVector<RankedResult> r =
            RankResults({empty, Entry(QStringLiteral("慢慢"), 600, 50)}, GradeBands{});
        QCOMPARE(Table(r), (QStringList{"1 慢慢 不及格", "2 空空 不及格"}));
        QVERIFY(!r[1].kph);
    }
};

QTEST_APPLESS_MAIN(TestExamResults)
#include "test_exam_results.moc"
