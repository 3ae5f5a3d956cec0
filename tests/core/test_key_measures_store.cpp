// The students' key and pair measures in the practice file: written and read back as they
// were, kept apart per student, blended in by every recorded session that timed keys (and
// not by one that timed none), and read as the focus of 针对练习.
#include <QTest>

#include "core/session_state.h"
#include "store/store_links.h"
#include "store/key_measures_store.h"
#include "store/practice_db.h"
#include "store/session_stats_store.h"
#include "support/fakes.h"
#include "ui/storage/practice_file.h"
#include "support/session_recording.h"
#include "ui/storage/recording.h"

namespace {

const Student kStudent{QStringLiteral("会计一班"), QStringLiteral("王小明")};

// A session of `figures` typed right, one key every `seconds`, the key before every 7
// taking `slowSeconds`.
SessionStatistics typedSession(const QStringList& figures, double seconds, double slowSeconds)
{
    KeystrokeTally tally;
    double now = 1000;
    for (const QString& figure : figures) {
        now += 2;
        const QString keys = figure + QLatin1Char('\r');
        for (qsizetype k = 0; k < keys.size(); ++k) {
            if (k > 0)
                now += keys[k] == QLatin1Char('7') ? slowSeconds : seconds;
            tally.count(PadKeyForSymbol(keys[k]), true);
            tally.timing().judged(keys[k], true, now, k == 0);
        }
    }
    return StatisticsOf(tally, now - 1000);
}

void record(TestContext& t, const Student& who, const SessionStatistics& figures)
{
    t.state.gUserClass = who.userClass;
    t.state.gUserName = who.userName;
    t.state.gModuleName = QStringLiteral("台帐录入");
    QVERIFY(RecordTestSession(t.ctx, {.duration = QStringLiteral("1:0")}, figures));
}

const Measure& pairIn(const StudentMeasures& m, char from, char to)
{
    return m.pairs[size_t(PairIndex({TimedKeyOf(QChar(from)), TimedKeyOf(QChar(to))}))];
}

}   // namespace

class TestKeyMeasuresStore : public QObject {
    Q_OBJECT
private slots:
    // Every figure of every key and pair comes back exactly, NULLs as none.
    void measuresRoundTrip()
    {
        TestContext t;
        t.openPracticeDatabase();
        const Database& db = t.store.gConn;
        StudentMeasures m;
        m.keys[3] = {0.25, 0.01, 40, 41};
        m.keys[kEnterKey] = {std::nullopt, 1.0, 0, 3};
        m.pairs[size_t(PairIndex({4, 7}))] = {0.71, 0.125, 17, 20};
        m.pairs[size_t(PairIndex({9, kEnterKey}))] = {0.3, 0.0, 9, 9};
        m.pairs[size_t(PairIndex({kPointKey, 5}))] = {std::nullopt, 0.5, 0, 2};
        InTransaction(db, [&] {
            AddMissingKeyMeasureTables(db);
            WriteStudentMeasures(db, kStudent, m);
        });
        QVERIFY(ReadStudentMeasures(db, kStudent) == m);
        QVERIFY(ReadStudentMeasures(db, {kStudent.userClass, QStringLiteral("O'Neil")}) == StudentMeasures{});
        // Written again: replaced, not added to.
        m.pairs[size_t(PairIndex({4, 7}))].attempts = 0;
        InTransaction(db, [&] { WriteStudentMeasures(db, kStudent, m); });
        const StudentMeasures back = ReadStudentMeasures(db, kStudent);
        QCOMPARE(back.pairs[size_t(PairIndex({4, 7}))].attempts, 0);
        QVERIFY(!back.pairs[size_t(PairIndex({4, 7}))].seconds);
    }

    // A file without the tables reads as a student without measures.
    void noTablesReadAsNoMeasures()
    {
        TestContext t;
        t.openPracticeDatabase();
        QVERIFY(ReadStudentMeasures(t.store.gConn, kStudent) == StudentMeasures{});
        QVERIFY(!StudentFocus(t.store.gConn, kStudent).enoughSamples());
    }

