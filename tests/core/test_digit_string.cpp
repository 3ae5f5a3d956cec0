// The figure generator: shape of figures for every range and digit setting, the exact order
// in which random numbers are drawn, and the spread of decimal digits when they are random.
#include <QSet>
#include <QTest>

#include "core/digit_string.h"
#include "core/random.h"
#include "core/session_state.h"
#include "support/fakes.h"

namespace {

const QString kRandom = QStringLiteral("随机");
const QString kColumns = QStringLiteral("垂直单指");
const QString kZeroColumns = QStringLiteral("0+垂直单指");
const QString kRows = QStringLiteral("水平");
const QString kZeroRows = QStringLiteral("0+水平");

// The digits a figure of each range may be drawn from: one of these groups per figure.
QStringList groupsOf(const QString& range)
{
    if (range == kColumns)
        return {"147", "258", "369"};
    if (range == kZeroColumns)
        return {"0147", "0258", "0369"};
    if (range == kRows)
        return {"123", "456", "789"};
    if (range == kZeroRows)
        return {"0123", "0456", "0789"};
    return {"0123456789"};
}

SessionState filledState(const QString& range, int intDigits, int decDigits)
{
    SessionState s;
    FillKeyGroups(s);
    FillRangeNames(s);
    s.gRangeName = range;
    s.gIntDigits = static_cast<int16_t>(intDigits);
    s.gDecDigits = static_cast<int16_t>(decDigits);
    return s;
}

// Checks one figure against its settings; returns what is wrong, empty when it is right.
QString shapeFault(const QString& figure, const QString& range, int intDigits, int decDigits)
{
    const int point = figure.indexOf(QLatin1Char('.'));
    const QString integerPart = point < 0 ? figure : figure.left(point);
    const QString decimalPart = point < 0 ? QString() : figure.mid(point + 1);
    if (point >= 0 && decimalPart.isEmpty())
        return QStringLiteral("a point with no decimal digits");
    if (figure.count(QLatin1Char('.')) > 1)
        return QStringLiteral("two points");
    if (intDigits == 0 ? (integerPart.size() < 3 || integerPart.size() > 7) : integerPart.size() != intDigits)
        return QStringLiteral("integer part of %1 digits").arg(integerPart.size());
    if (decDigits == 9 ? decimalPart.size() > 2 : decimalPart.size() != decDigits)
        return QStringLiteral("decimal part of %1 digits").arg(decimalPart.size());
    const QString digits = integerPart + decimalPart;
    bool oneGroup = false;
    for (const QString& group : groupsOf(range)) {
        bool all = true;
        for (QChar c : digits)
            all = all && group.contains(c);
        oneGroup = oneGroup || all;
    }
    if (!oneGroup)
        return QStringLiteral("digits from more than one key group");
    if (range == kRandom && (digits.front() == QLatin1Char('0') || digits.back() == QLatin1Char('0')))
        return QStringLiteral("a random figure that begins or ends with 0");
    return {};
}

}   // namespace

