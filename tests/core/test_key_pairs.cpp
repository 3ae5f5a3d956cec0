// A student's key and pair measures: what a session's keystrokes add (pairs, timing, the
// dropped intervals), the smoothing across sessions, confidence against the target speed,
// and which three pairs the focus names.
#include <QTest>

#include "core/key_pairs.h"

namespace {

KeyPair pairOf(char from, char to) { return {TimedKeyOf(QChar(from)), TimedKeyOf(QChar(to))}; }
const MeasureTally& pairTally(const SessionKeyTally& t, char from, char to)
{
    return t.pairs[size_t(PairIndex(pairOf(from, to)))];
}

// Types `figure` then Enter, one key every `seconds`, the figure's first key after a pause.
void typeFigure(KeystrokeTimeline& timeline, double& now, const QString& figure, double seconds)
{
    now += 2.0;
    bool first = true;
    for (QChar c : figure + QLatin1Char('\r')) {
        timeline.judged(c, true, now, first);
        first = false;
        now += seconds;
    }
}

// A student with `timed` samples of the pair at this interval and error share.
void setPair(StudentMeasures& m, char from, char to, double seconds, double errorShare, int timed = 20)
{
    Measure& p = m.pairs[size_t(PairIndex(pairOf(from, to)))];
    p.seconds = seconds;
    p.errorShare = errorShare;
    p.timed = timed;
    p.attempts = timed;
}

}   // namespace

using StudentSetUp = std::function<void(StudentMeasures&)>;
Q_DECLARE_METATYPE(std::vector<KeyPair>)
Q_DECLARE_METATYPE(QList<MeasureTally>)
Q_DECLARE_METATYPE(StudentSetUp)
Q_DECLARE_METATYPE(Measure)

class TestKeyPairs : public QObject {
    Q_OBJECT

private slots:
    void keysAreTheDigitsPointAndEnter_data()
    {
        QTest::addColumn<QChar>("expected");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << QChar('0') << 0 << "0";
        QTest::newRow("9") << QChar('9') << 9 << "9";
        QTest::newRow("point") << QChar('.') << kPointKey << ".";
        QTest::newRow("Enter") << QChar('\r') << kEnterKey << "回车";
        QTest::newRow("blank ends a figure") << QChar(' ') << kEnterKey << "回车";
        QTest::newRow("plus ends a figure") << QChar('+') << kEnterKey << "回车";
        QTest::newRow("a letter is none") << QChar('a') << -1 << "";
        QTest::newRow("minus is none") << QChar('-') << -1 << "";
    }
    void keysAreTheDigitsPointAndEnter()
    {
        QFETCH(QChar, expected);
        QFETCH(int, key);
        QFETCH(QString, label);
        QCOMPARE(TimedKeyOf(expected), key);
        QCOMPARE(TimedKeyLabel(key), label);
        if (key >= 0)
            QCOMPARE(TimedKeyFromName(TimedKeyName(key)), key);
    }

    // A figure's first key is neither timed nor paired; every later key pairs with the one
    // before, Enter after the last digit included.
    void aFigureMakesPairsFromItsSecondKey()
    {
        KeystrokeTimeline timeline;
        double now = 100;
        typeFigure(timeline, now, QStringLiteral("47.5"), 0.25);
        const SessionKeyTally t = TallyOf(timeline.samples());
        QCOMPARE(t.keys[4].attempts, 1);
        QCOMPARE(t.keys[4].timed, 0);
        QCOMPARE(pairTally(t, '4', '7').timed, 1);
        QCOMPARE(pairTally(t, '7', '.').timed, 1);
        QCOMPARE(pairTally(t, '.', '5').timed, 1);
        QCOMPARE(pairTally(t, '5', '\r').timed, 1);
        QCOMPARE(pairTally(t, '5', '\r').seconds, 0.25);
        int pairs = 0;
        for (const MeasureTally& p : t.pairs)
            pairs += p.attempts;
        QCOMPARE(pairs, 4);
        // Enter → the next figure's first key is no pair.
        typeFigure(timeline, now, QStringLiteral("12"), 0.25);
        QCOMPARE(TallyOf(timeline.samples()).pairs[size_t(PairIndex({kEnterKey, 1}))].attempts, 0);
    }

