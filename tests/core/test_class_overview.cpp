// The class overview's figures per student from the class's sessions, the dates 记录时间
// stands for, and who is marked for the teacher's attention.
#include <QTest>

#include "core/exam/class_overview.h"
#include "support/class_sessions.h"

namespace {
// Builds per-student overview rows from a roster plus session records with ClassOverviewBuilder.
// It then checks the summed figures, how PracticeDate turns a month-day text into a date no later
// than today, and the reason AttentionReason gives for a student. Sessions may be added in any
// order and students(today) is read afterwards. Here roster students come first and 周杰, found only
// in sessions, follows them. kClass and kToday fix the class and the day every case is judged
// against.
const QString kClass = QStringLiteral("会计一班");
const QDate kToday(2026, 3, 20);

// Wraps the shared ClassSession helper so every session belongs to kClass; keys and wrong are
// keystroke counts, seconds is the practice time.
OverviewSession Session(const QString& name, qint64 row, const QString& on, int64_t keys, int64_t wrong, double seconds)
{
    return ClassSession(kClass, name, row, on, keys, wrong, seconds);
}
}   // namespace

class TestClassOverview : public QObject {
    Q_OBJECT
private slots:
    void figuresSumEachStudentsSessions()
    {
        ClassOverviewBuilder b({{kClass, QStringLiteral("王小明"), QStringLiteral("01")},
                                {kClass, QStringLiteral("李华"), QStringLiteral("02")}});
        // Handed in no particular order: the row key tells which session is the latest.
        b.add(Session(QStringLiteral("王小明"), 7, QStringLiteral("03月18日"), 1000, 10, 600));   // 6000 KPH
        // Keys per hour is keys × 3600 / seconds: 2000 × 3600 / 600 = 12000, twice the 6000 of the
        // row-key-7 session, so this one is the best while row key 7, the higher key, is the
        // latest.
        b.add(Session(QStringLiteral("王小明"), 3, QStringLiteral("03月10日"), 2000, 90, 600));   // 12000 KPH
        // Has only a duration text and no keystroke figures: it still counts as a session and its
        // 4:58 adds 298 seconds, but it takes no part in speed or accuracy.
        OverviewSession old;   // recorded before keystroke figures were kept
        old.userClass = kClass;
        old.userName = QStringLiteral("王小明");
        old.row = 1;
        old.recordedOn = QStringLiteral("03月01日");
        old.duration = QStringLiteral("4:58");
        b.add(old);
        b.add(Session(QStringLiteral("周杰"), 9, QStringLiteral("03月19日"), 500, 0, 300));   // left the roster

        // Today is passed so the month-day texts can be given a year.
        const QVector<StudentOverview> s = b.students(kToday);
        QCOMPARE(s.size(), 3);
        const StudentOverview& wang = s[0];
        QCOMPARE(wang.studentNumber, QStringLiteral("01"));
        QCOMPARE(wang.sessions, 3);
        QCOMPARE(wang.practiceSeconds, 600.0 + 600.0 + 298.0);
        QCOMPARE(*wang.bestKph, 12000.0);
        QCOMPARE(*wang.latestKph, 6000.0);
        // Accuracy pools keystrokes rather than averaging sessions: 1000 + 2000 keys with 10 + 90
        // wrong gives 2900 / 3000 ≈ 96.67 %.
        QCOMPARE(*wang.accuracy, 2900.0 * 100 / 3000);   // every keystroke of the class's figures
        // The latest session date, 03月18日, placed in kToday's year.
        QCOMPARE(*wang.lastPractice, QDate(2026, 3, 18));

        // Present only from the roster: zero sessions and every optional figure left empty.
        const StudentOverview& li = s[1];   // on the roster, never practised
        QCOMPARE(li.sessions, 0);
        QVERIFY(!li.bestKph && !li.accuracy && !li.lastPractice);
        // A name found only in sessions still gets its own row.
        QCOMPARE(s[2].userName, QStringLiteral("周杰"));
    }

    void recordedDatesAreTheLatestSuchDayUpToToday_data()
    {
        QTest::addColumn<QString>("recordedOn");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("date");
        QTest::newRow("this year") << "03月07日" << kToday << QDate(2026, 3, 7);
        QTest::newRow("today") << "03月20日" << kToday << kToday;
        // Seen from 2026-01-05, a 12月30日 this year would lie after today, so the previous year is
        // taken.
        QTest::newRow("last December") << "12月30日" << QDate(2026, 1, 5) << QDate(2025, 12, 30);
        // Going back from 2027-03-01, neither 2027, 2026 nor 2025 has a 29 February, so 2024 is
        // the latest such day.
        QTest::newRow("leap day") << "02月29日" << QDate(2027, 3, 1) << QDate(2024, 2, 29);
        QTest::newRow("full date") << "2025-09-01" << kToday << QDate(2025, 9, 1);
        // An impossible month or day, like empty text, gives no date, compared as a null QDate
        // through value_or.
        QTest::newRow("not a date") << "13月40日" << kToday << QDate();
        QTest::newRow("empty") << "" << kToday << QDate();
    }
    void recordedDatesAreTheLatestSuchDayUpToToday()
    {
        QFETCH(QString, recordedOn);
        QFETCH(QDate, today);
        QFETCH(QDate, date);
        QCOMPARE(PracticeDate(recordedOn, today).value_or(QDate()), date);
    }

    void attentionMarksLowAccuracyAndLongIdleness_data()
    {
        QTest::addColumn<int>("wrong");        // of 1000 keystrokes
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("reason");
        // 950 right of 1000 is exactly 95.0 %, not under the threshold; 03月14日 is six days before
        // kToday, under seven.
        QTest::newRow("fine") << 50 << "03月14日" << "";                    // 95.0 %, 6 days
        QTest::newRow("accuracy under") << 51 << "03月19日" << "正确率 94.9% 低于 95%";
        // 03月13日 is seven days back, which already reaches the idle threshold.
        QTest::newRow("idle for the threshold") << 0 << "03月13日" << "7 天没有练习";
        // 800 of 1000 right and 77 days from 2026-01-02 to kToday give both reasons, accuracy
        // first, joined by a full-width semicolon.
        QTest::newRow("both") << 200 << "01月02日" << "正确率 80.0% 低于 95%；77 天没有练习";
    }
    void attentionMarksLowAccuracyAndLongIdleness()
    {
        QFETCH(int, wrong);
        QFETCH(QString, on);
        QFETCH(QString, reason);
        // Empty roster: the one student row comes only from the session.
        ClassOverviewBuilder b({});
        b.add(Session(QStringLiteral("王小明"), 1, on, 1000, wrong, 600));
        // The thresholds are minimum accuracy percent then idle days, matching the 95 % and 7 days
        // in the reasons above.
        QCOMPARE(AttentionReason(b.students(kToday).at(0), AttentionThresholds{95, 7}, kToday), reason);
    }

    void aStudentWhoNeverPractisedNeedsAttention()
    {
        // With default thresholds, a roster student without sessions is given its own reason
        // rather than an idle count.
        ClassOverviewBuilder b({{kClass, QStringLiteral("李华"), {}}});
        QCOMPARE(AttentionReason(b.students(kToday).at(0), AttentionThresholds{}, kToday),
                 QStringLiteral("还没有练习过"));
    }
};

QTEST_APPLESS_MAIN(TestClassOverview)
#include "test_class_overview.moc"