class TestDigitString : public QObject {
    Q_OBJECT

private slots:
    void figuresHaveTheirShape_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("intDigits");
        QTest::addColumn<int>("decDigits");
        const QList<QPair<int, int>> settings{{0, 0}, {1, 0}, {3, 2}, {0, 9}, {5, 1}, {7, 2}, {2, 9}, {1, 1}};
        for (const QString& range : {kRandom, kColumns, kZeroColumns, kRows, kZeroRows})
            for (const auto& [a, d] : settings)
                QTest::addRow("%s %d.%d", qPrintable(range), a, d) << range << a << d;
    }
    void figuresHaveTheirShape()
    {
        QFETCH(QString, range);
        QFETCH(int, intDigits);
        QFETCH(int, decDigits);
        const SessionState s = filledState(range, intDigits, decDigits);
        StdRandom rnd(2024);
        for (int i = 0; i < 500; ++i) {
            const QString figure = MakeDigitString(s, rnd);
            const QString fault = shapeFault(figure, range, intDigits, decDigits);
            QVERIFY2(fault.isEmpty(), qPrintable(figure + QStringLiteral(": ") + fault));
        }
    }

    // The draws, one by one: the integer digits, the decimal digits, the group once, then a
    // digit (or position) per character. A replayed sequence gives the same page.
    void randomNumbersAreDrawnInOrder_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("intDigits");
        QTest::addColumn<int>("decDigits");
        QTest::addColumn<QList<float>>("draws");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("drawsUsed");

        // a = Int(0*5)+3 = 3; x = Int(0.5*9) = 4 -> 2 decimals; row Int(0.4*3)+4 = 5 ("0456+");
        // positions Int(r*3)+2: 0 -> '4', 0.5 -> '5', 0.9 -> '6'.
        QTest::newRow("rows, random lengths") << kRows << 0 << 9 << QList<float>{0.0f, 0.5f, 0.4f, 0.0f, 0.5f, 0.9f, 0.9f, 0.0f}
                                              << "456.64" << 8;
        // x = Int(0.05*9) = 0 -> no decimals; x = 0.12*9 = 1.08 -> one decimal.
        QTest::newRow("random decimals: none") << kColumns << 2 << 9 << QList<float>{0.05f, 0.0f, 0.0f, 0.99f} << "17" << 4;
        QTest::newRow("random decimals: one") << kColumns << 2 << 9 << QList<float>{0.12f, 0.99f, 0.0f, 0.4f, 0.7f}
                                              << "36.9" << 5;
        QTest::newRow("random decimals: two at x=4") << kColumns << 1 << 9 << QList<float>{4.0f / 9.0f + 0.001f, 0.34f, 0.0f, 0.0f, 0.0f}
                                                     << "2.22" << 5;
        // Positions 1 to 4 take in the 0 key: all-zero figures are possible.
        QTest::newRow("zero rows, all zeros") << kZeroRows << 3 << 0 << QList<float>{0.0f, 0.0f, 0.0f, 0.0f} << "000" << 4;
        QTest::newRow("zero columns, 00.00") << kZeroColumns << 2 << 2 << QList<float>{0.7f, 0.1f, 0.2f, 0.0f, 0.24f}
                                             << "00.00" << 5;
        QTest::newRow("zero columns, 0 at both ends") << kZeroColumns << 3 << 0 << QList<float>{0.5f, 0.0f, 0.99f, 0.0f}
                                                      << "080" << 4;
        // Random: first and last digit Int(r*9)+1, the others Int(r*10).
        QTest::newRow("random, 0 inside only") << kRandom << 3 << 0 << QList<float>{0.0f, 0.0f, 0.0f} << "101" << 3;
        QTest::newRow("random, top of each draw") << kRandom << 2 << 1 << QList<float>{0.999f, 0.999f, 0.999f} << "99.9" << 3;
        // One digit is both the first and the last: a single draw, 1 to 9.
        QTest::newRow("random, one digit") << kRandom << 1 << 0 << QList<float>{0.0f, 0.77f} << "1" << 1;
        // An unknown range still draws the lengths first, then answers "".
        QTest::newRow("unknown range draws the lengths") << QStringLiteral("教师") << 0 << 9 << QList<float>{0.1f, 0.1f, 0.7f}
                                                         << "" << 2;
        // The teacher's range before the pairs are known: the random range's figures.
        QTest::newRow("teacher's range without pairs is random") << QStringLiteral("教师指定") << 3 << 0
                                                                 << QList<float>{0.0f, 0.0f, 0.0f} << "101" << 3;
        QTest::newRow("empty range, fixed lengths") << QString() << 4 << 2 << QList<float>{0.3f} << "" << 0;
    }
    void randomNumbersAreDrawnInOrder()
    {
        QFETCH(QString, range);
        QFETCH(int, intDigits);
        QFETCH(int, decDigits);
        QFETCH(QList<float>, draws);
        QFETCH(QString, expected);
        QFETCH(int, drawsUsed);
        const SessionState s = filledState(range, intDigits, decDigits);
        ScriptedRandom rnd;
        rnd.script.assign(draws.begin(), draws.end());
        QCOMPARE(MakeDigitString(s, rnd), expected);
        QCOMPARE(static_cast<int>(draws.size() - rnd.script.size()), drawsUsed);
    }

    void randomDecimalsComeOneTwoFiveInNine()
    {
        const SessionState s = filledState(kRandom, 3, 9);
        StdRandom rnd(7);
        const int figures = 90000;
        int count[3] = {0, 0, 0};
        for (int i = 0; i < figures; ++i) {
            const QString f = MakeDigitString(s, rnd);
            const int point = f.indexOf(QLatin1Char('.'));
            const int decimals = point < 0 ? 0 : static_cast<int>(f.size()) - point - 1;
            QVERIFY2(decimals >= 0 && decimals <= 2, qPrintable(f));
            ++count[decimals];
        }
        // Expected 10000, 30000 and 50000; a fault in the thresholds moves one ninth (10000).
        QVERIFY2(qAbs(count[0] - 10000) < 600, qPrintable(QString::number(count[0])));
        QVERIFY2(qAbs(count[1] - 30000) < 900, qPrintable(QString::number(count[1])));
        QVERIFY2(qAbs(count[2] - 50000) < 900, qPrintable(QString::number(count[2])));
    }

    void everyKeyOfTheGroupIsDrawn_data()
    {
        QTest::addColumn<QString>("range");
        QTest::newRow("columns") << kColumns;
        QTest::newRow("zero columns") << kZeroColumns;
        QTest::newRow("rows") << kRows;
        QTest::newRow("zero rows") << kZeroRows;
        QTest::newRow("random") << kRandom;
    }
    // No key is left out (a position range one short would never draw the last key).
    void everyKeyOfTheGroupIsDrawn()
    {
        QFETCH(QString, range);
        const SessionState s = filledState(range, 4, 2);
        StdRandom rnd(99);
        QSet<QString> groupsSeen;
        QSet<QChar> digitsSeen;
        for (int i = 0; i < 3000; ++i) {
            const QString f = MakeDigitString(s, rnd);
            for (QChar c : f)
                if (c != QLatin1Char('.'))
                    digitsSeen.insert(c);
            for (const QString& g : groupsOf(range))
                if (std::all_of(f.begin(), f.end(), [&](QChar c) { return c == QLatin1Char('.') || g.contains(c); }))
                    groupsSeen.insert(g);
        }
        QCOMPARE(groupsSeen.size(), groupsOf(range).size());
        QString all = groupsOf(range).join(QString());
        for (QChar c : all)
            QVERIFY2(digitsSeen.contains(c), qPrintable(QString(c)));
    }

    void unknownRangesGiveNoFigure_data()
    {
        QTest::addColumn<QString>("range");
        QTest::newRow("a range's name cut short") << QStringLiteral("教师");
        QTest::newRow("empty") << QString();
        QTest::newRow("a blank too many") << QStringLiteral("水平 ");
        QTest::newRow("a list position") << QStringLiteral("4");
    }
    void unknownRangesGiveNoFigure()
    {
        QFETCH(QString, range);
        for (const int decDigits : {0, 2, 9}) {
            const SessionState s = filledState(range, 0, decDigits);
            StdRandom rnd(5);
            QCOMPARE(MakeDigitString(s, rnd), QString());
        }
    }

    // The games leave their level, count and mode behind; the rows stay rows.
    void rowsAfterAGameSessionAreStillRows()
    {
        SessionState s = filledState(kRows, 3, 2);
        s.gLevel = 7;
        s.gItemCount = 36;
        s.gGameMode = 1;
        s.gDecDigitsIndex = 3;
        StdRandom rnd(11);
        for (int i = 0; i < 300; ++i) {
            const QString f = MakeDigitString(s, rnd);
            QVERIFY2(shapeFault(f, kRows, 3, 2).isEmpty(), qPrintable(f));
        }
    }

    // Pages are reseeded from the time of day: the same reading gives the same figures,
    // another reading others, and every draw stays inside [0, 1).
    void seedingFromTheClockRepeatsOrVariesThePage()
    {
        const SessionState s = filledState(kRandom, 0, 9);
        const auto page = [&](double seed) {
            StdRandom rnd;
            rnd.seed(seed);
            QStringList figures;
            for (int i = 0; i < 40; ++i)
                figures << MakeDigitString(s, rnd);
            return figures;
        };
        QCOMPARE(page(30000.25), page(30000.25));
        QVERIFY(page(30000.25) != page(30001.25));
        QVERIFY(page(0.5) != page(0.75));   // fractions of a second count too
        StdRandom rnd;
        rnd.seed(86399.999);
        for (int i = 0; i < 100000; ++i) {
            const float r = rnd.next();
            QVERIFY(r >= 0.0f && r < 1.0f);
        }
    }

    void recordWithoutTablesGivesNoFigureInsteadOfCrashing()
    {
        SessionState s;   // start-up has not filled the key groups
        s.gRangeName = kRows;
        s.gIntDigits = 3;
        StdRandom rnd(3);
        QCOMPARE(MakeDigitString(s, rnd), QString());
    }
};

QTEST_GUILESS_MAIN(TestDigitString)
#include "test_digit_string.moc"
