// The voucher drill's rules without a window: the sheet form, books read from a block,
// dealing and addressing groups, judging entries and totals, the score, review and clock.
#include <QRegularExpression>
#include <QTest>

#include "core/generated_figures.h"
#include "core/session_clock.h"
#include "drills/voucher/voucher_rules.h"
#include "support/fakes.h"

namespace {

// Random values that make RandomBelow(n) give k: the middle of k's interval.
float pick(int k, int n) { return (k + 0.5f) / float(n); }

// A block of `count` figures whose item j (from 1) is j + 0.25.
QString numberedBlock(int count)
{
    // Builds items separated by single blanks, with a trailing blank: count 3 gives "1.25 2.25
    // 3.25 ". Because item j is j + 0.25, a test can tell which item any figure came from.
    QString text;
    for (int j = 1; j <= count; ++j)
        text += QString::number(j) + QStringLiteral(".25 ");
    return text;
}

// A book whose every figure is `value`.
VoucherBook bookOf(double value)
{
    VoucherBook book;
    book.number = 1;
    book.letter = QStringLiteral("A");
    // Every row and page of the book then holds the same value, so tests that only care about
    // judging or counting can type one text into any cell.
    book.figures.fill(value);
    return book;
}

// A session on a known book: first group in row `row`, starting at page `startPage`
// (one of 1, 21, 41, 61, 81).
struct Session {
    TestContext t;
    VoucherSession session;
    explicit Session(const VoucherBook& book = bookOf(12345.67), int row = 3, int startPage = 81)
    {
        // Start takes the row draw first and the start-page draw second, each value in the middle
        // of its fifth. Row 3 from page 81 scripts pick(2, 5) = 0.5, then pick(4, 5) = 0.9, since
        // (81 - 1) / 20 = 4.
        t.random.script = {pick(row - 1, 5), pick((startPage - 1) / 20, 5)};
        session.start(book, t.random);
    }
    // The next group will lie in `row`.
    void nextRow(int row) { t.random.script.push_back(pick(row - 1, 5)); }
    // The flag tells whether the entry came with "+" (true) or with Enter (false); the two helpers
    // differ only there.
    EntryResult plus(const QString& typed) { return session.enter(typed, true, t.random); }
    EntryResult enter(const QString& typed) { return session.enter(typed, false, t.random); }
    void plusTimes(int n, const QString& typed)
    {
        for (int i = 0; i < n; ++i)
            plus(typed);
    }
};

}   // namespace