    // Recording a session blends it into the student's measures alone; the first is taken as
    // it is, the second at weight 0.1. A session that timed nothing changes nothing.
    void recordedSessionsUpdateTheMeasures()
    {
        TestContext t;
        t.openPracticeDatabase();
        const QStringList figures{"12347", "56470", "89.47"};
        record(t, kStudent, typedSession(figures, 0.30, 0.90));
        StudentMeasures m = ReadStudentMeasures(t.store.gConn, kStudent);
        QVERIFY(qAbs(*pairIn(m, '4', '7').seconds - 0.9) < 1e-5);
        QCOMPARE(pairIn(m, '4', '7').timed, 3);
        QVERIFY(qAbs(*pairIn(m, '1', '2').seconds - 0.3) < 1e-5);
        QCOMPARE(*pairIn(m, '4', '7').errorShare, 0.0);

        record(t, kStudent, typedSession(figures, 0.30, 0.40));
        m = ReadStudentMeasures(t.store.gConn, kStudent);
        QVERIFY(qAbs(*pairIn(m, '4', '7').seconds - (0.9 + 0.1 * (0.4 - 0.9))) < 1e-5);
        QCOMPARE(pairIn(m, '4', '7').timed, 6);

        const Student other{kStudent.userClass, QStringLiteral("李四")};
        record(t, other, typedSession({"555"}, 0.2, 0.2));
        QVERIFY(ReadStudentMeasures(t.store.gConn, kStudent) == m);
        QCOMPARE(pairIn(ReadStudentMeasures(t.store.gConn, other), '5', '5').timed, 2);

        KeystrokeTally untimed;
        untimed.count(PadKey::Seven, true);
        record(t, kStudent, StatisticsOf(untimed, 10));
        QVERIFY(ReadStudentMeasures(t.store.gConn, kStudent) == m);
    }

    // After enough sessions the focus read for 针对练习 names the slow pair first.
    void theSessionFocusComesFromTheRecord()
    {
        TestContext t;
        t.openPracticeDatabase();
        t.state.gUserClass = kStudent.userClass;
        t.state.gUserName = kStudent.userName;
        t.state.gRangeName = kFocusRangeName;
        QCOMPARE(ChooseSessionFocus(t.state, t.store.gConn), kFocusFallbackText);
        QVERIFY(t.state.gFocusPairs.empty());
        record(t, kStudent, typedSession({"12347", "12347", "12347", "12347", "12347"}, 0.30, 0.90));
        t.state.gRangeName = kFocusRangeName;
        QCOMPARE(ChooseSessionFocus(t.state, t.store.gConn), QStringLiteral("重点：4→7  1→2  2→3"));
        QCOMPARE(t.state.gFocusPairs.size(), size_t(3));
        // Another range: no focus, nothing in the status bar.
        t.state.gRangeName = QStringLiteral("随机");
        QCOMPARE(ChooseSessionFocus(t.state, t.store.gConn), QString());
        QVERIFY(t.state.gFocusPairs.empty());
    }

    // The teacher's pairs for a class: none before the teacher chose, kept per class, read
    // by the drill of 教师指定, taken back by an empty choice.
    void theTeacherPairsOfAClass()
    {
        TestContext t;
        t.openPracticeDatabase();
        const Database& db = t.store.gConn;
        QVERIFY(ReadClassFocus(db, kStudent.userClass).empty());
        QVERIFY(!ClassHasFocus(db, kStudent.userClass));
        t.state.gUserClass = kStudent.userClass;
        t.state.gRangeName = kTeacherRangeName;
        QCOMPARE(ChooseSessionFocus(t.state, db), kNoTeacherFocusText);
        QVERIFY(t.state.gFocusPairs.empty());

        const std::vector<KeyPair> pairs{{4, 7}, {8, 0}, {9, kEnterKey}};
        WriteClassFocus(db, kStudent.userClass, pairs);
        WriteClassFocus(db, QStringLiteral("会计二班"), {{1, 2}});
        QVERIFY(ReadClassFocus(db, kStudent.userClass) == pairs);
        QVERIFY(ClassHasFocus(db, kStudent.userClass));
        QCOMPARE(ChooseSessionFocus(t.state, db), QStringLiteral("重点：4→7  8→0  9→回车"));
        QVERIFY(t.state.gFocusPairs == pairs);

        WriteClassFocus(db, kStudent.userClass, {});
        QVERIFY(!ClassHasFocus(db, kStudent.userClass));
        QVERIFY((ReadClassFocus(db, QStringLiteral("会计二班")) == std::vector<KeyPair>{{1, 2}}));
    }

    // The class's measures come per student; clearing the history takes the measures made
    // from it too.
    void classMeasuresAndClearingTheHistory()
    {
        TestContext t;
        t.openPracticeDatabase();
        const Student other{kStudent.userClass, QStringLiteral("李小红")};
        record(t, kStudent, typedSession({"12347", "12347", "12347", "12347", "12347"}, 0.30, 0.90));
        record(t, other, typedSession({"12347"}, 0.30, 0.30));
        record(t, {QStringLiteral("会计二班"), QStringLiteral("张三")}, typedSession({"12347"}, 0.30, 0.30));
        QCOMPARE(ReadClassMeasures(t.store.gConn, kStudent.userClass).size(), size_t(2));
        QVERIFY(ClearHistory(t.store.gConn) > 0);
        QVERIFY(ReadClassMeasures(t.store.gConn, kStudent.userClass).empty());
        QVERIFY(ReadStudentMeasures(t.store.gConn, kStudent) == StudentMeasures{});
    }
};

QTEST_GUILESS_MAIN(TestKeyMeasuresStore)
#include "test_key_measures_store.moc"
