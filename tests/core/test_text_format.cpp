// Numbers as the user types them and as the program shows them, the session clock's
// duration text, and the history's date.
#include <QDate>
#include <QTest>
#include <limits>

#include "core/clock.h"
#include "store/practice_db.h"
#include "core/text_format.h"

class TestTextFormat : public QObject {
    Q_OBJECT

private slots:
    // NumericValue reads only a leading number. Blanks (space, tab, line feed) are skipped
    // anywhere inside it; then come an optional sign, digits with at most one point, and an
    // optional exponent. The first other character ends the number, so " 1 2 . 5 " gives 12.5,
    // "1,5" gives 1 and "12.5.3" stops at the second point with 12.5.
    void numericValueReadsTheLeadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("whole") << "12" << 12.0;
        QTest::newRow("blanks anywhere") << " 1 2 . 5 " << 12.5;
        QTest::newRow("tab and line feed") << "\t7\n" << 7.0;
        QTest::newRow("trailing letters") << "12abc" << 12.0;
        QTest::newRow("comma ends the number") << "1,5" << 1.0;
        QTest::newRow("second point ends it") << "12.5.3" << 12.5;
        QTest::newRow("no number") << "abc" << 0.0;
        // Any other character before the number gives 0. This includes full-width digits, which
        // are not ASCII digits.
        QTest::newRow("Chinese first") << "第12" << 0.0;
        QTest::newRow("full-width digits") << "１２" << 0.0;
        QTest::newRow("negative") << "-3" << -3.0;
        QTest::newRow("sign apart from digits") << "- 3" << -3.0;
        QTest::newRow("plus and point") << "+.5" << 0.5;
        QTest::newRow("point first") << ".25" << 0.25;
        QTest::newRow("point alone") << "." << 0.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        // Only one sign is read, so "--3" has no digits after its sign and gives 0, while "- 3"
        // gives -3 because the blank is skipped.
        QTest::newRow("two signs") << "--3" << 0.0;
        QTest::newRow("trailing point") << "7." << 7.0;
        // The exponent letter may be e or D, so "1D2" is 1 × 10^2 = 100. An exponent with no
        // digits is ignored and the mantissa stands: "1e" gives 1, and "4e+x" gives 4.
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("exponent with D") << "1D2" << 100.0;
        QTest::newRow("negative exponent") << "25e-1" << 2.5;
        QTest::newRow("exponent without digits") << "1e" << 1.0;
        QTest::newRow("exponent sign without digits") << "4e+x" << 4.0;
        // Out-of-range results never become infinity: overflow saturates at the largest double and
        // underflow gives 0.
        QTest::newRow("too large saturates") << "1e999" << std::numeric_limits<double>::max();
        QTest::newRow("too small is 0") << "1e-999" << 0.0;
        // Range is judged on the whole value, not on the written exponent. Four hundred nines
        // times 10^-3 is still about 10^397, so it saturates; 400 zeros after the point, then 1e3,
        // is about 10^-398, so it gives 0.
        QTest::newRow("too many digits for a small exponent") << QString(400, QLatin1Char('9')) + "e-3"
                                                                << std::numeric_limits<double>::max();
        QTest::newRow("too many zeros for a large exponent") << "0." + QString(400, QLatin1Char('0')) + "1e3"
                                                               << 0.0;
        QTest::newRow("long figure") << "123456789012.34" << 123456789012.34;
    }
    void numericValueReadsTheLeadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // QCOMPARE on doubles is fuzzy, so a long figure such as 123456789012.34 matches without
        // needing an exact binary equality.
        QCOMPARE(NumericValue(text), value);
    }

    // RoundHalfEven sends exact halves to the even neighbour and everything else to the nearest
    // integer, symmetrically for negatives: -2.5 gives -2 and -3.5 gives -4.
    void roundingTakesHalvesToEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("rounded");
        QTest::newRow("0.5") << 0.5 << qint64(0);
        QTest::newRow("1.5") << 1.5 << qint64(2);
        QTest::newRow("2.5") << 2.5 << qint64(2);
        QTest::newRow("3.5") << 3.5 << qint64(4);
        QTest::newRow("-2.5") << -2.5 << qint64(-2);
        QTest::newRow("-3.5") << -3.5 << qint64(-4);
        QTest::newRow("just under a half") << 2.4999 << qint64(2);
        QTest::newRow("just over a half") << 2.5001 << qint64(3);
        // NaN maps to 0.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    }
    void roundingTakesHalvesToEven()
    {
        QFETCH(double, value);
        QFETCH(qint64, rounded);
        QCOMPARE(RoundHalfEven(value), rounded);
    }

    // Text is read as in NumericValue, rounded half to even, then clamped to the int16 range:
    // "40000" gives 32767, "-40000" gives -32768, and "1e300" gives 32767.
    void textBecomesASixteenBitWholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("half down to even") << "2.5" << 2;
        QTest::newRow("half up to even") << "3.5" << 4;
        QTest::newRow("blanks") << " 1 0 " << 10;
        QTest::newRow("letters after") << "12abc" << 12;
        QTest::newRow("no number") << "x" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("top of the range") << "32767" << 32767;
        QTest::newRow("above the range") << "40000" << 32767;
        QTest::newRow("below the range") << "-40000" << -32768;
        QTest::newRow("huge") << "1e300" << 32767;
    }
    void textBecomesASixteenBitWholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(int(WholeNumber16(text)), number);
    }

    // ShortestDecimal runs while the rows are built, so the column already holds its text. Floats
    // show up to 7 significant digits (10/3 gives "3.333333", 2/3 gives "0.6666667"). Doubles show
    // up to 15 digits, so 0.1 + 0.2 prints as "0.3" and 1/3 gives fifteen threes.
    void numbersAreShownInTheirShortestForm_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("single 12.5") << ShortestDecimal(12.5f) << "12.5";
        QTest::newRow("single -3") << ShortestDecimal(-3.0f) << "-3";
        QTest::newRow("single 5") << ShortestDecimal(5.0f) << "5";
        QTest::newRow("single 0.1") << ShortestDecimal(0.1f) << "0.1";
        QTest::newRow("single 10/3") << ShortestDecimal(10.0f / 3.0f) << "3.333333";
        QTest::newRow("single 2/3") << ShortestDecimal(2.0f / 3.0f) << "0.6666667";
        QTest::newRow("single 87.45") << ShortestDecimal(87.45f) << "87.45";
        // Very small and very large values stay in plain notation, never in exponent form.
        QTest::newRow("single small") << ShortestDecimal(0.0000001f) << "0.0000001";
        QTest::newRow("single large") << ShortestDecimal(1.0e10f) << "10000000000";
        // Negative zero is shown without a sign.
        QTest::newRow("single minus zero") << ShortestDecimal(-0.0f) << "0";
        QTest::newRow("double 0.1 + 0.2") << ShortestDecimal(0.1 + 0.2) << "0.3";
        QTest::newRow("double 1/3") << ShortestDecimal(1.0 / 3.0) << "0.333333333333333";
        QTest::newRow("double 100") << ShortestDecimal(100.0) << "100";
        QTest::newRow("double -12.5") << ShortestDecimal(-12.5) << "-12.5";
        QTest::newRow("int -3") << ShortestDecimal(-3) << "-3";
        QTest::newRow("int 0") << ShortestDecimal(0) << "0";
    }
    void numbersAreShownInTheirShortestForm()
    {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        QCOMPARE(shown, expected);
    }

    // DurationText splits seconds into whole minutes and remaining seconds, neither padded: 125
    // gives "2:5". Minutes never roll over into hours, so 3600 gives "60:0", and a negative count
    // is shown as "0:0".
    void durationIsMinutesAndSecondsWithoutLeadingZeros_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing yet") << qint64(0) << "0:0";
        QTest::newRow("seconds only") << qint64(5) << "0:5";
        QTest::newRow("two minutes five") << qint64(125) << "2:5";
        QTest::newRow("4:58") << qint64(298) << "4:58";
        QTest::newRow("an hour") << qint64(3600) << "60:0";
        QTest::newRow("clock set back") << qint64(-5) << "0:0";
    }
    void durationIsMinutesAndSecondsWithoutLeadingZeros()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(DurationText(seconds), text);
    }

    // HistoryDate pads month and day to two digits and drops the year, so the same day in
    // different years gives the same text.
    void historyDateIsTwoDigitMonthAndDay_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("leading zeros") << QDate(2026, 3, 7) << "03月07日";
        QTest::newRow("year end") << QDate(2025, 12, 31) << "12月31日";
        QTest::newRow("same day, other year") << QDate(2031, 12, 31) << "12月31日";
    }
    void historyDateIsTwoDigitMonthAndDay()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(HistoryDate(date), text);
    }
};

QTEST_GUILESS_MAIN(TestTextFormat)
#include "test_text_format.moc"
