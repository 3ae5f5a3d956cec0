// The ledger window driven by real keys: settings at load, the time box, typing and the
// key filter, judging as cells are left, new pages, pause and stop in a cell, the record
// of a session, and review paging.
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "store/practice_db.h"
#include "store/store_links.h"
#include "drills/ledger/ledger_rules.h"
#include "drills/ledger/ledger_window.h"
#include "support/window_driver.h"
#include "ui/common/fonts.h"
#include "ui/common/picture.h"
#include "core/twips.h"

namespace {
// Only tests that stop and record a session open the practice database. The rest run without one.
struct Ledger : WindowDriver<LedgerWindow> {
    explicit Ledger(bool withDatabase = false)
    {
        if (withDatabase)
            t.openPracticeDatabase();
        t.state.gUserClass = QStringLiteral("会计一班");
        t.state.gUserName = QStringLiteral("O'Brien");
        t.state.gModuleName = DrillName::Ledger;
        open(new LedgerWindow(t.ctx, &mainWindow));
    }

    // Cells are numbered 0..39: the TxtSr boxes take the typing, LbYp shows each caption, and LbDc
    // shows each mark.
    QLineEdit* cell(int i) const { return child<QLineEdit>(QStringLiteral("TxtSr(%1)").arg(i)); }
    QString caption(int i) const { return child<QLabel>(QStringLiteral("LbYp(%1)").arg(i))->text(); }
    QString mark(int i) const { return child<QLabel>(QStringLiteral("LbDc(%1)").arg(i))->text(); }
    QComboBox* list(const QString& name) const { return child<QComboBox>(name); }
    // Returns -1 when no cell has focus, for example while a panel is up.
    int focused() const
    {
        for (int i = 0; i < kCellsPerPage; ++i)
            if (cell(i)->hasFocus())
                return i;
        return -1;
    }

    // Confirms the settings panel with these list entries and starts a session.
    void start(const QString& range = QStringLiteral("随机"), const QString& whole = QStringLiteral("0-随机"),
               const QString& decimals = QStringLiteral("9-随机"), const QString& penalty = QStringLiteral("0"))
    {
        list(QStringLiteral("ComFw"))->setCurrentText(range);
        list(QStringLiteral("ComZs"))->setCurrentText(whole);
        list(QStringLiteral("ComXs"))->setCurrentText(decimals);
        list(QStringLiteral("ComCk"))->setCurrentText(penalty);
        key(Qt::Key_Return);
        key(Qt::Key_F2);
    }
    // Types the caption without its commas but does not leave the cell. Callers press Enter or a
    // move key to have it judged.
    void typeRight(int i) { type(ExpectedEntry(caption(i))); }
};
}   // namespace

class TestLedgerWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void opensWithTheSettingsPanel()
    {
        Ledger l;
        QVERIFY(l.show());
        QCOMPARE(l.w->objectName(), QStringLiteral("frmTz"));
        QVERIFY(l.child(QStringLiteral("FraCs"))->isVisible());
        QCOMPARE(l.list(QStringLiteral("ComFw"))->currentText(), QStringLiteral("随机"));
        QCOMPARE(l.list(QStringLiteral("ComZs"))->currentText(), QStringLiteral("0-随机"));
        QCOMPARE(l.list(QStringLiteral("ComXs"))->currentText(), QStringLiteral("9-随机"));
        QCOMPARE(l.list(QStringLiteral("ComCk"))->currentText(), QStringLiteral("0"));
        QCOMPARE(l.list(QStringLiteral("ComBackColor"))->currentText(), QStringLiteral("白色"));
        QCOMPARE(l.child<QLineEdit>(QStringLiteral("TxtSj"))->text(), QStringLiteral("5"));
        // The load-time counts text has colons and a trailing blank. Once cells are judged, the
        // counts label reads "√ 0  × 1" (see penaltyAndUnjudgingShowInTheStatusBar).
        QCOMPARE(l.text(QStringLiteral("Lbduic")), QStringLiteral("√： 0  ×： 0 "));
        QCOMPARE(l.text(QStringLiteral("LbFs")), QStringLiteral("分数：0"));
        QVERIFY(!l.child(QStringLiteral("PicTm"))->isVisible());
        QVERIFY(!l.child(QStringLiteral("ImgCs(1)"))->isEnabled());
        QCOMPARE(l.child<QLabel>(QStringLiteral("labBt"))->font().pointSize(), 72);

        // The text ends with an empty line, so the split yields an empty fifth piece. The first
        // three pieces are 35 characters and the fourth holds the 34 left of 139.
        const QStringList pieces = l.text(QStringLiteral("LbTs")).split(QStringLiteral("\r\n\r\n"));
        QCOMPARE(pieces.size(), 5);   // four pieces, each followed by an empty line
        QCOMPARE(pieces[0].size(), 35);
        QCOMPARE(pieces[3].size(), 139 - 3 * 35);

        // Later rows hang from the first: 790 twips down, figures 50 twips to the left.
        const QRect first = l.child(QStringLiteral("LbYp(1)"))->geometry();
        // Four cells to a row: cell 5 sits under cell 1, and cell 37 is in row 9 counted from 0,
        // so its top is the first row's 300 plus nine 790-twip steps.
        const QRect below = l.child(QStringLiteral("LbYp(5)"))->geometry();
        const QRect last = l.child(QStringLiteral("LbYp(37)"))->geometry();
        QCOMPARE(below.left(), first.left() - Tw(50));
        QCOMPARE(last.top(), Tw(300 + 9 * 790));
        // Each entry box sits 20 above its caption in the same units.
        QCOMPARE(l.cell(37)->geometry().top(), Tw(300 + 9 * 790 - 20));
        QCOMPARE(l.child(QStringLiteral("PicTm"))->geometry(), TwRect(75, 630, 15180, 9045));
    }

    // Escape on the panel shown at load changes nothing. Escape on a panel opened with F1 puts
    // back the range, the digit lists and the time as they were when it opened. The penalty and
    // colour keep their new values.
    void cancelPutsBackTheFigureSettingsOnly()
    {
        Ledger l;
        QVERIFY(l.show());
        l.list(QStringLiteral("ComFw"))->setCurrentText(QStringLiteral("水平"));
        l.key(Qt::Key_Escape);   // the panel shown at load: the lists stay as the student left them
        QCOMPARE(l.list(QStringLiteral("ComFw"))->currentText(), QStringLiteral("水平"));

        l.key(Qt::Key_F1);
        QCOMPARE(l.text(QStringLiteral("LbGuan")), QStringLiteral("水平"));
        QCOMPARE(l.t.state.RangeNames[0], QStringLiteral("4"));
        l.list(QStringLiteral("ComFw"))->setCurrentText(QStringLiteral("0+垂直单指"));
        l.list(QStringLiteral("ComZs"))->setCurrentText(QStringLiteral("3"));
        l.list(QStringLiteral("ComXs"))->setCurrentText(QStringLiteral("1"));
        l.list(QStringLiteral("ComCk"))->setCurrentText(QStringLiteral("3"));
        l.list(QStringLiteral("ComBackColor"))->setCurrentText(QStringLiteral("黑色"));
        l.child<QLineEdit>(QStringLiteral("TxtSj"))->setText(QStringLiteral("7"));
        l.key(Qt::Key_Escape);
        QCOMPARE(l.list(QStringLiteral("ComFw"))->currentText(), QStringLiteral("水平"));
        QCOMPARE(l.list(QStringLiteral("ComZs"))->currentText(), QStringLiteral("0-随机"));
        QCOMPARE(l.list(QStringLiteral("ComXs"))->currentText(), QStringLiteral("9-随机"));
        QCOMPARE(l.child<QLineEdit>(QStringLiteral("TxtSj"))->text(), QStringLiteral("5"));
        QCOMPARE(l.list(QStringLiteral("ComCk"))->currentText(), QStringLiteral("3"));
        QCOMPARE(l.list(QStringLiteral("ComBackColor"))->currentText(), QStringLiteral("黑色"));
    }

    // A warning keeps focus in the box and leaves its text as typed. Note that 0.5 passes while 0
    // and 31 warn.
    void theTimeBoxWarnsWhenLeft_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warned");
        QTest::newRow("0") << "0" << true;
        QTest::newRow("-1") << "-1" << true;
        QTest::newRow("31") << "31" << true;
        QTest::newRow("not a number") << "abc" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("30") << "30" << false;
        QTest::newRow("half a minute") << "0.5" << false;
        QTest::newRow("1") << "1" << false;
    }
    void theTimeBoxWarnsWhenLeft()
    {
        QFETCH(QString, text);
        QFETCH(bool, warned);
        Ledger l;
        QVERIFY(l.show());
        auto* box = l.child<QLineEdit>(QStringLiteral("TxtSj"));
        box->setFocus();
        box->setText(text);
        // Tab takes focus out of the box, which runs the check.
        l.key(Qt::Key_Tab);
        QCOMPARE(l.t.dialogs.messages.size(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(l.t.dialogs.messages[0].text, QStringLiteral("请设置好训练时间，【1~30】分钟"));
            QCOMPARE(l.t.dialogs.messages[0].title, QStringLiteral("警告"));
            QCOMPARE(l.t.dialogs.messages[0].icon, MessageIcon::Error);
            QVERIFY(box->hasFocus());
            QCOMPARE(box->text(), text);   // nothing is corrected
        }
    }

    // The warning does not block the start. F2 takes the box's 0, and the first tick then ends the
    // game.
    void aBadTimeConfirmedWithEnterWarnsAndStillStarts()
    {
        Ledger l;
        QVERIFY(l.show());
        auto* box = l.child<QLineEdit>(QStringLiteral("TxtSj"));
        box->setFocus();
        box->selectAll();
        l.type(QStringLiteral("0"));
        l.key(Qt::Key_Return);   // OK closes the panel; leaving the box warns
        QCOMPARE(l.t.dialogs.messages.size(), 1);
        QVERIFY(!l.child(QStringLiteral("FraCs"))->isVisible());
        l.key(Qt::Key_F2);   // the check only warns: Start takes the box as it is
        QCOMPARE(l.t.state.gTrainMinutes, 0.0f);
        QCOMPARE(l.focused(), 0);
        l.w->tick();   // and a time of 0 ends the session at the first beat
        QCOMPARE(l.text(QStringLiteral("LabGg(6)")), QStringLiteral("游戏结束"));
    }

    // The bar reaches 60 although the box warns above 30 when it is left. Setting the bar shows no
    // message.
    void theSpinBarSetsAnyWholeMinuteSilently()
    {
        Ledger l;
        QVERIFY(l.show());
        auto* bar = l.child<QScrollBar>(QStringLiteral("VSSj"));
        for (int v : {1, 37, 60}) {
            bar->setValue(-v);   // the bar's scale runs from 60 at its top down to 1
            QCOMPARE(l.child<QLineEdit>(QStringLiteral("TxtSj"))->text(), QString::number(v));
        }
        QVERIFY(l.t.dialogs.messages.isEmpty());
    }

    // The clicks land one pixel inside the top and two inside the bottom of the bar, where its
    // arrows are: 5 rises to 6, then drops twice to 4.
    void theSpinBarsArrowsStepAMinute()
    {
        // The bar runs from 60 at its top to 1 at its bottom: its upper arrow adds a
        // minute, its lower arrow takes one off.
        Ledger l;
        QVERIFY(l.show());
        auto* bar = l.child<QScrollBar>(QStringLiteral("VSSj"));
        auto* box = l.child<QLineEdit>(QStringLiteral("TxtSj"));
        const QPoint top(bar->width() / 2, 1);
        const QPoint bottom(bar->width() / 2, bar->height() - 2);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, top);
        QCOMPARE(box->text(), QStringLiteral("6"));
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bottom);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bottom);
        QCOMPARE(box->text(), QStringLiteral("4"));
    }

    // The expected intervals are the ones LedgerClockInterval gives for the same gItemCount and
    // gLevel. These are set before the window is shown and started.
    void startMakesPageOneWithTheClockInterval_data()
    {
        QTest::addColumn<int>("itemCount");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("interval");
        QTest::newRow("right after start-up") << 0 << 0 << 550;
        QTest::newRow("after a game") << 5 << 2 << 700;
    }
    void startMakesPageOneWithTheClockInterval()
    {
        QFETCH(int, itemCount);
        QFETCH(int, level);
        QFETCH(int, interval);
        Ledger l;
        l.t.state.gItemCount = static_cast<int16_t>(itemCount);
        l.t.state.gLevel = static_cast<int16_t>(level);
        QVERIFY(l.show());
        // With 7 whole digits and 2 decimals, each caption is a grouped seven-digit number that
        // does not start with 0, followed by one or two decimals or a lone point. For example,
        // "1234567.50" shows as "1,234,567.5" and "1234567.00" as "1,234,567.".
        l.start(QStringLiteral("随机"), QStringLiteral("7"), QStringLiteral("2"));
        QCOMPARE(l.child<QTimer>(QStringLiteral("Timer1"))->interval(), interval);
        QCOMPARE(l.text(QStringLiteral("LabTs3")), QStringLiteral("第1页，共1页"));
        QCOMPARE(l.focused(), 0);
        QCOMPARE(l.text(QStringLiteral("LbGuan")), QStringLiteral("随机"));
        const QRegularExpression shape(QStringLiteral("^[1-9],\\d{3},\\d{3}\\.\\d\\d?$|^[1-9],\\d{3},\\d{3}\\.$"));
        for (int i = 0; i < kCellsPerPage; ++i)
            QVERIFY2(shape.match(l.caption(i)).hasMatch(), qPrintable(l.caption(i)));
        // The chosen list entries end up in the state as numbers.
        QCOMPARE(l.t.state.gIntDigits, int16_t(7));
        QCOMPARE(l.t.state.gDecDigits, int16_t(2));
    }

    void theKeyFilterInACell()
    {
        Ledger l;
        QVERIFY(l.show());
        l.start();
        // The letter and the comma are dropped, so "12a,3" leaves "123".
        l.type(QStringLiteral("12a,3"));
        QCOMPARE(l.cell(0)->text(), QStringLiteral("123"));
        l.type(QStringLiteral("-"));   // works as Backspace
        QCOMPARE(l.cell(0)->text(), QStringLiteral("12"));
        l.key(Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(l.cell(0)->text(), QStringLiteral("1"));
        l.key(Qt::Key_Plus);   // the main keyboard's plus is dropped
        QCOMPARE(l.cell(0)->text(), QStringLiteral("1"));
        QCOMPARE(l.focused(), 0);
        l.type(QStringLiteral("..5"));   // the shape is not checked
        QCOMPARE(l.cell(0)->text(), QStringLiteral("1..5"));
        // Delete types no character: it edits as in any box, also as the keypad's point
        // with Num Lock off. The keyboard sends it with the DEL code as its text.
        for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
            l.key(Qt::Key_Left);
            // The caret is one place left of the end of "1..5", so Delete removes the 5. Typing 5
            // puts it back before the keypad round.
            QTest::sendKeyEvent(QTest::Click, l.w->windowHandle(), Qt::Key_Delete, QString(QChar(0x7f)), m);
            QCOMPARE(l.cell(0)->text(), QStringLiteral("1.."));
            l.type(QStringLiteral("5"));
        }
        QCOMPARE(l.cell(0)->text(), QStringLiteral("1..5"));
        // The clipboard holds digits and a comma, so any paste getting through would change the
        // text.
        QGuiApplication::clipboard()->setText(QStringLiteral("7,7"));
        l.key(Qt::Key_V, Qt::ControlModifier);      // no pasting past the filter
        QCOMPARE(l.cell(0)->text(), QStringLiteral("1..5"));
        l.key(Qt::Key_Insert, Qt::ShiftModifier);   // nor by the other paste key
        QCOMPARE(l.cell(0)->text(), QStringLiteral("1..5"));
        // Leaving by keypad plus judges "1..5" wrong and keeps the text in the box.
        l.key(Qt::Key_Plus, Qt::KeypadModifier);   // the keypad's plus moves on
        QCOMPARE(l.focused(), 1);
        QCOMPARE(l.mark(0), QStringLiteral("×"));
        QCOMPARE(l.cell(0)->text(), QStringLiteral("1..5"));
    }

    // An input method commits text without key presses; it is filtered as if typed, and a
    // drop brings nothing in.
    void committedAndDroppedTextIsFilteredLikeKeys()
    {
        Ledger l;
        QVERIFY(l.show());
        l.start();
        l.type(QStringLiteral("9"));
        QInputMethodEvent commit;
        // The full-width digits and comma and the letters are dropped. The 3 goes in, "-" removes
        // it, and the 4 goes in, so "9" becomes "94".
        commit.setCommitString(QStringLiteral("１２ab，3-4"));
        QApplication::sendEvent(l.cell(0), &commit);
        QCOMPARE(l.cell(0)->text(), QStringLiteral("94"));   // "-" took the 3 back, as typed
        QVERIFY(!l.cell(0)->acceptDrops());
        QMimeData dropped;
        dropped.setText(QStringLiteral("55"));
        // The box refuses drops, and even a drop event sent to it directly leaves the text
        // unchanged.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(l.cell(0), &drop);
        QCOMPARE(l.cell(0)->text(), QStringLiteral("94"));
    }

    // The keys of a cell count as right or wrong by the cell's mark: the right digits and their
    // Enter count right. The "..7" and the keypad plus that leaves them count as four wrong
    // keystrokes.
    void judgedCellsCountTheirKeystrokes()
    {
        Ledger l;
        QVERIFY(l.show());
        l.start();
        const QString right = ExpectedEntry(l.caption(0));
        l.type(right);
        l.key(Qt::Key_Return);
        l.type(QStringLiteral("..7"));   // never a figure
        l.key(Qt::Key_Plus, Qt::KeypadModifier);
        const KeystrokeTally& tally = l.w->keystrokeTally();
        QCOMPARE(tally.keystrokes(), right.size() + 1 + 4);
        QCOMPARE(tally.wrongKeystrokes(), 4);   // the three typed and the plus that left them
        QCOMPARE(tally.key(PadKey::Enter).right, 1);
        QCOMPARE(tally.key(PadKey::Add).wrong, 1);
    }

    // Backing into a right cell and leaving it unchanged adds only the Enter each round, not the
    // digits again.
    void aCellJudgedAgainCountsOnlyWhatWasTypedSince()
    {
        Ledger l;
        QVERIFY(l.show());
        l.start();
        const QString right = ExpectedEntry(l.caption(0));
        l.type(right);
        l.key(Qt::Key_Return);
        const KeystrokeTally& tally = l.w->keystrokeTally();
        QCOMPARE(tally.keystrokes(), right.size() + 1);
        // Back into the cell and out again, twice, without a change: only the Enters count.
        for (int round = 1; round <= 2; ++round) {
            l.key(Qt::Key_Up);
            QCOMPARE(l.focused(), 0);
            l.key(Qt::Key_Return);
            QCOMPARE(l.mark(0), QStringLiteral("√"));
            QCOMPARE(tally.keystrokes(), right.size() + 1 + round);
        }
        // A changed figure counts the keys typed into it since: one taken back, one typed.
        l.key(Qt::Key_Up);
        l.key(Qt::Key_Backspace);
        l.type(QStringLiteral("7"));
        l.key(Qt::Key_Return);
        // The Backspace adds nothing. The new 7 and the Enter add one each, so the total rises by
        // two over the two rounds.
        QCOMPARE(tally.keystrokes(), right.size() + 1 + 2 + 1 + 1);
        QCOMPARE(tally.key(PadKey::Seven).right + tally.key(PadKey::Seven).wrong,
                 int(right.count(QLatin1Char('7')) + 1));
    }

    // Left and Right move only at the text's ends. Down and Up step one cell, not one row.
    void arrowsMoveBetweenCells()
    {
        Ledger l;
        QVERIFY(l.show());
        l.start();
        l.type(QStringLiteral("12"));
        l.key(Qt::Key_Left);   // inside the text: the insertion point moves
        QCOMPARE(l.focused(), 0);
        l.key(Qt::Key_Right);
        l.key(Qt::Key_Right);   // at the end: on to cell 1
        QCOMPARE(l.focused(), 1);
        l.key(Qt::Key_Left);    // empty cell 1: the start is the end
        QCOMPARE(l.focused(), 0);
        l.key(Qt::Key_Down);
        l.key(Qt::Key_Down);
        QCOMPARE(l.focused(), 2);   // the next cell, not the one below
        l.key(Qt::Key_Up);
        QCOMPARE(l.focused(), 1);
    }

    // Penalty 2. Leaving cell 1 with "0" takes 2 off the score of 1 while cell 0 loses its point,
    // giving -2. Enter then judges cell 0 right (-1), and entering cell 1 returns its penalty (1).
    // Leaving cell 1 unchanged takes the penalty again, giving -1.
    void penaltyAndUnjudgingShowInTheStatusBar()
    {
        Ledger l;
        QVERIFY(l.show());
        l.start(QStringLiteral("随机"), QStringLiteral("0-随机"), QStringLiteral("9-随机"), QStringLiteral("2"));
        l.typeRight(0);
        l.key(Qt::Key_Return);
        QCOMPARE(l.text(QStringLiteral("LbFs")), QStringLiteral("分数：1"));
        l.type(QStringLiteral("0"));   // a "随机" figure never starts with 0
        l.key(Qt::Key_Up);             // cell 1 is judged as it is left, cell 0 un-judged
        QCOMPARE(l.mark(0), QString());
        QCOMPARE(l.mark(1), QStringLiteral("×"));
        QCOMPARE(l.text(QStringLiteral("Lbduic")), QStringLiteral("√ 0  × 1"));
        QCOMPARE(l.text(QStringLiteral("LbFs")), QStringLiteral("分数：-2"));

        l.key(Qt::Key_Return);   // cell 0 right again; into the wrong cell 1: its penalty comes back
        QCOMPARE(l.focused(), 1);
        QCOMPARE(l.mark(0), QStringLiteral("√"));
        QCOMPARE(l.mark(1), QString());
        QCOMPARE(l.text(QStringLiteral("Lbduic")), QStringLiteral("√ 1  × 0"));
        QCOMPARE(l.text(QStringLiteral("LbFs")), QStringLiteral("分数：1"));

        l.key(Qt::Key_Return);   // left unchanged: taken again
        QCOMPARE(l.mark(1), QStringLiteral("×"));
        QCOMPARE(l.text(QStringLiteral("Lbduic")), QStringLiteral("√ 1  × 1"));
        QCOMPARE(l.text(QStringLiteral("LbFs")), QStringLiteral("分数：-1"));
    }

    // Same run as skippedCellsAreJudgedWhenALaterCellIsLeft, but through clicks and Enter. After
    // cell 10 the focus moves on to 11.
    void clickingAheadJudgesTheSkippedCells()
    {
        Ledger l;
        QVERIFY(l.show());
        l.start();
        for (int i = 0; i < 3; ++i) {
            l.typeRight(i);
            l.key(Qt::Key_Return);
        }
        l.typeRight(3);
        QTest::mouseClick(l.cell(10), Qt::LeftButton);
        QCOMPARE(l.focused(), 10);
        QCOMPARE(l.mark(3), QStringLiteral("√"));
        QCOMPARE(l.mark(4), QString());
        l.typeRight(10);
        l.key(Qt::Key_Return);
        for (int k = 4; k <= 9; ++k)
            QCOMPARE(l.mark(k), QStringLiteral("×"));
        QCOMPARE(l.mark(10), QStringLiteral("√"));
        QCOMPARE(l.mark(11), QString());
        QCOMPARE(l.text(QStringLiteral("Lbduic")), QStringLiteral("√ 5  × 6"));
        QCOMPARE(l.focused(), 11);
    }

    void leavingTheLastCellForwardMakesANewPage_data()
    {
        QTest::addColumn<bool>("byDownArrow");
        QTest::newRow("forty Enters") << false;
        QTest::newRow("Down in cell 39") << true;
    }
    // In both cases all 40 empty cells are judged wrong. With the click, cell 0 is judged when it
    // is left and cells 1 to 39 when Down leaves 39.
    void leavingTheLastCellForwardMakesANewPage()
    {
        QFETCH(bool, byDownArrow);
        Ledger l;
        QVERIFY(l.show());
        l.start();
        if (byDownArrow) {
            QTest::mouseClick(l.cell(39), Qt::LeftButton);
            l.key(Qt::Key_Down);
        } else {
            for (int i = 0; i < kCellsPerPage; ++i)
                l.key(Qt::Key_Return);
        }
        QCOMPARE(l.text(QStringLiteral("LabTs3")), QStringLiteral("第2页，共2页"));
        QCOMPARE(l.focused(), 0);
        QCOMPARE(l.w->sheet().counts().wrong, int16_t(40));
        QCOMPARE(l.w->sheet().pageCount(), 2);
        for (int i = 0; i < kCellsPerPage; ++i) {
            QCOMPARE(l.mark(i), QString());
            QCOMPARE(l.cell(i)->text(), QString());
            QCOMPARE(l.w->sheet().stored(1, i).mark, QStringLiteral("×"));
        }
        // Page 2 is made from a fresh seed of the time of day.
        QCOMPARE(l.t.random.seeds.size(), 3);   // load, page 1, page 2
    }

    // Escape in a cell pauses without judging it. Enter resumes in the same cell with its text
    // kept and the counts unchanged.
    void pauseKeepsTheCellTheStudentIsIn()
    {
        Ledger l;
        QVERIFY(l.show());
        l.start();
        for (int i = 0; i < 5; ++i)
            l.key(Qt::Key_Return);
        l.type(QStringLiteral("12"));
        const QString counts = l.text(QStringLiteral("Lbduic"));
        l.key(Qt::Key_Escape);
        QCOMPARE(l.text(QStringLiteral("LabGg(6)")), QStringLiteral("暂停公告"));
        QCOMPARE(l.text(QStringLiteral("Lbduic")), counts);   // nothing judged by pausing
        QCOMPARE(l.mark(5), QString());
        l.key(Qt::Key_Return);
        QCOMPARE(l.focused(), 5);
        QCOMPARE(l.cell(5)->text(), QStringLiteral("12"));
        QCOMPARE(l.text(QStringLiteral("Lbduic")), counts);
        // The settings panel holds the cell in the same way.
        l.key(Qt::Key_F1);
        QCOMPARE(l.text(QStringLiteral("Lbduic")), counts);
        l.key(Qt::Key_Return);
        QCOMPARE(l.focused(), 5);
        QCOMPARE(l.mark(5), QString());
        QCOMPARE(l.text(QStringLiteral("Lbduic")), counts);
    }

    void stopCountsTheCellBeingTypedAndGoodbyeRecordsIt()
    {
        Ledger l(true);
        QVERIFY(l.show());
        // Range 0+水平, 3 whole digits, 1 decimal, penalty 1. Cell 0 is right (+1) and "9999" in
        // cell 1 is wrong (-1). F4 judges cell 2, still being typed, as right (+1), so the score
        // is 1 with √ 2 and × 1.
        l.start(QStringLiteral("0+水平"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1"));
        l.typeRight(0);
        l.key(Qt::Key_Return);
        l.type(QStringLiteral("9999"));
        l.key(Qt::Key_Return);
        l.typeRight(2);   // still in cell 2 when the session stops
        // 61 seconds on the fake clock shows as "1:1"; the "/ 5" matches the time box's default of
        // 5.
        l.t.clock.advance(61);
        l.w->tick();
        l.key(Qt::Key_F4);
        QCOMPARE(l.text(QStringLiteral("LabGg(0)")), QStringLiteral(" 范围：0+水平"));
        QCOMPARE(l.text(QStringLiteral("LabGg(1)")), QStringLiteral("得分： 1分。"));
        QCOMPARE(l.text(QStringLiteral("LabGg(2)")), QStringLiteral("√ 2× 1"));
        QCOMPARE(l.text(QStringLiteral("LabGg(3)")), QStringLiteral("用时：1:1 / 5"));
        QCOMPARE(l.mark(2), QStringLiteral("√"));
        QVERIFY(!l.child(QStringLiteral("FraFy"))->isVisible());

        // Only this Escape writes the history row. Its fields repeat the range, the digit
        // settings, the time and the counts shown above.
        l.key(Qt::Key_Escape);   // 再见
        const QueryResult r = l.t.store.gConn.query(QStringLiteral("SELECT * FROM 历史记录"));
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.value(0, QStringLiteral("姓名")).toString(), QStringLiteral("O'Brien"));
        QCOMPARE(r.value(0, QStringLiteral("考试形式")).toString(), QStringLiteral("台帐录入"));
        QCOMPARE(r.value(0, QStringLiteral("考试范围")).toString(), QStringLiteral("0+水平"));
        QCOMPARE(r.value(0, QStringLiteral("整数位数")).toInt(), 3);
        QCOMPARE(r.value(0, QStringLiteral("小数位数")).toInt(), 1);
        QCOMPARE(r.value(0, QStringLiteral("持续时间")).toString(), QStringLiteral("1:1"));
        QCOMPARE(r.value(0, QStringLiteral("对")).toInt(), 2);
        QCOMPARE(r.value(0, QStringLiteral("错")).toInt(), 1);
        QCOMPARE(r.value(0, QStringLiteral("成绩")).toDouble(), 1.0);
        QVERIFY(!l.child(QStringLiteral("PicTm"))->isVisible());
    }

    // Stopping in an empty cell that was never typed into leaves it unmarked and out of the
    // counts.
    void stopLeavesAnUntriedEmptyCellUnmarked()
    {
        Ledger l(true);
        QVERIFY(l.show());
        l.start();
        l.typeRight(0);
        l.key(Qt::Key_Return);   // now in cell 1, nothing typed
        l.key(Qt::Key_F4);
        QCOMPARE(l.mark(1), QString());
        QCOMPARE(l.text(QStringLiteral("LabGg(2)")), QStringLiteral("√ 1× 0"));
    }

    // 80 Enters fill two pages with wrong cells. Page 3 has cell 0 right, and cells 1 and on are
    // never judged.
    void reviewPagesThroughAThreePageSession()
    {
        Ledger l(true);
        QVERIFY(l.show());
        l.start();
        for (int i = 0; i < 2 * kCellsPerPage; ++i)
            l.key(Qt::Key_Return);
        l.typeRight(0);
        l.key(Qt::Key_Return);   // page 3: cell 0 right, cell 1 on screen untouched
        const QString untouched = l.w->sheet().cell(5).figure;
        l.key(Qt::Key_F4);
        l.key(Qt::Key_Return);   // goodbye
        l.key(Qt::Key_F6);

        auto* grid = l.child(QStringLiteral("PicTm"));
        auto* previous = l.child(QStringLiteral("ImgFy(0)"));
        auto* next = l.child(QStringLiteral("ImgFy(1)"));
        // The review shows the grid but disables it, so nothing can be typed into it. Previous is
        // hidden on the first page and Next on the last.
        QVERIFY(grid->isVisible());
        QVERIFY(!grid->isEnabled());
        QCOMPARE(l.text(QStringLiteral("LabTs3")), QStringLiteral("第1页，共3页"));
        QVERIFY(!previous->isVisible());
        QVERIFY(next->isVisible());
        QCOMPARE(l.mark(39), QStringLiteral("×"));

        l.key(Qt::Key_Right);
        QCOMPARE(l.text(QStringLiteral("LabTs3")), QStringLiteral("第2页，共3页"));
        QVERIFY(previous->isVisible());
        QVERIFY(next->isVisible());
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(l.text(QStringLiteral("LabTs3")), QStringLiteral("第3页，共3页"));
        QVERIFY(previous->isVisible());
        QVERIFY(!next->isVisible());
        QCOMPARE(l.mark(0), QStringLiteral("√"));
        // The review fills the box with the entry stored for page 3, cell 0, which is what
        // typeRight typed.
        QCOMPARE(l.cell(0)->text(), ExpectedEntry(FormatFigure(l.w->sheet().stored(3, 0).figure)));
        // Never judged: no mark, no entry, and the figure as drawn.
        QCOMPARE(l.mark(5), QString());
        QCOMPARE(l.caption(5), untouched);

        // Right on the last page and Left on the first do nothing.
        l.key(Qt::Key_Right);   // no next page: nothing happens
        QCOMPARE(l.text(QStringLiteral("LabTs3")), QStringLiteral("第3页，共3页"));
        l.key(Qt::Key_Left);
        l.key(Qt::Key_Left);
        QCOMPARE(l.text(QStringLiteral("LabTs3")), QStringLiteral("第1页，共3页"));
        QVERIFY(!previous->isVisible());

        l.key(Qt::Key_F6);   // View again leaves the review
        QVERIFY(!grid->isVisible());
        QVERIFY(!l.child(QStringLiteral("FraFy"))->isVisible());
    }

    // Each scheme colours the grid's window, each cell's base and text, and the caption labels.
    // The window need not be shown.
    void colourSchemesReachTheGrid_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::newRow("white") << "白色" << QColor(255, 255, 255) << QColor(Qt::black);
        QTest::newRow("black") << "黑色" << QColor(0, 0, 0) << QColor(Qt::white);
        QTest::newRow("light blue") << "浅蓝色" << QColor(128, 187, 248) << QColor(Qt::black);
    }
    void colourSchemesReachTheGrid()
    {
        QFETCH(QString, scheme);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        Ledger l;
        l.list(QStringLiteral("ComBackColor"))->setCurrentText(scheme);
        QCOMPARE(l.child(QStringLiteral("PicTm"))->palette().color(QPalette::Window), background);
        QCOMPARE(l.cell(17)->palette().color(QPalette::Base), background);
        QCOMPARE(l.cell(17)->palette().color(QPalette::Text), text);
        QCOMPARE(l.child(QStringLiteral("LbYp(17)"))->palette().color(QPalette::WindowText), text);
    }
};

QTEST_MAIN(TestLedgerWindow)
#include "test_ledger_window.moc"