    // A wrong key counts against its pair (the key typed right before → the key expected)
    // and is not timed; the key after it has no predecessor. A deletion breaks the chain.
    void errorsCountAgainstThePairAndBreakTheChain()
    {
        KeystrokeTimeline timeline;
        timeline.judged('4', true, 10.0, true);
        timeline.judged('7', false, 10.3, false);   // 4→7 wrong
        timeline.judged('8', true, 10.6, false);    // after a wrong key: no pair
        timeline.judged('9', true, 10.9, false);    // 8→9 timed 0.3
        timeline.interrupt();
        timeline.judged('1', true, 11.2, false);    // after a deletion: no pair
        const SessionKeyTally t = TallyOf(timeline.samples());
        QCOMPARE(pairTally(t, '4', '7').attempts, 1);
        QCOMPARE(pairTally(t, '4', '7').errors, 1);
        QCOMPARE(pairTally(t, '4', '7').timed, 0);
        QCOMPARE(pairTally(t, '7', '8').attempts, 0);
        QCOMPARE(pairTally(t, '8', '9').timed, 1);
        QVERIFY(qAbs(pairTally(t, '8', '9').seconds - 0.3) < 1e-5);
        QCOMPARE(pairTally(t, '9', '1').attempts, 0);
        QCOMPARE(t.keys[7].errors, 1);
        QCOMPARE(t.keys[1].attempts, 1);
    }

