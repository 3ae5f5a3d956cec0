// The history row of a finished session, made from the session record alone.
#include <QDate>
#include <QTest>

#include "core/history_record.h"
#include "core/session_result.h"
#include "core/session_state.h"
#include "support/drill_names.h"

class TestHistoryRecord : public QObject {
    Q_OBJECT
private slots:
    void difficultyCountsLevelsOnlyForDrillsThatHaveThem_data()
    {
        QTest::addColumn<bool>("hasLevels");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("difficulty");
        // Without levels the difficulty is gLevel plus one: 0 gives 第1关 and 3 gives 第4关. With
        // levels, 3 is shown as 第3关.
        QTest::newRow("no levels, after start-up") << false << 0 << "第1关";
        QTest::newRow("no levels, after a game left level 3") << false << 3 << "第4关";
        QTest::newRow("levels, the level played") << true << 3 << "第3关";
    }
    void difficultyCountsLevelsOnlyForDrillsThatHaveThem()
    {
        QFETCH(bool, hasLevels);
        QFETCH(int, level);
        QFETCH(QString, difficulty);
        SessionState s;
        // gLevel is an int16_t, so the data column's int is narrowed here.
        s.gLevel = int16_t(level);
        // Empty counts are enough for this test, because only the difficulty is compared.
        QCOMPARE(MakeHistoryRecord(ResultOfSession({}, s, hasLevels), StudentOf(s), QDate(2026, 3, 7)).difficulty,
                 difficulty);
    }

    void rowCarriesTheSessionAsTheStudentSawIt()
    {
        SessionState s;
        s.gUserClass = QStringLiteral("会计1班");
        // The apostrophe must come through unchanged in the row's user name.
        s.gUserName = QStringLiteral("O'Brien");
        s.gModuleName = DrillName::Ledger;
        s.gRangeName = QStringLiteral("全键盘");
        // Zero integer digits and nine decimal digits are copied as given, with no range check.
        s.gIntDigits = 0;
        s.gDecDigits = 9;
        const SessionCounts counts{.right = 12, .wrong = 2, .score = 12.3f, .duration = QStringLiteral("4:58")};
        // With hasLevels false, this row is built in the same way as the start-up rows above.
        const HistoryRecord r = MakeHistoryRecord(ResultOfSession(counts, s, false), StudentOf(s), QDate(2025, 12, 31));
        QCOMPARE(r.userName, QStringLiteral("O'Brien"));
        QCOMPARE(r.drillName, DrillName::Ledger);
        QCOMPARE(r.module, QStringLiteral("练习"));
        QCOMPARE(r.recordedOn, QStringLiteral("12月31日"));
        QCOMPARE(std::pair(r.intDigits, r.decDigits), std::pair(0, 9));
        QCOMPARE(r.score, 12.3);   // not the widened single 12.300000190734863
    }

    // The program's list is checked against its drill table in tests/app.
    void onlyTheGamesHaveLevels()
    {
        // DrillHasLevels reads the given drill list, so a drill name that is not in the list reads
        // as having no levels.
        const DrillList drills = ProgramDrills();
        QVERIFY(DrillHasLevels(drills, DrillName::Mole));
        QVERIFY(DrillHasLevels(drills, DrillName::Penguin));
        QVERIFY(!DrillHasLevels(drills, DrillName::Ledger));
        QVERIFY(!DrillHasLevels(drills, DrillName::Voucher));
        QVERIFY(!DrillHasLevels(drills, QStringLiteral("没有这个练习")));
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication, which is enough because these tests show no
// windows.
QTEST_GUILESS_MAIN(TestHistoryRecord)
#include "test_history_record.moc"
