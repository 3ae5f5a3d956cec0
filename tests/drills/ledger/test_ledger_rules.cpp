// The ledger's rules without a window: captions, the key filter, focus moves, the clock
// interval, and judging cells as they are left and un-judging them when re-entered.
#include <QTest>

#include "core/keys.h"
#include "core/counts.h"
#include "drills/ledger/ledger_rules.h"
#include "support/fakes.h"

namespace {
using Figures = std::array<QString, kCellsPerPage>;

// Fills every cell with `rest`, then overwrites the listed cells, so the listed figures win. For
// example, figuresWith({{0, "12"}}) gives "12" in cell 0 and "111" in cells 1 to 39. Indices are
// cast without a check, so each must lie in 0..kCellsPerPage-1.
Figures figuresWith(std::initializer_list<std::pair<int, QString>> cells, const QString& rest = QStringLiteral("111"))
{
    Figures f;
    f.fill(rest);
    for (const auto& [i, figure] : cells)
        f[static_cast<size_t>(i)] = figure;
    return f;
}

// A session on one page of known figures; the next page (after a wrap) has empty figures.
struct Sheet {
    // Must be declared before `sheet`. Members are built in declaration order, and the sheet is
    // handed `t.state` as it is built.
    TestContext t;
    LedgerSheet sheet{t.state};
    // The range name and penalty go into the state before startSession runs. startSession empties
    // the stores and counts (see startingAgainEmptiesTheStoresAndCounts). makePage is then given
    // known figures instead of drawing them, so each test knows every caption.
    explicit Sheet(const Figures& figures, int penalty = 0)
    {
        t.state.gRangeName = QStringLiteral("没有这个范围");
        t.state.gPenalty = static_cast<int16_t>(penalty);
        sheet.startSession();
        sheet.makePage(figures);
    }
    void type(int i, const QString& text) { sheet.setEntry(i, text); }
    void enter(int i) { sheet.enterCell(i); }
    // Returns what leaveCell returns. In leavingTheLastCellForwardMakesTheNextPage that is true
    // only when leaving the last cell while a wrap is pending, which is when the next page is
    // made.
    bool leave(int i) { return sheet.leaveCell(i, t.random, t.clock); }
    // The mark of cell i on the page now held, not a stored page; stored(page, i) reads the kept
    // pages, counted from 1.
    QString mark(int i) const { return sheet.cell(i).mark; }
};
}   // namespace