    // Intervals outside 40 ms .. 12 s are dropped from the time, not from the attempts.
    void intervalsOutsideTheRangeAreDropped_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("kept");
        QTest::newRow("bounce 10 ms") << 0.010 << false;
        QTest::newRow("39 ms") << 0.039 << false;
        QTest::newRow("40 ms") << 0.040 << true;
        QTest::newRow("0.3 s") << 0.3 << true;
        QTest::newRow("12 s") << 12.0 << true;
        QTest::newRow("12.5 s") << 12.5 << false;
        QTest::newRow("a minute away") << 60.0 << false;
    }
    void intervalsOutsideTheRangeAreDropped()
    {
        QFETCH(double, seconds);
        QFETCH(bool, kept);
        KeystrokeTimeline timeline;
        timeline.judged('2', true, 50.0, true);
        timeline.judged('3', true, 50.0 + seconds, false);
        const SessionKeyTally tally = TallyOf(timeline.samples());
        const MeasureTally& p = pairTally(tally, '2', '3');
        QCOMPARE(p.attempts, 1);
        QCOMPARE(p.timed, kept ? 1 : 0);
    }

    // The first session is taken as it is; each later one is blended in with weight 0.1.
    // A session without timed samples leaves the interval; without attempts, the error share.
    void sessionsAreSmoothed_data()
    {
        QTest::addColumn<QList<MeasureTally>>("sessions");
        QTest::addColumn<double>("seconds");      // < 0: none
        QTest::addColumn<double>("errorShare");   // < 0: none
        QTest::addColumn<int>("timed");
        QTest::addColumn<int>("attempts");
        QTest::newRow("no session") << QList<MeasureTally>{} << -1.0 << -1.0 << 0 << 0;
        QTest::newRow("first taken as it is") << QList<MeasureTally>{{10, 1, 8, 3.2}} << 0.4 << 0.1 << 8 << 10;
        QTest::newRow("second blended 0.1")
            << QList<MeasureTally>{{10, 1, 8, 3.2}, {10, 0, 10, 2.0}} << 0.4 + 0.1 * (0.2 - 0.4) << 0.09 << 18 << 20;
        QTest::newRow("errors only: no interval") << QList<MeasureTally>{{4, 4, 0, 0}} << -1.0 << 1.0 << 0 << 4;
        QTest::newRow("untimed session keeps the interval")
            << QList<MeasureTally>{{5, 0, 5, 1.5}, {3, 3, 0, 0}} << 0.3 << 0.1 << 5 << 8;
        QTest::newRow("empty session changes nothing") << QList<MeasureTally>{{5, 1, 4, 2.0}, {}} << 0.5 << 0.2 << 4 << 5;
    }
    void sessionsAreSmoothed()
    {
        QFETCH(QList<MeasureTally>, sessions);
        QFETCH(double, seconds);
        QFETCH(double, errorShare);
        QFETCH(int, timed);
        QFETCH(int, attempts);
        Measure m;
        for (const MeasureTally& s : sessions)
            Blend(m, s);
        QCOMPARE(m.seconds.has_value(), seconds >= 0);
        if (seconds >= 0)
            QVERIFY2(qAbs(*m.seconds - seconds) < 1e-9, qPrintable(QString::number(*m.seconds)));
        QCOMPARE(m.errorShare.has_value(), errorShare >= 0);
        if (errorShare >= 0)
            QVERIFY2(qAbs(*m.errorShare - errorShare) < 1e-9, qPrintable(QString::number(*m.errorShare)));
        QCOMPARE(m.timed, timed);
        QCOMPARE(m.attempts, attempts);
    }

    // Confidence is the target interval (3600 s / KPH) over the smoothed one; weak below 1 or
    // above 2 % errors.
    void confidenceAgainstTheTarget_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("errorShare");
        QTest::addColumn<double>("kph");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<bool>("weak");
        QTest::newRow("at 10000 KPH") << 0.36 << 0.0 << 10000.0 << 1.0 << false;
        QTest::newRow("twice as slow") << 0.72 << 0.0 << 10000.0 << 0.5 << true;
        QTest::newRow("fast, 2 % errors") << 0.18 << 0.02 << 10000.0 << 2.0 << false;
        QTest::newRow("fast, 3 % errors") << 0.18 << 0.03 << 10000.0 << 2.0 << true;
        QTest::newRow("lower target") << 0.72 << 0.0 << 5000.0 << 1.0 << false;
    }
    void confidenceAgainstTheTarget()
    {
        QFETCH(double, seconds);
        QFETCH(double, errorShare);
        QFETCH(double, kph);
        QFETCH(double, confidence);
        QFETCH(bool, weak);
        Measure m;
        m.seconds = seconds;
        m.errorShare = errorShare;
        QVERIFY(qAbs(*Confidence(m, kph) - confidence) < 1e-9);
        QCOMPARE(IsWeak(m, kph), weak);
        QVERIFY(!Confidence(Measure{}, kph));
    }

    void theFocusNamesTheThreeWeakestPairs_data()
    {
        QTest::addColumn<StudentSetUp>("student");
        QTest::addColumn<std::vector<KeyPair>>("focus");
        QTest::addColumn<QString>("text");
        const auto evenAt = [](StudentMeasures& m) {
            for (char to : QByteArray("0123456789"))
                setPair(m, '5', to, 0.30, 0.0);
        };
        QTest::newRow("slowest first") << StudentSetUp([=](StudentMeasures& m) {
            evenAt(m);
            setPair(m, '4', '7', 0.90, 0.0);
            setPair(m, '8', '0', 0.60, 0.0);
            setPair(m, '9', '\r', 0.45, 0.0);
        }) << std::vector<KeyPair>{pairOf('4', '7'), pairOf('8', '0'), pairOf('9', '\r')}
                                       << "重点：4→7  8→0  9→回车";
        // Equal confidence: the higher error share first, then key order.
        QTest::newRow("ties") << StudentSetUp([=](StudentMeasures& m) {
            evenAt(m);
            setPair(m, '3', '3', 0.72, 0.00);
            setPair(m, '2', '1', 0.72, 0.05);
            setPair(m, '1', '2', 0.72, 0.00);
        }) << std::vector<KeyPair>{pairOf('2', '1'), pairOf('1', '2'), pairOf('3', '3')} << "重点：2→1  1→2  3→3";
        // A fast pair with many errors is weak: it comes before a slower pair that is not.
        QTest::newRow("errors make a fast pair weak") << StudentSetUp([=](StudentMeasures& m) {
            setPair(m, '1', '1', 0.30, 0.00);
            setPair(m, '2', '2', 0.30, 0.00);
            setPair(m, '3', '3', 0.20, 0.10);
            setPair(m, '4', '4', 0.10, 0.00);
        }) << std::vector<KeyPair>{pairOf('3', '3'), pairOf('1', '1'), pairOf('2', '2')} << "重点：3→3  1→1  2→2";
        // A very slow pair with four samples is not judged yet.
        QTest::newRow("too few samples of a pair") << StudentSetUp([=](StudentMeasures& m) {
            evenAt(m);
            setPair(m, '4', '7', 3.0, 0.0, kFocusMinimumSamples - 1);
            setPair(m, '8', '0', 0.60, 0.0, kFocusMinimumSamples);
        }) << std::vector<KeyPair>{pairOf('8', '0'), pairOf('5', '0'), pairOf('5', '1')} << "重点：8→0  5→0  5→1";
        QTest::newRow("new student falls back") << StudentSetUp([](StudentMeasures&) {})
                                                << std::vector<KeyPair>{} << kFocusFallbackText;
        QTest::newRow("two pairs are too few") << StudentSetUp([](StudentMeasures& m) {
            setPair(m, '4', '7', 0.90, 0.0);
            setPair(m, '8', '0', 0.60, 0.0);
            setPair(m, '1', '2', 0.60, 0.0, 2);
        }) << std::vector<KeyPair>{} << kFocusFallbackText;
    }
    void theFocusNamesTheThreeWeakestPairs()
    {
        QFETCH(StudentSetUp, student);
        QFETCH(std::vector<KeyPair>, focus);
        QFETCH(QString, text);
        StudentMeasures m;
        student(m);
        const FocusChoice chosen = ChooseFocus(m);
        QCOMPARE(chosen.pairs.size(), focus.size());
        for (size_t i = 0; i < focus.size(); ++i)
            QVERIFY2(chosen.pairs[i] == focus[i], qPrintable(PairLabel(chosen.pairs[i])));
        QCOMPARE(FocusText(chosen), text);
    }

    // A sequential scale: every step up in confidence is lighter, so the order reads without
    // telling hues apart; the ends are viridis's.
    void confidenceColoursGetLighter()
    {
        const auto lightness = [](const PairColour& c) { return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue; };
        QVERIFY(ConfidenceColour(0) == (PairColour{68, 1, 84}));
        QVERIFY(ConfidenceColour(kConfidenceScaleTop) == (PairColour{253, 231, 37}));
        QVERIFY(ConfidenceColour(5.0) == ConfidenceColour(kConfidenceScaleTop));
        QVERIFY(ConfidenceColour(-1.0) == ConfidenceColour(0));
        double before = -1;
        for (int i = 0; i <= 30; ++i) {
            const double l = lightness(ConfidenceColour(i * kConfidenceScaleTop / 30));
            QVERIFY2(l > before, qPrintable(QString::number(i)));
            before = l;
        }
    }

    void pairsAreDescribedInWords_data()
    {
        QTest::addColumn<Measure>("measure");
        QTest::addColumn<QString>("description");
        QTest::newRow("timed") << Measure{0.72, 0.031, 48, 50} << "4→7：把握度 0.50，错误率 3.1%，计时 48 次";
        QTest::newRow("never timed") << Measure{std::nullopt, 1.0, 0, 2} << "4→7：还没有计时";
    }
    void pairsAreDescribedInWords()
    {
        QFETCH(Measure, measure);
        QFETCH(QString, description);
        QCOMPARE(PairDescription({4, 7}, measure), description);
    }

    void theWeakestPairsAreNamedInWords()
    {
        StudentMeasures m;
        QVERIFY(WeakestPairsText(m).startsWith(QStringLiteral("最弱的键对：样本不足")));
        setPair(m, '4', '7', 0.72, 0.031);
        setPair(m, '8', '0', 0.36, 0.0);
        setPair(m, '9', '\r', 0.48, 0.0);
        QCOMPARE(WeakestPairsText(m), QStringLiteral("最弱的键对：4→7（把握度 0.50，错误率 3.1%）、9→回车（把握度 0.75，错误率 0.0%）、"
                                                     "8→0（把握度 1.00，错误率 0.0%）"));
    }

    // The stores keep a focus as "4-7 8-Enter"; reading back drops what names no pair,
    // repeats and a fourth pair.
    void pairListsReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("three pairs") << "4-7 8-0 9-Enter" << "4-7 8-0 9-Enter";
        QTest::newRow("point") << ".-5" << ".-5";
        QTest::newRow("none") << "" << "";
        QTest::newRow("extra blanks") << "  4-7   8-0 " << "4-7 8-0";
        QTest::newRow("a repeat") << "4-7 4-7 8-0" << "4-7 8-0";
        QTest::newRow("a fourth pair") << "1-2 2-3 3-4 4-5" << "1-2 2-3 3-4";
        QTest::newRow("no pairs in it") << "4 4-7-8 a-b 回车-1 10-1" << "";
        QTest::newRow("the label, not the name") << "9-回车 9-Enter" << "9-Enter";
    }
    void pairListsReadBack()
    {
        QFETCH(QString, text);
        QFETCH(QString, readBack);
        QCOMPARE(PairListText(PairListFromText(text)), readBack);
    }

    // A class's pairs pool the students who timed them enough, each student weighing the
    // same, and are ordered as one student's are.
    void theClassWeakestPairsPoolItsStudents()
    {
        StudentMeasures a, b, c;
        setPair(a, '4', '7', 0.60, 0.00);       // pooled with b: 0.45 s, 1.5 % errors
        setPair(b, '4', '7', 0.30, 0.03);
        setPair(a, '8', '0', 0.40, 0.00);
        setPair(c, '8', '0', 2.00, 0.50, 4);    // too few samples: left out
        setPair(c, '1', '2', 0.20, 0.00);
        setPair(c, '5', '5', 0.20, 0.00, 4);    // no student has enough: not offered
        const std::vector<ClassPair> pooled = ClassWeakestPairs({a, b, c}, 10000);
        QCOMPARE(pooled.size(), size_t(3));
        QCOMPARE(pooled[0].pair, pairOf('4', '7'));
        QCOMPARE(pooled[0].students, 2);
        QCOMPARE(*pooled[0].pooled.seconds, 0.45);
        QCOMPARE(*pooled[0].pooled.errorShare, 0.015);
        QCOMPARE(pooled[0].pooled.timed, 40);
        QCOMPARE(pooled[1].pair, pairOf('8', '0'));
        QCOMPARE(pooled[1].students, 1);
        QCOMPARE(pooled[2].pair, pairOf('1', '2'));
        QCOMPARE(ClassWeakestPairs({a, b, c}, 10000, 2).size(), size_t(2));
        QCOMPARE(ClassWeakestPairsText(pooled, 10000),
                 QStringLiteral("班级最弱的键对：4→7（把握度 0.80，错误率 1.5%，2 人）、8→0（把握度 0.90，错误率 0.0%，1 人）、"
                                "1→2（把握度 1.80，错误率 0.0%，1 人）"));
        QVERIFY(ClassWeakestPairsText({}).startsWith(QStringLiteral("班级最弱的键对：样本不足")));
    }

    // The target decides what is weak: a slow pair with no errors stops being weak against a
    // lower target, and a faster pair with errors then comes first.
    void theTargetDecidesWhatIsWeak()
    {
        StudentMeasures m;
        setPair(m, '1', '1', 0.50, 0.00);
        setPair(m, '2', '2', 0.30, 0.03);
        setPair(m, '3', '3', 0.20, 0.00);
        setPair(m, '4', '4', 0.20, 0.00);
        QCOMPARE(FocusText(ChooseFocus(m, 10000)), QStringLiteral("重点：1→1  2→2  3→3"));
        QCOMPARE(FocusText(ChooseFocus(m, 5000)), QStringLiteral("重点：2→2  1→1  3→3"));
    }

    void theTargetSpeedSetting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("kph");
        QTest::newRow("none") << "" << kDefaultTargetKph;
        QTest::newRow("8000") << "8000" << 8000.0;
        QTest::newRow("blanks around") << " 12000 " << 12000.0;
        QTest::newRow("decimal") << "7500.5" << 7500.5;
        QTest::newRow("lowest") << "1000" << 1000.0;
        QTest::newRow("too slow") << "999" << kDefaultTargetKph;
        QTest::newRow("highest") << "40000" << 40000.0;
        QTest::newRow("too fast") << "40001" << kDefaultTargetKph;
        QTest::newRow("not a number") << "快" << kDefaultTargetKph;
        QTest::newRow("negative") << "-8000" << kDefaultTargetKph;
    }
    void theTargetSpeedSetting()
    {
        QFETCH(QString, text);
        QFETCH(double, kph);
        QCOMPARE(TargetKphFromText(text), kph);
    }

    // Sessions typed with one slow pair: after the first the measures hold that session's
    // means, and the focus names the slow pair first.
    void typedSessionsFindTheSlowPair()
    {
        StudentMeasures m;
        for (int session = 0; session < 2; ++session) {
            KeystrokeTimeline timeline;
            double now = 0;
            for (int i = 0; i < 10; ++i) {
                now += 2;
                const QString figure = QStringLiteral("12347");
                for (int k = 0; k < figure.size(); ++k) {
                    if (k > 0)
                        now += figure[k] == QLatin1Char('7') ? 0.9 : 0.3;
                    timeline.judged(figure[k], true, now, k == 0);
                }
            }
            m.blend(TallyOf(timeline.samples()));
        }
        QVERIFY(qAbs(*m.pairs[size_t(PairIndex(pairOf('4', '7')))].seconds - 0.9) < 1e-5);
        QVERIFY(qAbs(*m.pairs[size_t(PairIndex(pairOf('1', '2')))].seconds - 0.3) < 1e-5);
        QCOMPARE(m.pairs[size_t(PairIndex(pairOf('1', '2')))].timed, 20);
        QCOMPARE(FocusText(ChooseFocus(m)), QStringLiteral("重点：4→7  1→2  2→3"));
    }
};

QTEST_APPLESS_MAIN(TestKeyPairs)
#include "test_key_pairs.moc"
