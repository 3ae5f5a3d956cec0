// The session record as start-up leaves it: the generator's key groups and range names,
// exactly as the drills' lists and the generator expect them.
#include <QTest>

#include "core/counts.h"
#include "core/session_state.h"
#include "store/store_links.h"

class TestSessionState : public QObject {
    Q_OBJECT

private slots:
    void keyGroupsAreFilledExactly_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("unused 0") << 0 << "";
        QTest::newRow("column 147") << 1 << "0147.";
        QTest::newRow("column 258") << 2 << "0258/";
        QTest::newRow("column 369") << 3 << "0369.*";
        QTest::newRow("row 123, ends with a blank") << 4 << "0123 ";
        QTest::newRow("row 456") << 5 << "0456+";
        QTest::newRow("row 789") << 6 << "0789-";
        QTest::newRow("operators, end with a blank") << 7 << "+-*/ ";
        QTest::newRow("unused 8") << 8 << "";
    }
    void keyGroupsAreFilledExactly()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        SessionState s;
        FillKeyGroups(s);
        QCOMPARE(s.KeyGroups[static_cast<size_t>(index)], text);
    }

    void rangeNamesAreFilledInListOrder()
    {
        SessionState s;
        FillRangeNames(s);
        const QStringList expected{"", "随机", "垂直单指", "0+垂直单指", "水平", "0+水平", "教师指定"};
        QStringList names;
        for (const QString& n : s.RangeNames)
            names << n;
        QCOMPARE(names, expected);
    }

    // A drill opened right after start-up sees no game behind it and no music.
    void freshRecordHasNothingLeftBehind()
    {
        const SessionState s;
        QCOMPARE(s.gLevel, int16_t(0));
        QCOMPARE(s.gItemCount, int16_t(0));
        QCOMPARE(s.gGameMode, int16_t(0));
        QCOMPARE(s.gMusicOn, int16_t(0));
        QVERIFY(s.gMidiFile.isEmpty());
        // The drills' counts start from nothing too.
        const SessionCounts counts;
        QVERIFY(counts.duration.isEmpty());
        QCOMPARE(counts.score, 0.0f);
        const StoreLinks links;
        QVERIFY(!links.gConn.isOpen());
        QVERIFY(!links.gImportConn.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestSessionState)
#include "test_session_state.moc"