class TestVoucherRules : public QObject {
    Q_OBJECT
private slots:
    void sheetForm_data()
    {
        // The sheet form groups thousands with commas, keeps at most three decimals, drops
        // trailing zeros, shows no 0 before the point and shows nothing at all for zero.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped with decimals") << 12345.67 << "12,345.67";
        QTest::newRow("whole number grouped") << 1234567.0 << "1,234,567";
        QTest::newRow("below one shows no leading digit") << 0.5 << ".5";
        QTest::newRow("zero is empty") << 0.0 << "";
        QTest::newRow("three decimals at most, rounded") << 1.23456 << "1.235";
        QTest::newRow("trailing zeros dropped") << 2.5 << "2.5";
        // In binary 0.1 + 0.2 lands just above 0.3; rounding to three decimals before dropping
        // zeros keeps the stray digits off the sheet.
        QTest::newRow("sum of two-decimal figures") << 0.1 + 0.2 << ".3";
        QTest::newRow("negative") << -1234.5 << "-1,234.5";
    }
    void sheetForm()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(SheetForm(value), text);
    }

    void entrySheetForm_data()
    {
        // Typed text is shown in sheet form: commas added, trailing zeros after the point and
        // leading zeros dropped, a lone trailing point kept, and a second point ending the number.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("as the figure") << "12345.67" << "12,345.67";
        QTest::newRow("trailing zero typed") << "12345.670" << "12,345.67";
        QTest::newRow("point kept without decimals") << "12." << "12.";
        QTest::newRow("leading zeros dropped") << "0012" << "12";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("second point ends the number") << "1.2.3" << "1.2";
    }
    void entrySheetForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QCOMPARE(EntrySheetForm(typed), text);
    }

    void leadingNumber_data()
    {
        // Reads the number at the start of a text and skips blanks anywhere in it: " 1 5 " gives
        // 15, "1-显示" stops at "-" with 1, and a text with no leading number gives 0.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("number then text") << "12分钟" << 12.0;
        QTest::newRow("blanks ignored") << " 1 5 " << 15.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("setting entry") << "1-显示" << 1.0;
        // The exponent belongs to the number: "1.5e1x" reads 1.5 × 10 = 15 and stops at "x".
        QTest::newRow("exponent") << "1.5e1x" << 15.0;
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(LeadingNumber(text), value);
    }

    void blockItemsSplitAtAnyRunOfBlanks()
    {
        // Spaces, tabs, CR and LF all separate items, and any run of them counts as one separator.
        QCOMPARE(BlockItems(u"  1.5  2.25\r\n3\t4 \n"), (QStringList{"1.5", "2.25", "3", "4"}));
        // A block of blanks only gives no items at all.
        QCOMPARE(BlockItems(u"   "), QStringList());
    }

    void generatedBlockGivesBooksAToD_data()
    {
        QTest::addColumn<int>("book");
        QTest::addColumn<QString>("letter");
        QTest::newRow("A") << 1 << "A";
        QTest::newRow("B") << 2 << "B";
        QTest::newRow("C") << 3 << "C";
        QTest::newRow("D") << 4 << "D";
    }
    void generatedBlockGivesBooksAToD()
    {
        QFETCH(int, book);
        QFETCH(QString, letter);
        TestContext t;
        // A generated block is 2000 figures, which PrepareBook treats as four books of 500.
        const QString block = MakeGeneratedFigures(t.random);
        const QStringList items = BlockItems(block);
        QCOMPARE(items.size(), 2000);
        // Set after generating, so the only scripted draw is PrepareBook's choice of book:
        // pick(book - 1, 4) selects book number `book`.
        t.random.script = {pick(book - 1, 4)};
        const PreparedBook prepared = PrepareBook(QStringLiteral("生成"), block, t.random);
        QVERIFY2(prepared.book, qPrintable(prepared.problem));
        QCOMPARE(prepared.book->letter, letter);
        // Book k covers items (k - 1) * 500 to k * 500 - 1. For book 3 that is items[1000] to
        // items[1499].
        QCOMPARE(prepared.book->figures.front(), items[(book - 1) * 500].toDouble());
        QCOMPARE(prepared.book->figures.back(), items[book * 500 - 1].toDouble());
    }

    void bookFiguresLieByRowAndPage()
    {
        TestContext t;
        // 1000 figures make two books; book B is items 501 to 1000, so its figure n is item 500 +
        // n.
        t.random.script = {pick(1, 2)};   // book 2 of a block of 1000 figures
        const PreparedBook prepared = PrepareBook(QStringLiteral("编号"), numberedBlock(1000), t.random);
        QVERIFY(prepared.book);
        const VoucherBook& b = *prepared.book;
        QCOMPARE(b.letter, QStringLiteral("B"));
        // figure(row, page) is book figure (row - 1) * 100 + page. So figure(2, 1) is figure 101
        // of book B, item 601, and figure(5, 100) is figure 500, item 1000.
        QCOMPARE(b.figure(1, 1), 501.25);     // figure 1 of the book
        QCOMPARE(b.figure(1, 100), 600.25);   // figure 100: row 1 of the last page
        QCOMPARE(b.figure(2, 1), 601.25);     // figure 101 starts row 2
        QCOMPARE(b.figure(5, 100), 1000.25);
    }

    void unusableBlockCannotStartASession_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("told");
        // Each case is refused with a message that names the block and says what is wrong,
        // counting items from 1.
        QTest::newRow("fewer than 500 figures") << numberedBlock(499) << "只有499个数据";
        QTest::newRow("empty block") << QString() << "只有0个数据";
        // 300 good items come first, so "12a" is item 301.
        QTest::newRow("an item that is no number") << numberedBlock(300) + "12a " + numberedBlock(300)
                                                   << "第301个数据“12a”不是数字";
        // No blank separates "1.252.25", so it is a single item, and it is not a number.
        QTest::newRow("figures run together") << numberedBlock(600) + "1.252.25" << "第601个数据“1.252.25”不是数字";
    }
    void unusableBlockCannotStartASession()
    {
        QFETCH(QString, block);
        QFETCH(QString, told);
        TestContext t;
        t.random.script = {0.5f};
        const PreparedBook prepared = PrepareBook(QStringLiteral("期中练习"), block, t.random);
        QVERIFY(!prepared.book);
        QVERIFY2(prepared.problem.contains(QStringLiteral("数据块“期中练习”")), qPrintable(prepared.problem));
        QVERIFY2(prepared.problem.contains(told), qPrintable(prepared.problem));
        // The script still holds its one value, so a block that cannot be used is refused before
        // any book is drawn.
        QCOMPARE(t.random.script.size(), size_t(1));   // nothing drawn
    }

    void doubleBlanksMakeNoEmptyItem()
    {
        TestContext t;
        QString block = numberedBlock(500);
        // Doubling every blank leaves runs of two; because splitting works on runs, the block
        // still gives exactly 500 items.
        block.replace(QStringLiteral(" "), QStringLiteral("  "));
        QVERIFY(PrepareBook(QStringLiteral("双空格"), block, t.random).book);
    }

    void startPagesStepByFiveAndWrap()
    {
        Session s(bookOf(1.5), 3, 81);
        QList<int> starts{s.session.currentGroup().startPage};
        for (int i = 0; i < 4; ++i) {
            s.nextRow(2);
            // Enter ends each group and deals the next from the scripted row. The start page steps
            // by 5, and after 96 it comes to 101, which wraps to 1.
            s.enter(QStringLiteral("1.5"));
            starts << s.session.currentGroup().startPage;
        }
        QCOMPARE(starts, (QList<int>{81, 86, 91, 96, 1}));
        QCOMPARE(s.session.groupCount(), 5);
    }

    void addressOfAWrappingGroup()
    {
        // Page 81, then three empty Enters deal groups at 86, 91 and 96.
        Session s(bookOf(1.5), 4, 81);
        for (int i = 0; i < 3; ++i) {
            s.nextRow(4);
            s.enter(QString());
        }
        const VoucherGroup& g = s.session.currentGroup();
        QCOMPARE(g.startPage, 96);
        // A group spans 20 pages, so it ends at 96 + 19 = 115, which wraps to page 15.
        QCOMPARE(g.endPage(), 15);
        // The address reads letter, page span, then row. The hint reads the current cell's page,
        // the letter, the row and the cell number.
        QCOMPARE(s.session.addressText(), QStringLiteral("A篇[96~15]页4行"));
        QCOMPARE(s.session.hintText(), QStringLiteral("96页A篇4行数1"));
        QCOMPARE(s.session.groupNumberText(), QStringLiteral("第4组"));
    }

    void groupFiguresFollowTheirPagesAcrossTheWrap()
    {
        TestContext t;
        // A script of 0.0 makes the book draw give 0, so this 500-figure block yields book A.
        t.random.script = {0.0f};
        const VoucherBook book = *PrepareBook(QStringLiteral("编号"), numberedBlock(500), t.random).book;
        Session s(book, 2, 81);
        for (int i = 0; i < 3; ++i) {
            s.nextRow(2);
            s.enter(QString());
        }
        // Row 2 of page p is figure 100 + p.
        QCOMPARE(s.session.figureText(1), SheetForm(196.25));   // page 96
        QCOMPARE(s.session.figureText(5), SheetForm(200.25));   // page 100
        // Cell 6 would lie on page 101, which wraps to page 1; row 2 of page 1 is figure 101, that
        // is 101.25.
        QCOMPARE(s.session.figureText(6), SheetForm(101.25));   // page 1
        QCOMPARE(s.session.figureText(20), SheetForm(115.25));  // page 15
    }

    void entryJudgedByTextAgainstTheSheetForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("mark");
        QTest::newRow("as shown without commas") << "12345.67" << "√";
        QTest::newRow("trailing zero") << "12345.670" << "×";
        QTest::newRow("with the commas") << "12,345.67" << "×";
        QTest::newRow("empty") << "" << "×";
    }
    // Entries are judged by text, not by value. "12345.670" and "12,345.67" both equal 12345.67,
    // yet both are marked wrong; only the shown form without its commas earns √.
    void entryJudgedByTextAgainstTheSheetForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, mark);
        Session s;
        QCOMPARE(s.session.figureText(1), QStringLiteral("12,345.67"));
        const EntryResult r = s.plus(typed);
        QCOMPARE(r.cell, 1);
        QCOMPARE(MarkText(r.mark), mark);
        QCOMPARE(s.session.markText(1), mark);
        // The cell keeps the typed text in sheet form, whatever its mark.
        QCOMPARE(s.session.entryText(1), EntrySheetForm(typed));
        QCOMPARE(int(s.session.counts().right), mark == QStringLiteral("√") ? 1 : 0);
        QCOMPARE(int(s.session.counts().wrong), mark == QStringLiteral("×") ? 1 : 0);
        // A first "+" entry leaves the group open; only the 20th entry or an Enter ends it.
        QVERIFY(!r.groupEnded);
    }

    void groupTotalsAreComparedInSheetForm()
    {
        // One cell typed "12345.670" is wrong, but the total's sheet form is still right.
        Session s;
        s.plusTimes(19, QStringLiteral("12345.67"));
        // Before the 20th entry the hint points at cell 20, page 100, which is the last page of 81
        // to 100.
        QCOMPARE(s.session.hintText(), QStringLiteral("100页A篇3行数20"));
        const EntryResult last = s.plus(QStringLiteral("12345.670"));
        QCOMPARE(MarkText(last.mark), QStringLiteral("×"));
        QVERIFY(last.groupEnded);
        QVERIFY(last.groupRight);
        // A group ended by its 20th "+" deals no new group; the next Enter deals it.
        QVERIFY(!last.newGroup);
        QCOMPARE(s.session.runningTotalText(), QStringLiteral("246,913.4"));
        QCOMPARE(s.session.trueTotalText(), QStringLiteral("246,913.4"));
        QCOMPARE(s.session.markText(21), QStringLiteral("√"));
        QVERIFY(s.session.totalsShown());
        QCOMPARE(s.session.hintText(), QStringLiteral("A篇3行1组正确"));
        // A right total earns the group 20 points, even with one wrong entry in it.
        QCOMPARE(s.session.counts().score, 20.0f);
        QCOMPARE(int(s.session.counts().right), 19);
        QCOMPARE(int(s.session.counts().wrong), 1);
    }

    void enterOnAnEmptyBoxIsOneWrongEntryAndEndsTheGroup()
    {
        Session s;
        s.nextRow(1);
        // Enter on an empty box puts an empty cell 1 in, marked wrong. It then ends the group on a
        // wrong total and deals group 2 from the scripted row 1.
        const EntryResult r = s.enter(QString());
        QCOMPARE(r.cell, 1);
        QCOMPARE(r.mark, Mark::Wrong);
        QVERIFY(r.groupEnded);
        QVERIFY(!r.groupRight);
        QVERIFY(r.newGroup);
        QCOMPARE(int(s.session.counts().wrong), 1);
        QCOMPARE(int(s.session.counts().right), 0);
        QCOMPARE(s.session.wrongGroupsText(), QStringLiteral("×1"));
        // group(n).marks is indexed by cell number, so index 21 is the total's mark.
        QCOMPARE(s.session.group(1).marks[21], Mark::Wrong);
        // The sheet now shows group 2, empty.
        QCOMPARE(s.session.groupCount(), 2);
        QCOMPARE(s.session.cellCount(), 0);
        QCOMPARE(s.session.runningTotalText(), QString());
        QCOMPARE(s.session.trueTotalText(), QString());
        // Group 2 starts at 81 + 5 = 86 in row 1, and the hint goes back to cell 1.
        QCOMPARE(s.session.hintText(), QStringLiteral("86页A篇1行数1"));
    }

    void plusAfterTheTwentiethEntryOnlyEmptiesTheBox()
    {
        Session s;
        s.plusTimes(20, QStringLiteral("12345.67"));
        // Once the 20th entry has judged the group, "+" takes nothing in (cell 0). It only empties
        // the box, and the counts stay as they were.
        const EntryResult again = s.plus(QStringLiteral("99"));
        QVERIFY(again.boxEmptiedOnly);
        QCOMPARE(again.cell, 0);
        QCOMPARE(int(s.session.counts().right), 20);
        QCOMPARE(int(s.session.counts().wrong), 0);
        QCOMPARE(s.session.groupCount(), 1);
        s.nextRow(2);
        // Enter on a judged group only deals the next group: the box text is not entered and no
        // wrong entry is counted.
        const EntryResult next = s.enter(QStringLiteral("99"));
        QVERIFY(next.newGroup);
        QCOMPARE(next.cell, 0);
        QCOMPARE(int(s.session.counts().wrong), 0);   // the Enter only dealt
        QCOMPARE(s.session.groupCount(), 2);
        QCOMPARE(s.session.currentGroup().startPage, 86);
    }

    void accuracyOfTwoRightGroupsAndOneWrong()
    {
        Session s;
        // With no group judged, the accuracy shows only its label.
        QCOMPARE(s.session.accuracyText(), QStringLiteral("正确率："));
        for (int g = 0; g < 2; ++g) {
            s.plusTimes(20, QStringLiteral("12345.67"));
            s.nextRow(3);
            // The 20 "+" entries have judged the group, so this Enter only deals and adds no wrong
            // entry.
            s.enter(QString());   // deals the next group
        }
        s.nextRow(3);
        // "1" entered with Enter becomes cell 1, which is wrong, and ends the third group on a
        // wrong total. Two right of three judged is 66.67%, shown as 66.7, and the score is 2 × 20
        // = 40.
        s.enter(QStringLiteral("1"));
        QCOMPARE(s.session.rightGroupsText(), QStringLiteral("√2"));
        QCOMPARE(s.session.wrongGroupsText(), QStringLiteral("×1"));
        QCOMPARE(s.session.accuracyText(), QStringLiteral("正确率66.7"));
        QCOMPARE(s.session.scoreText(), QStringLiteral("40"));
    }

    void unfinishedGroupScoredAtStop_data()
    {
        // At Stop an unjudged group pays one point per entry, but only when every entry so far is
        // right. The call returns whether there was any entry to score.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<float>("score");
        QTest::addColumn<bool>("scoreShown");
        const QString right = QStringLiteral("12345.67");
        QTest::newRow("5 right entries earn 5") << QStringList(5, right) << 5.0f << true;
        QTest::newRow("one of 5 wrong earns nothing")
            << (QStringList(4, right) << QStringLiteral("1")) << 0.0f << true;
        QTest::newRow("no entry") << QStringList() << 0.0f << false;
        // The group was judged by its 20th entry: its 20 points are not paid twice.
        QTest::newRow("20 right entries ended with plus") << QStringList(20, right) << 20.0f << true;
    }
    void unfinishedGroupScoredAtStop()
    {
        QFETCH(QStringList, entries);
        QFETCH(float, score);
        QFETCH(bool, scoreShown);
        Session s;
        for (const QString& e : entries)
            s.plus(e);
        // With no entry there is nothing to show, and the score stays 0.
        QCOMPARE(s.session.scoreUnfinishedGroup(), scoreShown);
        QCOMPARE(s.session.counts().score, score);
        // The unfinished group is paid once; a later call finds nothing left to pay.
        s.session.scoreUnfinishedGroup();   // a second Stop pays nothing more
        QCOMPARE(s.session.counts().score, score);
    }

    void newSessionStartsFromNothing()
    {
        Session s;
        s.plusTimes(20, QStringLiteral("12345.67"));
        // Scripts row 1 and start page 1 for the new session.
        s.t.random.script = {pick(0, 5), pick(0, 5)};
        // Starting again clears the counts, the groups and the right groups, and deals from the
        // new book.
        s.session.start(bookOf(7.5), s.t.random);
        QCOMPARE(s.session.counts().score, 0.0f);
        QCOMPARE(int(s.session.counts().right), 0);
        QCOMPARE(int(s.session.counts().wrong), 0);
        QCOMPARE(s.session.groupCount(), 1);
        QCOMPARE(s.session.currentGroup().startPage, 1);
        QCOMPARE(s.session.rightGroups(), 0);
        QCOMPARE(s.session.figureText(1), QStringLiteral("7.5"));
    }

    void everyGroupDealtCanBeReviewed()
    {
        Session s;
        for (int g = 0; g < 2; ++g) {
            s.nextRow(2);
            s.enter(QStringLiteral("12345.67"));
        }
        // Start deals group 1 and each Enter deals one more. Two Enters leave 3 groups, and each
        // one has a review page, the last one dealt included.
        QCOMPARE(s.session.groupCount(), 3);
        for (int g = 1; g <= 3; ++g)
            QCOMPARE(s.session.reviewPage(g).pageLine, QStringLiteral("第%1页，共3页").arg(g));
    }

    void reviewPageShowsAStoredGroup()
    {
        // Row 3 from page 21: one right "+" entry, then "5" with Enter as cell 2, which ends the
        // group.
        Session s(bookOf(12345.67), 3, 21);
        s.plus(QStringLiteral("12345.67"));
        s.nextRow(1);
        s.enter(QStringLiteral("5"));
        const ReviewPage first = s.session.reviewPage(1);
        QCOMPARE(first.groupNumber, QStringLiteral("第1组"));
        // The review address puts the row before the page span, unlike the sheet's address, and
        // review figures carry no grouping commas.
        QCOMPARE(first.address, QStringLiteral("A篇3行[21~40]页"));
        QCOMPARE(first.pageLine, QStringLiteral("第1页，共2页"));
        QCOMPARE(first.figures[0], QStringLiteral("12345.67"));
        QCOMPARE(first.entries[0], QStringLiteral("12345.67"));
        QCOMPARE(first.marks[0], QStringLiteral("√"));
        QCOMPARE(first.entries[1], QStringLiteral("5"));
        QCOMPARE(first.marks[1], QStringLiteral("×"));
        QCOMPARE(first.entries[2], QString());   // not entered
        QCOMPARE(first.marks[2], QString());
        // Review lists are indexed from 0, so [20] is the total. The true total is 20 × 12345.67;
        // the running total 12345.67 + 5 = 12350.67 is marked wrong.
        QCOMPARE(first.figures[20], QStringLiteral("246913.4"));
        QCOMPARE(first.entries[20], QStringLiteral("12350.67"));
        QCOMPARE(first.marks[20], QStringLiteral("×"));
        // The last group dealt is reviewed although nothing was entered in it.
        const ReviewPage last = s.session.reviewPage(2);
        // Group 2 lies in row 1 from page 21 + 5 = 26 and ends on page 45.
        QCOMPARE(last.address, QStringLiteral("A篇1行[26~45]页"));
        QCOMPARE(last.entries[0], QString());
        QCOMPARE(last.marks[20], QString());
    }

    void groupsGoOnPastEighty()
    {
        Session s(bookOf(1.5));
        for (int g = 0; g < 80; ++g)
            QVERIFY(s.enter(QStringLiteral("1.5")).newGroup);
        QCOMPARE(s.session.groupCount(), 81);
        QCOMPARE(s.session.groupNumberText(), QStringLiteral("第81组"));
        QCOMPARE(s.session.reviewPage(81).groupNumber, QStringLiteral("第81组"));
        QCOMPARE(s.session.reviewPage(80).marks[0], QStringLiteral("√"));
    }

    void sessionFullAtTheGroupLimit()
    {
        Session s(bookOf(1.5));
        // dealGroup adds empty groups until the session holds kMaxGroups.
        while (s.session.groupCount() < kMaxGroups)
            QVERIFY(s.session.dealGroup(s.t.random));
        // Enter judges the last group but reports the session full, and no group is dealt past the
        // limit.
        const EntryResult r = s.enter(QStringLiteral("1.5"));
        QVERIFY(r.groupEnded);
        QVERIFY(r.sessionFull);
        QVERIFY(!r.newGroup);
        QCOMPARE(s.session.groupCount(), kMaxGroups);
        // The judged last group takes no more entries.
        QCOMPARE(s.enter(QStringLiteral("1.5")).cell, 0);
        QVERIFY(s.plus(QStringLiteral("1.5")).boxEmptiedOnly);
        QCOMPARE(int(s.session.counts().right), 1);
    }

    void entryBoxKeys_data()
    {
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<int>("action");
        // Digits, the point and Backspace (8) pass into the box. "-" acts as Backspace, CR (13) as
        // Enter and "+" as Plus; every other character tried here is dropped, the comma and "e"
        // included.
        QTest::newRow("digit") << QChar('7') << int(EntryBoxAction::Pass);
        QTest::newRow("point") << QChar('.') << int(EntryBoxAction::Pass);
        QTest::newRow("backspace") << QChar(8) << int(EntryBoxAction::Pass);
        QTest::newRow("minus deletes") << QChar('-') << int(EntryBoxAction::Backspace);
        QTest::newRow("enter") << QChar(13) << int(EntryBoxAction::Enter);
        QTest::newRow("plus") << QChar('+') << int(EntryBoxAction::Plus);
        QTest::newRow("comma dropped") << QChar(',') << int(EntryBoxAction::Drop);
        QTest::newRow("letter dropped") << QChar('e') << int(EntryBoxAction::Drop);
        QTest::newRow("star dropped") << QChar('*') << int(EntryBoxAction::Drop);
    }
    void entryBoxKeys()
    {
        QFETCH(QChar, typed);
        QFETCH(int, action);
        QCOMPARE(int(EntryBoxKey(typed)), action);
    }

    void clockTick_data()
    {
        // The clock shows minutes:seconds without zero padding, over minutes × 60 seconds (300 for
        // 5). Elapsed time is rounded half to even, so 2.5 gives 2.
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<float>("minutes");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("timeUp");
        QTest::newRow("start") << 0.0 << 5.0f << "0:0" << 0.0 << false;
        QTest::newRow("minutes and seconds without zeros") << 187.0 << 5.0f << "3:7" << 187.0 / 300 << false;
        QTest::newRow("half second rounds to even") << 2.5 << 5.0f << "0:2" << 2.0 / 300 << false;
        QTest::newRow("one second before the end") << 299.4 << 5.0f << "4:59" << 299.0 / 300 << false;
        // 299.5 rounds to the even 300, which is the whole 5 × 60, so time is up.
        QTest::newRow("the end") << 299.5 << 5.0f << "5:0" << 0.0 << true;
    }
    void clockTick()
    {
        QFETCH(double, elapsed);
        QFETCH(float, minutes);
        QFETCH(QString, clock);
        QFETCH(double, progress);
        QFETCH(bool, timeUp);
        const VoucherTick tick = VoucherClockTick(elapsed, minutes);
        QCOMPARE(tick.clock, clock);
        QCOMPARE(tick.progress, progress);
        QCOMPARE(tick.timeUp, timeUp);
    }

    void pausedTimeDoesNotCount()
    {
        SessionClock clock;
        clock.start(1000);
        clock.hold(1100);
        clock.release(1130);
        // The clock held from 1100 to 1130 leaves those 30 units out, so elapsed at 1000 + 187 +
        // 30 is 187, shown as "3:7".
        const VoucherTick tick = VoucherClockTick(clock.elapsed(1000 + 187 + 30), 5);
        QCOMPARE(tick.clock, QStringLiteral("3:7"));
        QCOMPARE(tick.progress, 187.0 / 300);
    }

    void trainingTimeNotAboveZeroIsFiveMinutes_data()
    {
        // A training time that is not above zero, or text with no leading number, becomes 5
        // minutes. "-3" and "abc" both fall there; other values are kept, fractions too.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("total");
        QTest::newRow("zero") << "0" << "/ 5";
        QTest::newRow("no digits") << "abc" << "/ 5";
        QTest::newRow("negative") << "-3" << "/ 5";
        QTest::newRow("ten") << "10" << "/ 10";
        QTest::newRow("fraction kept") << "2.5" << "/ 2.5";
    }
    void trainingTimeNotAboveZeroIsFiveMinutes()
    {
        QFETCH(QString, box);
        QFETCH(QString, total);
        QCOMPARE(TotalTimeText(SessionTrainMinutes(float(LeadingNumber(box)))), total);
    }
};

// QTEST_GUILESS_MAIN runs these rules under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestVoucherRules)
#include "test_voucher_rules.moc"
