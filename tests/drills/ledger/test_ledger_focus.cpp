// The ledger's range 针对练习: offered last in the range list, its focus (or that there are too
// few samples) in the status bar, figures made around the focus, and a session's timed keys
// recorded into the student's measures with the history row.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/key_pairs.h"
#include "store/store_links.h"
#include "store/key_measures_store.h"
#include "store/practice_db.h"
#include "drills/ledger/ledger_rules.h"
#include "drills/ledger/ledger_window.h"
#include "support/window_driver.h"
#include "ui/common/fonts.h"

namespace {

const Student kStudent{QStringLiteral("会计一班"), QStringLiteral("O'Brien")};

struct Ledger : WindowDriver<LedgerWindow> {
    // `teacherPairs`: what the teacher chose for the student's class before the window opened.
    explicit Ledger(const std::vector<KeyPair>& teacherPairs = {})
    {
        t.openPracticeDatabase();
        if (!teacherPairs.empty())
            WriteClassFocus(t.store.gConn, kStudent.userClass, teacherPairs);
        t.state.gUserClass = kStudent.userClass;
        t.state.gUserName = kStudent.userName;
        t.state.gModuleName = DrillName::Ledger;
        open(new LedgerWindow(t.ctx, &mainWindow));
    }
    QString caption(int i) const { return child<QLabel>(QStringLiteral("LbYp(%1)").arg(i))->text(); }
    QComboBox* list(const QString& name) const { return child<QComboBox>(name); }
    void start(const QString& range)
    {
        list(QStringLiteral("ComFw"))->setCurrentText(range);
        key(Qt::Key_Return);
        key(Qt::Key_F2);
    }
    // Types cell i right, one key every `seconds` on the fake clock, then Enter.
    void typeRight(int i, double seconds)
    {
        for (QChar c : ExpectedEntry(caption(i))) {
            t.clock.advance(seconds);
            type(QString(c));
        }
        t.clock.advance(seconds);
        key(Qt::Key_Return);
    }
};

StudentMeasures ThreeWeakPairs()
{
    StudentMeasures m;
    const auto set = [&](KeyPair p, double seconds) { m.pairs[size_t(PairIndex(p))] = {seconds, 0.0, 30, 30}; };
    for (int to = 0; to <= 9; ++to)
        set({5, to}, 0.30);
    set({4, 7}, 0.90);
    set({8, 0}, 0.70);
    set({9, kEnterKey}, 0.50);
    return m;
}

}   // namespace

class TestLedgerFocus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    // Without the teacher's pairs for the class, 针对练习 is the last range.
    void theRangeComesLastInTheList()
    {
        Ledger l;
        QComboBox* ranges = l.list(QStringLiteral("ComFw"));
        QCOMPARE(ranges->itemText(ranges->count() - 1), kFocusRangeName);
        QCOMPARE(ranges->count(), 6);
    }

    // A new student: the status bar says the figures are random, and the session's timed keys
    // become the student's measures when it is recorded under the range's name.
    void tooFewSamplesFallBackAndTheSessionIsMeasured()
    {
        Ledger l;
        QVERIFY(l.show());
        l.start(kFocusRangeName);
        QCOMPARE(l.text(QStringLiteral("LbZd")), kFocusFallbackText);
        for (int i = 0; i < 3; ++i)
            l.typeRight(i, 0.25);
        l.t.clock.advance(61);
        l.w->tick();
        l.key(Qt::Key_F4);
        l.key(Qt::Key_Escape);   // 再见: the session is recorded
        const QueryResult r = l.t.store.gConn.query(QStringLiteral("SELECT 考试范围 FROM 历史记录"));
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0][0].toString(), kFocusRangeName);
        const StudentMeasures m = ReadStudentMeasures(l.t.store.gConn, kStudent);
        int64_t timed = 0;
        for (const Measure& p : m.pairs) {
            timed += p.timed;
            if (p.seconds)
                QVERIFY2(qAbs(*p.seconds - 0.25) < 1e-4, qPrintable(QString::number(*p.seconds)));
        }
        // Every key after a cell's first one is timed, Enter after the last digit included.
        int64_t expected = 0;
        for (int i = 0; i < 3; ++i)
            expected += ExpectedEntry(l.caption(i)).size();
        QCOMPARE(timed, expected);
    }

    // A student with three weak pairs: the focus is shown, and the page is made around it.
    void theFocusIsShownAndPractised()
    {
        Ledger l;
        InTransaction(l.t.store.gConn, [&] {
            AddMissingKeyMeasureTables(l.t.store.gConn);
            WriteStudentMeasures(l.t.store.gConn, kStudent, ThreeWeakPairs());
        });
        QVERIFY(l.show());
        l.start(kFocusRangeName);
        QCOMPARE(l.text(QStringLiteral("LbZd")), QStringLiteral("重点：4→7  8→0  9→回车"));
        auto* focus = l.child<QLabel>(QStringLiteral("LbZd"));
        // Whole, and inside the status bar, not cut off at its end.
        QVERIFY(focus->fontMetrics().horizontalAdvance(focus->text()) <= focus->width());
        QVERIFY(focus->parentWidget()->rect().contains(focus->geometry()));
        int focusPairs = 0;
        for (int i = 0; i < kCellsPerPage; ++i) {
            const QString keys = ExpectedEntry(l.caption(i)) + QLatin1Char('\r');
            for (qsizetype k = 1; k < keys.size(); ++k)
                for (const KeyPair& p : l.t.state.gFocusPairs)
                    focusPairs += TimedKeyOf(keys[k - 1]) == p.from && TimedKeyOf(keys[k]) == p.to ? 1 : 0;
        }
        // A random page of 40 figures carries about 8 of them; a focus page about a third of its ~280 pairs.
        QVERIFY2(focusPairs > 60, qPrintable(QString::number(focusPairs)));
    }

    // 教师指定 is offered after 针对练习 only to a class whose teacher chose pairs, and its
    // page is made around them.
    void theTeacherPairsAreOfferedAndPractised()
    {
        Ledger l({{4, 7}, {8, 0}});
        QComboBox* ranges = l.list(QStringLiteral("ComFw"));
        QCOMPARE(ranges->count(), 7);
        QCOMPARE(ranges->itemText(6), kTeacherRangeName);
        QVERIFY(l.show());
        l.start(kTeacherRangeName);
        QCOMPARE(l.text(QStringLiteral("LbZd")), QStringLiteral("重点：4→7  8→0"));
        int focusPairs = 0;
        for (int i = 0; i < kCellsPerPage; ++i) {
            const QString keys = ExpectedEntry(l.caption(i)) + QLatin1Char('\r');
            for (qsizetype k = 1; k < keys.size(); ++k)
                focusPairs += (keys.mid(k - 1, 2) == QStringLiteral("47") || keys.mid(k - 1, 2) == QStringLiteral("80"));
        }
        QVERIFY2(focusPairs > 60, qPrintable(QString::number(focusPairs)));
    }

    // Another range shows no focus.
    void otherRangesShowNoFocus()
    {
        Ledger l;
        QVERIFY(l.show());
        l.start(QStringLiteral("随机"));
        QCOMPARE(l.text(QStringLiteral("LbZd")), QString());
        QVERIFY(l.t.state.gFocusPairs.empty());
    }
};

QTEST_MAIN(TestLedgerFocus)
#include "test_ledger_focus.moc"
