// The session figures: keystrokes per hour of work (pauses left out), accuracy, and the
// heat map's colour scale.
#include <QTest>

#include "core/kph.h"
#include "core/session_clock.h"

// Registers the optional type so that QFETCH and the data columns can carry it.
Q_DECLARE_METATYPE(std::optional<double>)

class TestSessionFigures : public QObject {
    Q_OBJECT
private slots:
    void kphCountsOnlyTheTimeWorked()
    {
        // 10 minutes of typing, a 5 minute pause, 5 minutes more: 15 minutes of work.
        SessionClock clock;
        // Starts at 08:00 counted in seconds. The clock runs 600 s, is held for 300 s, and then
        // runs 300 s more.
        const double start = 8 * 3600.0;
        clock.start(start);
        clock.hold(start + 600);
        clock.release(start + 900);
        clock.hold(start + 1200);   // stopped: the end panel holds the clock
        // The last hold keeps the clock at 900 s however late it is read.
        QCOMPARE(clock.elapsed(start + 5000), 900.0);
        // 2250 keystrokes over 900 s: 2250 * 3600 / 900 = 9000 an hour.
        QCOMPARE(KeystrokesPerHour(2250, clock.elapsed(start + 5000)), std::optional<double>(9000.0));
    }

    void kphAcrossMidnight()
    {
        SessionClock clock;
        // Two minutes before midnight, one after: the steady clock just goes on.
        const double midnight = 86400.0;
        clock.start(midnight - 120);
        clock.hold(midnight + 60);
        // 180 s of work across the day boundary: 300 * 3600 / 180 = 6000.
        QCOMPARE(KeystrokesPerHour(300, clock.elapsed(midnight + 60)), std::optional<double>(6000.0));
    }

    void kph_data()
    {
        QTest::addColumn<qint64>("keystrokes");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<std::optional<double>>("kph");
        QTest::newRow("an hour") << qint64(9000) << 3600.0 << std::optional<double>(9000);
        // 700 * 3600 / 300 = 8400.
        QTest::newRow("five minutes") << qint64(700) << 300.0 << std::optional<double>(8400);
        QTest::newRow("nothing typed") << qint64(0) << 60.0 << std::optional<double>(0);
        // With zero or negative working time no speed exists, so the result is empty rather than 0
        // or infinity.
        QTest::newRow("no working time") << qint64(5) << 0.0 << std::optional<double>();
        QTest::newRow("a clock gone backwards") << qint64(5) << -3.0 << std::optional<double>();
    }
    void kph()
    {
        QFETCH(qint64, keystrokes);
        QFETCH(double, seconds);
        QFETCH(std::optional<double>, kph);
        QCOMPARE(KeystrokesPerHour(keystrokes, seconds), kph);
    }

    void accuracy_data()
    {
        QTest::addColumn<qint64>("keystrokes");
        QTest::addColumn<qint64>("wrong");
        QTest::addColumn<std::optional<double>>("percent");
        QTest::newRow("all right") << qint64(40) << qint64(0) << std::optional<double>(100);
        // (200 - 5) / 200 * 100 = 97.5.
        QTest::newRow("5 of 200 wrong") << qint64(200) << qint64(5) << std::optional<double>(97.5);
        QTest::newRow("all wrong") << qint64(3) << qint64(3) << std::optional<double>(0);
        // With no keystrokes the accuracy is empty, not 100 % or 0 %.
        QTest::newRow("nothing typed") << qint64(0) << qint64(0) << std::optional<double>();
    }
    void accuracy()
    {
        QFETCH(qint64, keystrokes);
        QFETCH(qint64, wrong);
        QFETCH(std::optional<double>, percent);
        QCOMPARE(AccuracyPercent(keystrokes, wrong), percent);
    }

    void heatColourFollowsItsScale_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QList<int>>("rgb");
        QTest::newRow("0 %: green") << 0.0 << QList<int>{59, 178, 115};
        // Halfway points are the mean of their end colours rounded half up: (178 + 193) / 2 =
        // 185.5 gives 186 here, and (255 + 214) / 2 = 234.5 gives 235 in the 75 % row.
        QTest::newRow("25 %: half way to amber") << 0.25 << QList<int>{157, 186, 92};
        QTest::newRow("50 %: amber") << 0.5 << QList<int>{255, 193, 69};
        QTest::newRow("75 %: half way to red") << 0.75 << QList<int>{235, 117, 55};
        QTest::newRow("100 %: red") << 1.0 << QList<int>{214, 40, 40};
        // Rates outside 0..1 clamp to the end colours.
        QTest::newRow("below the scale") << -0.3 << QList<int>{59, 178, 115};
        QTest::newRow("above the scale") << 1.7 << QList<int>{214, 40, 40};
    }
    void heatColourFollowsItsScale()
    {
        QFETCH(double, rate);
        QFETCH(QList<int>, rgb);
        const HeatColour c = ErrorRateColour(rate);
        QCOMPARE((QList<int>{c.red, c.green, c.blue}), rgb);
    }

    void errorRateOfAKey()
    {
        // 5 of 20 presses wrong gives 0.25.
        QCOMPARE(ErrorRate(20, 5), std::optional<double>(0.25));
        QCOMPARE(ErrorRate(0, 0), std::optional<double>());   // never pressed: no rate, not 0 %
    }
};

QTEST_APPLESS_MAIN(TestSessionFigures)
#include "test_session_figures.moc"
