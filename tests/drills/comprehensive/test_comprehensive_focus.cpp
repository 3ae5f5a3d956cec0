// The comprehensive drill's range 针对练习: offered last, its focus (or the fallback) in a
// status slot wide enough for it, and every judged character timed against the source
// character it faces, a figure's first one untimed and a deletion breaking the chain.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/key_pairs.h"
#include "store/store_links.h"
#include "store/key_measures_store.h"
#include "store/practice_db.h"
#include "drills/comprehensive/comprehensive_rules.h"
#include "drills/comprehensive/comprehensive_window.h"
#include "support/window_driver.h"
#include "ui/common/fonts.h"

namespace {

const Student kStudent{QStringLiteral("会计一班"), QStringLiteral("王小明")};

struct Drill : WindowDriver<ComprehensiveWindow> {
    Drill()
    {
        t.openPracticeDatabase();
        t.state.gUserClass = kStudent.userClass;
        t.state.gUserName = kStudent.userName;
        t.state.gModuleName = DrillName::Comprehensive;
        open(new ComprehensiveWindow(t.ctx, &mainWindow));
    }
    QComboBox* list(const QString& name) const { return child<QComboBox>(name); }
    void start(const QString& range)
    {
        list(QStringLiteral("ComFw"))->setCurrentText(range);
        child<QLineEdit>(QStringLiteral("TxtSj"))->setText(QStringLiteral("5"));
        key(Qt::Key_Return);
        key(Qt::Key_F2);
    }
    QChar expected() const { return w->sheet().source().at(w->sheet().entry().size()); }
    // Types the next character right after `seconds` on the fake clock.
    void typeRight(double seconds)
    {
        t.clock.advance(seconds);
        type(QString(expected()));
    }
    // The label shows all of its text.
    bool fits(const QString& label) const
    {
        auto* l = child<QLabel>(label);
        // Whole, and inside the status bar, not cut off at its end.
        return l->fontMetrics().horizontalAdvance(l->text()) <= l->width() &&
               l->parentWidget()->rect().contains(l->geometry());
    }
};

}   // namespace

class TestComprehensiveFocus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void theRangeComesLastAndShowsItsFocus()
    {
        Drill d;
        QCOMPARE(d.list(QStringLiteral("ComFw"))->itemText(d.list(QStringLiteral("ComFw"))->count() - 1), kFocusRangeName);
        QVERIFY(d.show());
        d.start(kFocusRangeName);
        QCOMPARE(d.text(QStringLiteral("LbZd")), kFocusFallbackText);
        QVERIFY(d.fits(QStringLiteral("LbZd")));
    }

    void aStudentsFocusIsShownInFull()
    {
        Drill d;
        StudentMeasures m;
        for (int to = 0; to <= 9; ++to)
            m.pairs[size_t(PairIndex({5, to}))] = {0.30, 0.0, 30, 30};
        m.pairs[size_t(PairIndex({4, 7}))] = {0.90, 0.0, 30, 30};
        m.pairs[size_t(PairIndex({8, 0}))] = {0.70, 0.0, 30, 30};
        m.pairs[size_t(PairIndex({9, kEnterKey}))] = {0.50, 0.0, 30, 30};
        InTransaction(d.t.store.gConn, [&] {
            AddMissingKeyMeasureTables(d.t.store.gConn);
            WriteStudentMeasures(d.t.store.gConn, kStudent, m);
        });
        QVERIFY(d.show());
        d.start(kFocusRangeName);
        QCOMPARE(d.text(QStringLiteral("LbZd")), QStringLiteral("重点：4→7  8→0  9→回车"));
        QVERIFY(d.fits(QStringLiteral("LbZd")));
    }

    // Two figures typed right at 0.2 s a key: every key but each figure's first is timed,
    // the blank after a figure as Enter. A deletion breaks the chain; so does a wrong key.
    void judgedCharactersAreTimed()
    {
        Drill d;
        QVERIFY(d.show());
        d.start(QStringLiteral("随机"));
        const QString& source = d.w->sheet().source();
        const qsizetype secondBlank = source.indexOf(QLatin1Char(' '), source.indexOf(QLatin1Char(' ')) + 1);
        for (qsizetype i = 0; i <= secondBlank; ++i)
            d.typeRight(0.2);
        const SessionKeyTally t = TallyOf(d.w->keystrokeTally().timing().samples());
        int timed = 0;
        for (const MeasureTally& p : t.pairs) {
            timed += p.timed;
            if (p.timed)
                QVERIFY(qAbs(p.seconds / p.timed - 0.2) < 1e-6);
        }
        QCOMPARE(timed, int(secondBlank + 1) - 2);
        QCOMPARE(t.pairs[size_t(PairIndex({TimedKeyOf(source.at(secondBlank - 1)), kEnterKey}))].timed >= 1, true);

        // Backspace, then the blank again: typed, but with no key before it. The next figure's
        // first key has none either; its second has one.
        d.key(Qt::Key_Backspace);
        for (int i = 0; i < 3; ++i)
            d.typeRight(0.2);
        const std::vector<KeystrokeSample>& samples = d.w->keystrokeTally().timing().samples();
        QCOMPARE(samples[samples.size() - 3].key, int8_t(kEnterKey));
        QCOMPARE(samples[samples.size() - 3].previous, int8_t(-1));
        QCOMPARE(samples[samples.size() - 2].previous, int8_t(-1));
        QCOMPARE(samples.back().previous, samples[samples.size() - 2].key);
    }
};

QTEST_MAIN(TestComprehensiveFocus)
#include "test_comprehensive_focus.moc"
