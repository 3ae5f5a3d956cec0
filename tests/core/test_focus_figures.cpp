// Figures of the range 针对练习: they keep the drill's digit settings, look like amounts
// (Benford first digits, no long runs), carry about a third focus pairs, come again from the
// same seed, and are the random range's own when there is no focus.
#include <QTest>

#include "core/digit_string.h"
#include "core/exam/exam.h"
#include "core/focus_figures.h"
#include "core/random.h"
#include "core/session_state.h"

namespace {

SessionState focusState(int intDigits, int decDigits, std::vector<KeyPair> focus)
{
    SessionState s;
    FillKeyGroups(s);
    FillRangeNames(s);
    s.gRangeName = kFocusRangeName;
    s.gIntDigits = static_cast<int16_t>(intDigits);
    s.gDecDigits = static_cast<int16_t>(decDigits);
    s.gFocusPairs = std::move(focus);
    return s;
}

KeyPair pairOf(char from, char to) { return {TimedKeyOf(QChar(from)), TimedKeyOf(QChar(to))}; }

// The figure's keys, Enter after it included.
std::vector<int> keysOf(const QString& figure)
{
    std::vector<int> keys;
    for (QChar c : figure)
        keys.push_back(TimedKeyOf(c));
    keys.push_back(kEnterKey);
    return keys;
}

struct PairShare {
    int pairs = 0;
    int focus = 0;
    double share() const { return pairs ? double(focus) / pairs : 0; }
};
void countPairs(PairShare& share, const QString& figure, const std::vector<KeyPair>& focus)
{
    const std::vector<int> keys = keysOf(figure);
    for (size_t i = 1; i < keys.size(); ++i) {
        ++share.pairs;
        for (const KeyPair& p : focus)
            if (p.from == keys[i - 1] && p.to == keys[i])
                ++share.focus;
    }
}

int longestRun(const QString& figure)
{
    int longest = 0, run = 0;
    for (qsizetype i = 0; i < figure.size(); ++i) {
        run = i > 0 && figure[i] == figure[i - 1] ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

const std::vector<KeyPair> kSlowPairs{pairOf('4', '7'), pairOf('8', '0'), pairOf('6', '\r')};

}   // namespace

Q_DECLARE_METATYPE(std::vector<KeyPair>)

class TestFocusFigures : public QObject {
    Q_OBJECT

private slots:
    // Digit settings as the drill's lists give them (0: random 3..7; 9: random 0..2).
    void figuresKeepTheDigitSettingsAndCarryAThirdFocusPairs_data()
    {
        QTest::addColumn<int>("intDigits");
        QTest::addColumn<int>("decDigits");
        QTest::addColumn<std::vector<KeyPair>>("focus");
        QTest::addColumn<double>("lowest");
        const std::vector<KeyPair> withPoint{pairOf('4', '.'), pairOf('.', '5'), pairOf('2', '2')};
        for (const auto& [a, d] : QList<QPair<int, int>>{{0, 9}, {7, 2}, {5, 0}, {3, 1}, {2, 2}, {4, 9}}) {
            // "12.34": of its five pairs two touch the point and one is Enter's; 8→0 cannot end
            // a figure, and 4→7 and 6→Enter both want its last digit: one focus pair a figure.
            const double lowest = a == 2 && d == 2 ? 0.2 : 0.27;
            QTest::addRow("%d.%d slow pairs", a, d) << a << d << kSlowPairs << lowest;
            if (d != 0)
                QTest::addRow("%d.%d pairs at the point", a, d) << a << d << withPoint << 0.27;
        }
    }
    void figuresKeepTheDigitSettingsAndCarryAThirdFocusPairs()
    {
        QFETCH(int, intDigits);
        QFETCH(int, decDigits);
        QFETCH(std::vector<KeyPair>, focus);
        QFETCH(double, lowest);
        const SessionState s = focusState(intDigits, decDigits, focus);
        StdRandom random(20240607);
        PairShare share;
        for (int i = 0; i < 2000; ++i) {
            const QString figure = MakeDigitString(s, random);
            const qsizetype point = figure.indexOf(QLatin1Char('.'));
            const qsizetype whole = point < 0 ? figure.size() : point;
            const qsizetype decimals = point < 0 ? 0 : figure.size() - point - 1;
            if (intDigits == 0)
                QVERIFY2(whole >= 3 && whole <= 7, qPrintable(figure));
            else
                QVERIFY2(whole == intDigits, qPrintable(figure));
            if (decDigits == 9)
                QVERIFY2(decimals <= 2 && (point < 0 || decimals > 0), qPrintable(figure));
            else
                QVERIFY2(decimals == decDigits, qPrintable(figure));
            QVERIFY2(figure.front() != QLatin1Char('0') && figure.back() != QLatin1Char('0'), qPrintable(figure));
            QVERIFY2(longestRun(figure) <= kLongestDigitRun, qPrintable(figure));
            countPairs(share, figure, focus);
        }
        QVERIFY2(share.share() >= lowest && share.share() <= 0.42, qPrintable(QString::number(share.share())));
    }

    // The same figures drawn from the random range carry far fewer of those pairs.
    void theRandomRangeCarriesFewFocusPairs()
    {
        SessionState s = focusState(0, 9, {});
        s.gRangeName = QStringLiteral("随机");
        StdRandom random(20240607);
        PairShare share;
        for (int i = 0; i < 2000; ++i)
            countPairs(share, MakeDigitString(s, random), kSlowPairs);
        QVERIFY2(share.share() < 0.1, qPrintable(QString::number(share.share())));
    }

    // First digits of amounts: log10(1 + 1/d), within 1.5 points on 9000 figures.
    void firstDigitsFollowBenford()
    {
        const SessionState s = focusState(0, 9, kSlowPairs);
        StdRandom random(7);
        std::array<int, 10> first{};
        const int n = 9000;
        for (int i = 0; i < n; ++i)
            ++first[size_t(MakeDigitString(s, random).front().digitValue())];
        QCOMPARE(first[0], 0);
        for (int d = 1; d <= 9; ++d) {
            const double share = double(first[size_t(d)]) / n;
            const double expected = std::log10(1.0 + 1.0 / d);
            QVERIFY2(qAbs(share - expected) < 0.015, qPrintable(QStringLiteral("%1: %2 against %3").arg(d).arg(share).arg(expected)));
        }
    }

    void benfordDraws_data()
    {
        QTest::addColumn<float>("r");
        QTest::addColumn<int>("digit");
        QTest::newRow("0") << 0.0f << 1;
        QTest::newRow("just below log10 2") << 0.301f << 1;
        QTest::newRow("log10 2") << 0.302f << 2;
        QTest::newRow("middle") << 0.5f << 3;
        QTest::newRow("top") << 0.9999f << 9;
    }
    void benfordDraws()
    {
        QFETCH(float, r);
        QFETCH(int, digit);
        QCOMPARE(BenfordDigit(r), digit);
    }

    void theSameSeedGivesTheSameFigures()
    {
        const SessionState s = focusState(0, 9, kSlowPairs);
        const auto page = [&](uint32_t seed) {
            StdRandom random(seed);
            QStringList figures;
            for (int i = 0; i < 40; ++i)
                figures << MakeDigitString(s, random);
            return figures;
        };
        QCOMPARE(page(99), page(99));
        QVERIFY(page(99) != page(100));
    }

    // The focus is the student's own: an exam, the same for a whole class, never takes it.
    void neverAnExamRange() { QVERIFY(!ExamRangeNames().contains(kFocusRangeName)); }

    // Without a focus (too few samples) the range is the random range, draw for draw.
    void noFocusIsTheRandomRange()
    {
        const SessionState focus = focusState(0, 9, {});
        SessionState plain = focusState(0, 9, {});
        plain.gRangeName = QStringLiteral("随机");
        StdRandom a(5), b(5);
        for (int i = 0; i < 200; ++i)
            QCOMPARE(MakeDigitString(focus, a), MakeDigitString(plain, b));
    }
};

QTEST_APPLESS_MAIN(TestFocusFigures)
#include "test_focus_figures.moc"