class TestLedgerRules : public QObject {
    Q_OBJECT
private slots:
    // Captions lose the leading zeros of the whole part, are grouped in threes, lose trailing
    // decimal zeros but keep the point, and round decimals to three places.
    void formatFigure_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("caption");
        QTest::newRow("grouped with decimals") << "1234567.12" << "1,234,567.12";
        QTest::newRow("leading zero dropped") << "0147" << "147";
        QTest::newRow("trailing decimal zero dropped") << "045.60" << "45.6";
        QTest::newRow("point stays without decimals") << "10.00" << "10.";
        QTest::newRow("no whole part") << "00.05" << ".05";
        // An all-zero whole figure gives an empty caption. The next row keeps the point, so a cell
        // there must hold "." to be right.
        QTest::newRow("all zero whole figure") << "000" << "";
        QTest::newRow("all zero with point") << "00.00" << ".";
        QTest::newRow("nine digits") << "123456789" << "123,456,789";
        QTest::newRow("exact thousands") << "1000" << "1,000";
        QTest::newRow("three digits, no comma") << "999" << "999";
        QTest::newRow("empty figure") << "" << "";
        QTest::newRow("decimals rounded to three places") << "1.23456" << "1.235";
        // 999.9996 rounds to 1000.000. The decimal zeros are then dropped, the point stays, and
        // the carry adds a group: "1,000.".
        QTest::newRow("rounding carries into the whole part") << "999.9996" << "1,000.";
    }
    void formatFigure()
    {
        QFETCH(QString, figure);
        QFETCH(QString, caption);
        QCOMPARE(FormatFigure(figure), caption);
    }

    // Each character maps to one of three actions. Backspace (8) passes through and edits as
    // usual, '-' is turned into a Backspace, and everything else is dropped. That includes '+',
    // the comma, Enter's character, letters, blanks, full-width digits and the paste control.
    void keyFilter_data()
    {
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<int>("action");
        const int pass = int(CellKeyAction::Pass), drop = int(CellKeyAction::Drop), back = int(CellKeyAction::Backspace);
        QTest::newRow("digit 0") << QChar('0') << pass;
        QTest::newRow("digit 9") << QChar('9') << pass;
        QTest::newRow("point") << QChar('.') << pass;
        QTest::newRow("backspace") << QChar(8) << pass;
        QTest::newRow("minus deletes") << QChar('-') << back;
        QTest::newRow("plus dropped") << QChar('+') << drop;
        QTest::newRow("comma dropped") << QChar(',') << drop;
        QTest::newRow("enter's character dropped") << QChar(13) << drop;
        QTest::newRow("letter dropped") << QChar('a') << drop;
        QTest::newRow("blank dropped") << QChar(' ') << drop;
        QTest::newRow("full-width digit dropped") << QChar(0xFF11) << drop;
        QTest::newRow("paste control dropped") << QChar(0x16) << drop;
    }
    void keyFilter()
    {
        QFETCH(QChar, typed);
        QFETCH(int, action);
        QCOMPARE(int(FilterCellCharacter(typed)), action);
    }

    // Columns: the cell, the key code, whether the insertion point is at the start and at the end,
    // the expected target (-1 means focus stays), and whether the move wraps to a new page.
    void navigation_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("vk");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("wrap");
        // Enter, keypad plus, code 43 and Down move on whatever the insertion point's position.
        // Left and Right move only from the start or the end of the text.
        QTest::newRow("enter moves on") << 5 << int(Vk::Return) << false << true << 6 << false;
        QTest::newRow("keypad plus moves on") << 5 << int(Vk::Add) << false << false << 6 << false;
        QTest::newRow("code 43 moves on") << 5 << 43 << false << false << 6 << false;
        QTest::newRow("down moves to the next cell, not the row below") << 5 << int(Vk::Down) << true << true << 6 << false;
        // Only a forward move out of cell 39 by Enter or Down wraps, to cell 0 of a new page.
        // Right in cell 39 stays, and nothing in cell 0 moves back.
        QTest::newRow("enter in the last cell wraps") << 39 << int(Vk::Return) << false << true << 0 << true;
        QTest::newRow("down in the last cell wraps") << 39 << int(Vk::Down) << false << true << 0 << true;
        QTest::newRow("up moves back") << 5 << int(Vk::Up) << false << false << 4 << false;
        QTest::newRow("up in cell 0 stays") << 0 << int(Vk::Up) << true << true << -1 << false;
        QTest::newRow("left at the start moves back") << 5 << int(Vk::Left) << true << false << 4 << false;
        QTest::newRow("left inside the text stays") << 5 << int(Vk::Left) << false << true << -1 << false;
        QTest::newRow("left in cell 0 stays") << 0 << int(Vk::Left) << true << true << -1 << false;
        QTest::newRow("right at the end moves on") << 5 << int(Vk::Right) << false << true << 6 << false;
        QTest::newRow("right inside the text stays") << 5 << int(Vk::Right) << true << false << -1 << false;
        QTest::newRow("right in the last cell stays") << 39 << int(Vk::Right) << true << true << -1 << false;
        QTest::newRow("a digit stays") << 5 << int(Vk::Numpad0 + 7) << true << true << -1 << false;
    }
    void navigation()
    {
        QFETCH(int, cell);
        QFETCH(int, vk);
        QFETCH(bool, atStart);
        QFETCH(bool, atEnd);
        QFETCH(int, target);
        QFETCH(bool, wrap);
        const CellMove m = NavigateCell(cell, vk, atStart, atEnd);
        QCOMPARE(m.target, target);
        QCOMPARE(m.wrapToNewPage, wrap);
    }

    // The interval depends only on gItemCount and gLevel. The level-30 row checks that a high
    // level still gives a positive interval of 100 ms.
    void clockInterval_data()
    {
        QTest::addColumn<int>("itemCount");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("ms");
        QTest::newRow("right after start-up") << 0 << 0 << 550;
        QTest::newRow("after a game with 5 items at level 2") << 5 << 2 << 700;
        QTest::newRow("a high level never stops the clock") << 0 << 30 << 100;
    }
    void clockInterval()
    {
        QFETCH(int, itemCount);
        QFETCH(int, level);
        QFETCH(int, ms);
        // A default-built state with just the two fields that LedgerClockInterval reads set.
        SessionState s;
        s.gItemCount = static_cast<int16_t>(itemCount);
        s.gLevel = static_cast<int16_t>(level);
        QCOMPARE(LedgerClockInterval(s), ms);
    }

    // The typed text is compared with the caption with its grouping commas removed, never with the
    // raw figure. "045.60" has the caption "45.6", so typing the figure is wrong. An empty caption
    // needs an empty cell, and a lone "." caption needs the point.
    void judgingACell_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("mark");
        QTest::newRow("digits against a grouped caption") << "123456789" << "123456789" << "√";
        QTest::newRow("commas are not part of the answer") << "123456789" << "123,456,789" << "×";
        QTest::newRow("empty caption, empty cell") << "000" << "" << "√";
        QTest::newRow("empty caption, a zero typed") << "000" << "0" << "×";
        QTest::newRow("lone point needs the point") << "00.00" << "." << "√";
        QTest::newRow("lone point left empty") << "00.00" << "" << "×";
        QTest::newRow("10. typed as 10.") << "10.00" << "10." << "√";
        QTest::newRow("10. typed as 10") << "10.00" << "10" << "×";
        QTest::newRow("the caption, not the figure") << "045.60" << "045.60" << "×";
        QTest::newRow("the caption typed") << "045.60" << "45.6" << "√";
        QTest::newRow("two points are simply wrong") << "1.5" << "1..5" << "×";
    }
    void judgingACell()
    {
        QFETCH(QString, figure);
        QFETCH(QString, typed);
        QFETCH(QString, mark);
        // Only cell 0 carries the row's figure. The other cells hold "111", but they are never
        // left, so they are not judged.
        Sheet s(figuresWith({{0, figure}}));
        s.type(0, typed);
        s.leave(0);
        QCOMPARE(s.mark(0), mark);
        const bool right = mark == QStringLiteral("√");
        QCOMPARE(s.sheet.counts().right, int16_t(right ? 1 : 0));
        QCOMPARE(s.sheet.counts().wrong, int16_t(right ? 0 : 1));
        // Page 1, cell 0 keeps the mark, the entry as typed, and the caption (FormatFigure of the
        // figure) rather than the raw figure.
        QCOMPARE(s.sheet.stored(1, 0).mark, mark);
        QCOMPARE(s.sheet.stored(1, 0).entry, typed);
        QCOMPARE(s.sheet.stored(1, 0).figure, FormatFigure(figure));
    }

    // A right cell adds 1 and a wrong one takes off the penalty, here 2, so 1 - 2 gives -1. The
    // score is not held at zero.
    void penaltyCanMakeTheScoreNegative()
    {
        Sheet s(figuresWith({{0, QStringLiteral("12")}, {1, QStringLiteral("34")}}), 2);
        s.type(0, QStringLiteral("12"));
        s.leave(0);
        s.enter(1);
        s.type(1, QStringLiteral("35"));
        s.leave(1);
        QCOMPARE(s.sheet.counts().score, -1.0f);
        // The counts read "√ n  × m" with two blanks between the parts, and the score text carries
        // the same number as the float.
        QCOMPARE(CountsText(s.sheet.counts()), QStringLiteral("√ 1  × 1"));
        QCOMPARE(ScoreText(s.sheet.counts()), QStringLiteral("分数：-1"));
    }

    // The counts are int16_t and stop at 32767. The score stops at -kScoreLimit. With penalty 3, a
    // wrong cell at those limits changes neither value.
    void countsAndScoreStopAtTheirLimitsInsteadOfWrapping()
    {
        Sheet s(figuresWith({{0, QStringLiteral("12")}, {1, QStringLiteral("34")}}), 3);
        s.sheet.counts().wrong = 32767;
        s.sheet.counts().score = -kScoreLimit;
        s.type(0, QStringLiteral("99"));
        s.leave(0);
        QCOMPARE(s.sheet.counts().wrong, int16_t(32767));
        QCOMPARE(s.sheet.counts().score, -kScoreLimit);
        // The right count is raised to its top only now, so the second cell's right answer checks
        // the other bound.
        s.sheet.counts().right = 32767;
        s.enter(1);
        s.type(1, QStringLiteral("34"));
        s.leave(1);
        QCOMPARE(s.sheet.counts().right, int16_t(32767));
    }

    // Entering a marked cell clears its mark and undoes its effect: the penalty comes back and
    // `wrong` drops by one. Leaving it unchanged judges it again, and the penalty is taken again.
    void reenteringAWrongCellGivesThePenaltyBack()
    {
        Sheet s(figuresWith({{0, QStringLiteral("12")}}), 3);
        s.type(0, QStringLiteral("99"));
        s.leave(0);
        QCOMPARE(s.sheet.counts().score, -3.0f);
        QCOMPARE(s.sheet.counts().wrong, int16_t(1));

        s.enter(0);
        QCOMPARE(s.mark(0), QString());
        QCOMPARE(s.sheet.counts().score, 0.0f);
        QCOMPARE(s.sheet.counts().wrong, int16_t(0));

        s.leave(0);   // unchanged: the penalty is taken again
        QCOMPARE(s.mark(0), QStringLiteral("×"));
        QCOMPARE(s.sheet.counts().score, -3.0f);
        QCOMPARE(s.sheet.counts().wrong, int16_t(1));

        // After the round trip the counts are back to 0. The corrected cell adds 1, so the score
        // is 1 and the wrong count is 0.
        s.enter(0);   // corrected this time
        s.type(0, QStringLiteral("12"));
        s.leave(0);
        QCOMPARE(s.sheet.counts().score, 1.0f);
        QCOMPARE(CountsText(s.sheet.counts()), QStringLiteral("√ 1  × 0"));
    }

    // With penalty 1, re-entering a right cell takes its point and its right count back, leaving 0
    // and 0.
    void reenteringARightCellTakesThePointBack()
    {
        Sheet s(figuresWith({{0, QStringLiteral("12")}}), 1);
        s.type(0, QStringLiteral("12"));
        s.leave(0);
        s.enter(0);
        QCOMPARE(s.sheet.counts().score, 0.0f);
        QCOMPARE(s.sheet.counts().right, int16_t(0));
    }

    // Cells 0-2 hold "111" (the default), so typing "111" makes them right. Leaving 10 judges
    // every unmarked cell from 4 to 10. Cells 4 and 6-9 hold "111" and cell 5 holds "5", and all
    // are empty, so six are wrong. Cell 10 is right, which gives "√ 5  × 6".
    void skippedCellsAreJudgedWhenALaterCellIsLeft()
    {
        Sheet s(figuresWith({{3, QStringLiteral("3")}, {5, QStringLiteral("5")}, {10, QStringLiteral("10")},
                             {12, QStringLiteral("12")}}));
        for (int i = 0; i < 3; ++i) {
            s.enter(i);
            s.type(i, QStringLiteral("111"));
            s.leave(i);
        }
        // In cell 3 the student clicks cell 10: leaving 3 judges 3 alone ...
        s.enter(3);
        s.type(3, QStringLiteral("3"));
        s.leave(3);
        QCOMPARE(s.mark(3), QStringLiteral("√"));
        QCOMPARE(s.mark(4), QString());
        // ... and leaving 10 judges 4 to 10, the empty ones wrong.
        s.enter(10);
        s.type(10, QStringLiteral("10"));
        s.leave(10);
        for (int k = 4; k <= 9; ++k)
            QCOMPARE(s.mark(k), QStringLiteral("×"));
        QCOMPARE(s.mark(10), QStringLiteral("√"));
        QCOMPARE(s.mark(11), QString());
        QCOMPARE(CountsText(s.sheet.counts()), QStringLiteral("√ 5  × 6"));

        // Back to 5 to correct it, then on to 12: cells that carry a mark stay as they are.
        s.enter(5);
        s.type(5, QStringLiteral("5"));
        s.leave(5);
        s.enter(12);
        s.type(12, QStringLiteral("12"));
        s.leave(12);
        QCOMPARE(s.mark(5), QStringLiteral("√"));
        QCOMPARE(s.mark(6), QStringLiteral("×"));
        QCOMPARE(s.mark(11), QStringLiteral("×"));
        QCOMPARE(s.mark(12), QStringLiteral("√"));
        QCOMPARE(CountsText(s.sheet.counts()), QStringLiteral("√ 7  × 6"));
        QCOMPARE(s.sheet.lastCell(), 12);
    }

    // Every cell holds "5" and none is typed into, so all 40 are judged wrong.
    void leavingTheLastCellForwardMakesTheNextPage()
    {
        Sheet s(figuresWith({}, QStringLiteral("5")));
        for (int i = 0; i < kCellsPerPage; ++i) {
            s.enter(i);
            if (i == kCellsPerPage - 1)
                s.sheet.setWrapPending();
            QCOMPARE(s.leave(i), i == kCellsPerPage - 1);
        }
        QCOMPARE(s.sheet.pageCount(), 2);
        QCOMPARE(s.sheet.counts().wrong, int16_t(40));
        // page 2 is fresh, page 1 is kept as judged
        QCOMPARE(s.mark(0), QString());
        QCOMPARE(s.sheet.cell(0).figure, QString());
        QCOMPARE(s.sheet.stored(1, 39).mark, QStringLiteral("×"));
        QCOMPARE(s.sheet.stored(1, 39).figure, QStringLiteral("5"));
        QCOMPARE(s.sheet.stored(2, 0).mark, QString());
        // the first cell of the new page is judged on its own, not as a run from 39
        s.enter(0);
        s.leave(0);
        QCOMPARE(s.sheet.counts().wrong, int16_t(40));   // empty caption, empty cell: right
        QCOMPARE(s.sheet.counts().right, int16_t(1));
    }

    // One left cell records page 1 and a wrong count. A second startSession must drop both and the
    // score.
    void startingAgainEmptiesTheStoresAndCounts()
    {
        Sheet s(figuresWith({}));
        s.leave(0);
        s.sheet.startSession();
        QCOMPARE(s.sheet.pageCount(), 0);
        QCOMPARE(s.sheet.counts().wrong, int16_t(0));
        QCOMPARE(s.sheet.counts().score, 0.0f);
        QCOMPARE(s.sheet.stored(1, 0).mark, QString());
    }

    // makePage with the random source and clock draws its own figures. The source is reseeded
    // once, with the clock's time.
    void newPagesReseedFromTheClockAndUseTheSettings()
    {
        TestContext t;
        t.state.gRangeName = QStringLiteral("水平");
        t.state.gIntDigits = 3;
        t.state.gDecDigits = 0;
        t.clock.now = 12345.5;
        LedgerSheet sheet(t.state);
        sheet.startSession();
        sheet.makePage(t.random, t.clock);
        QCOMPARE(t.random.seeds, QList<double>{12345.5});
        // With the range set to 水平, 3 whole digits and 0 decimals, each figure has three digits,
        // and all of them must come from the keypad row of its first digit.
        const QStringList rows = {QStringLiteral("123"), QStringLiteral("456"), QStringLiteral("789")};
        for (int i = 0; i < kCellsPerPage; ++i) {
            const QString f = sheet.cell(i).figure;
            QCOMPARE(f.size(), 3);
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const QString& r) { return r.contains(f[0]); });
            QVERIFY(row != rows.end());
            for (QChar c : f)
                QVERIFY2(row->contains(c), qPrintable(f));
        }
    }
};

// The rules need no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestLedgerRules)
#include "test_ledger_rules.moc"
