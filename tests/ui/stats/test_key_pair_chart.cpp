// The pair chart of the statistics window: one cell per from → to pair, coloured by
// confidence, each with its figures in words for a screen reader and the error share on
// hover; the three weakest pairs named below; and the window showing the student's own.
#include <QLabel>
#include <QTest>
#include <memory>

#include "store/key_measures_store.h"
#include "store/practice_db.h"
#include "support/fakes.h"
#include "ui/common/fonts.h"
#include "ui/stats/key_pair_chart.h"
#include "ui/stats/statistics_window.h"
#include "ui/storage/practice_file.h"
#include "support/session_recording.h"
#include "ui/storage/recording.h"

namespace {

StudentMeasures ThreeWeakPairs()
{
    StudentMeasures m;
    // Each call overwrites the slot PairIndex gives for that pair, so every pair not set here
    // keeps the default of StudentMeasures.
    const auto set = [&](KeyPair p, double seconds, double errors) {
        m.pairs[size_t(PairIndex(p))] = {seconds, errors, 30, 30};
    };
    set({1, 2}, 0.30, 0.0);
    set({4, 7}, 0.72, 0.031);
    set({8, 0}, 0.60, 0.0);
    set({9, kEnterKey}, 0.45, 0.0);
    // The 3→3 pair has no seconds and 0 in its third field, and the tests below expect the chart
    // to describe it as not yet timed.
    m.pairs[size_t(PairIndex({3, 3}))] = {std::nullopt, 1.0, 0, 2};
    return m;
}

// Reads a cell's colour back from its style sheet: "background:" is 11 characters long, so `at`
// points just past the colon, and the next 7 characters must be a "#rrggbb" name for QColor to
// parse it.
QColor Background(QLabel* cell)
{
    const QString style = cell->styleSheet();
    const int at = style.indexOf(QStringLiteral("background:")) + 11;
    return QColor(style.mid(at, 7));
}

}   // namespace

class TestKeyPairChart : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test slot, so every chart built in this class uses the installed
    // substitutions.
    void initTestCase() { InstallFontSubstitutions(); }

    void everyCellIsNamedAndDescribed()
    {
        KeyPairChart chart;
        chart.setMeasures(ThreeWeakPairs());
        // Walks every pair index, so a cell with no name or an empty description fails here
        // whatever its measures are.
        for (int p = 0; p < kKeyPairCount; ++p) {
            QLabel* cell = chart.cell(PairAt(p));
            QCOMPARE(cell->accessibleName(), PairLabel(PairAt(p)));
            QVERIFY(!cell->accessibleDescription().isEmpty());
        }
        QLabel* slow = chart.cell({4, 7});
        // The error share 0.031 set in ThreeWeakPairs shows as 3.1%, and the 30 timings as 30.
        QCOMPARE(slow->accessibleDescription(), QStringLiteral("4→7：把握度 0.50，错误率 3.1%，计时 30 次"));
        QVERIFY(slow->toolTip().contains(QStringLiteral("错误率 3.1%")));
        // An untimed pair gets the same short text as its description and as its tooltip, with no
        // figures.
        QCOMPARE(chart.cell({3, 3})->accessibleDescription(), QStringLiteral("3→3：还没有计时"));
        QCOMPARE(chart.cell({3, 3})->toolTip(), QStringLiteral("3→3：还没有计时"));
    }

    // The slower pair is darker; untimed pairs are grey; weak pairs carry a mark too.
    void cellsAreColouredByConfidence()
    {
        KeyPairChart chart;
        chart.setMeasures(ThreeWeakPairs());
        // Perceived brightness from the usual 0.299, 0.587 and 0.114 weights, so "darker" does not
        // depend on which channel changes.
        const auto lightness = [](const QColor& c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue(); };
        const QColor slow = Background(chart.cell({4, 7}));
        const QColor fast = Background(chart.cell({1, 2}));
        QVERIFY2(lightness(slow) < lightness(fast), qPrintable(slow.name() + QLatin1Char(' ') + fast.name()));
        const PairColour expected = ConfidenceColour(0.5);
        QCOMPARE(slow, QColor(expected.red, expected.green, expected.blue));
        // Pair 6→6 is never set, so it keeps default measures and must get this fixed grey.
        QCOMPARE(Background(chart.cell({6, 6})), QColor(214, 219, 226));
        // The weak 4→7 pair carries a visible mark in its text, while the fast 1→2 pair carries
        // none, so colour is not its only sign.
        QVERIFY(!chart.cell({4, 7})->text().isEmpty());
        QVERIFY(chart.cell({1, 2})->text().isEmpty());
    }

    void theWeakestAreNamed()
    {
        KeyPairChart chart;
        // Before any measures are set, the weakest-pairs text reports too few samples instead of
        // naming pairs.
        QVERIFY(chart.weakestText().contains(QStringLiteral("样本不足")));
        chart.setMeasures(ThreeWeakPairs());
        // 4→7 is both the slowest at 0.72 s and the only timed pair with errors, so it must come
        // first. 8→0 and 9→Enter only need to appear, and 1→2 at 0.30 s is not checked.
        QVERIFY2(chart.weakestText().startsWith(QStringLiteral("最弱的键对：4→7（")), qPrintable(chart.weakestText()));
        QVERIFY(chart.weakestText().contains(QStringLiteral("8→0")));
        QVERIFY(chart.weakestText().contains(QStringLiteral("9→回车")));
    }

    // The statistics window shows the logged-in student's measures beside the heat map.
    void theWindowShowsTheStudentsPairs()
    {
        TestContext t;
        t.openPracticeDatabase();
        t.state.gUserClass = QStringLiteral("会计一班");
        t.state.gUserName = QStringLiteral("王小明");
        t.state.gModuleName = QStringLiteral("台帐录入");
        t.state.gRangeName = QStringLiteral("随机");
        KeystrokeTally tally;
        // The clock starts at 10 and each round adds 2 s, then 0.9 s before 7 and 0.3 s before
        // Enter. The last argument is true only on the first key of a round.
        double now = 10;
        for (int i = 0; i < 6; ++i) {
            now += 2;
            tally.timing().judged(QChar(u'4'), true, now, true);
            tally.timing().judged(QChar(u'7'), true, now += 0.9, false);
            tally.timing().judged(QChar(u'\r'), true, now += 0.3, false);
        }
        // The tally becomes the session's statistics over 60 seconds of work, and recording must
        // succeed for the window to find them.
        QVERIFY(RecordTestSession(t.ctx, {.duration = QStringLiteral("5:0")}, StatisticsOf(tally, 60)));
        StatisticsWindow window(t.ctx, nullptr);
        auto* chart = window.findChild<KeyPairChart*>(QStringLiteral("keyPairChart"));
        QVERIFY(chart);
        // Six rounds give exactly six timings of 4→7.
        QCOMPARE(chart->measures().pairs[size_t(PairIndex({4, 7}))].timed, 6);
        // With six timings instead of the thirty in ThreeWeakPairs, the description opens with a
        // confidence of 0.40.
        QVERIFY(chart->cell({4, 7})->accessibleDescription().startsWith(QStringLiteral("4→7：把握度 0.40")));
    }
};

// QTEST_MAIN supplies main(), which runs initTestCase first and then each private slot in order.
QTEST_MAIN(TestKeyPairChart)
#include "test_key_pair_chart.moc"
