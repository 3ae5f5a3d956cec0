// The comprehensive drill window driven by real keys: what the panes show and how the
// source is coloured as characters are typed, line and page breaks, Backspace, what cannot
// reach the entry pane (paste, drops, input-method text), Start's time check, the end of
// the training time with its record, and review paging.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "store/practice_db.h"
#include "store/store_links.h"
#include "drills/comprehensive/comprehensive_rules.h"
#include "drills/comprehensive/comprehensive_window.h"
#include "support/window_driver.h"
#include "ui/common/fonts.h"
#include "ui/common/picture.h"

namespace {
// Expected foreground colours: a source character typed right shows kRight and one typed wrong
// shows kWrong. On the default black scheme, characters not yet typed show kWhite; on the white
// scheme they show kBlack, as aNewColourSchemeKeepsTheVerdicts checks.
const QColor kRight(192, 192, 0);
const QColor kWrong(255, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// Each test builds its own Drill, so every case starts from a freshly opened window with the
// class, user and module already in the state. Passing true opens the practice database first,
// which the tests that read 历史记录 need.
struct Drill : WindowDriver<ComprehensiveWindow> {
    explicit Drill(bool withDatabase = false)
    {
        if (withDatabase)
            t.openPracticeDatabase();
        t.state.gUserClass = QStringLiteral("会计一班");
        t.state.gUserName = QStringLiteral("王小明");
        t.state.gModuleName = DrillName::Comprehensive;
        open(new ComprehensiveWindow(t.ctx, &mainWindow));
    }

    // The panes are found by object name: Rtx is the source the user copies from, and Rtx2 is the
    // entry pane they type into.
    QTextEdit* source() const { return child<QTextEdit>(QStringLiteral("Rtx")); }
    QTextEdit* entry() const { return child<QTextEdit>(QStringLiteral("Rtx2")); }
    QComboBox* list(const QString& name) const { return child<QComboBox>(name); }
    // The page on screen, as the sheet laid it out (line breaks included).
    const QString& page() const { return w->sheet().source(); }
    QString typed() const { return entry()->toPlainText(); }
    // The colour source character i shows.
    QColor colourAt(int i) const
    {
        // QTextCursor::charFormat() gives the format of the character before the cursor, so the
        // cursor goes to i + 1. For example, i = 0 sets position 1 and reads the first character.
        // Positions count the line breaks in the pane, so an index into page() can be passed
        // straight in.
        QTextCursor c(source()->document());
        c.setPosition(i + 1);
        return c.charFormat().foreground().color();
    }

    // Confirms the settings panel with this training time and starts a session.
    void start(const QString& minutes = QStringLiteral("1"))
    {
        // The minutes go into the box before Return, because Return is what confirms the settings
        // panel. F2 then starts the session, and startChecksTheTrainingTime shows what happens to
        // a value Start rejects.
        child<QLineEdit>(QStringLiteral("TxtSj"))->setText(minutes);
        key(Qt::Key_Return);
        key(Qt::Key_F2);
    }
    // The character the page asks for next.
    QChar expected() const { return page().at(w->sheet().entry().size()); }
    // The result always differs from c: '1' gives '2', and anything else, including a space or a
    // point, gives '1'. A call is therefore a guaranteed wrong keystroke.
    QChar wrongFor(QChar c) const { return c == u'1' ? u'2' : u'1'; }
    // Sends one right character per keystroke, asking the sheet for the next expected character
    // each time.
    void typeRight(int count)
    {
        for (int i = 0; i < count; ++i)
            type(QString(expected()));
    }
};
}   // namespace

class TestComprehensiveWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test case, so every window lays out its text with the same
    // substituted fonts.
    void initTestCase() { InstallFontSubstitutions(); }

    void opensOnTheSettingsPanelInBlack()
    {
        Drill d;
        QVERIFY(d.show());
        QCOMPARE(d.w->objectName(), QStringLiteral("frmWl"));
        QVERIFY(d.child(QStringLiteral("FraCs"))->isVisible());
        QVERIFY(!d.child(QStringLiteral("PicBj"))->isEnabled());
        QVERIFY(!d.child(QStringLiteral("FraTm"))->isVisible());
        QCOMPARE(d.list(QStringLiteral("ComBackColor"))->currentText(), QStringLiteral("黑色"));
        QCOMPARE(d.entry()->palette().color(QPalette::Base), kBlack);
        QVERIFY(d.child(QStringLiteral("VScroll2")));
        // The hint label's paragraphs are separated by a blank CRLF line, and only the length of
        // the first paragraph is pinned here.
        const QStringList pieces = d.text(QStringLiteral("LbTs")).split(QStringLiteral("\r\n\r\n"));
        QCOMPARE(pieces[0].size(), 35);
        // Return confirms the settings panel, and only then does PicBj become enabled.
        d.key(Qt::Key_Return);
        QVERIFY(d.child(QStringLiteral("PicBj"))->isEnabled());
    }

    void startShowsPageOneInTheTextColour()
    {
        Drill d;
        QVERIFY(d.show());
        d.start();
        QVERIFY(d.entry()->hasFocus());
        QCOMPARE(d.text(QStringLiteral("LabTs3")), QStringLiteral("第1页，共1页"));
        // Each line on the page carries its own trailing break, so the page holds kPageLines lines
        // of kLineCharacters + 1 characters each.
        QCOMPARE(d.page().size(), kPageLines * (kLineCharacters + 1));
        // The source pane drops the page's final break, which would otherwise open an empty last
        // block.
        QCOMPARE(d.source()->toPlainText(), d.page().chopped(1));
        QCOMPARE(d.typed(), QString());
        QCOMPARE(d.colourAt(0), kWhite);
        QCOMPARE(d.colourAt(kPageCharacters), kWhite);
        // Every line of both panes is exactly 540 twips high.
        const QTextBlockFormat line = d.source()->document()->findBlockByNumber(6).blockFormat();
        QCOMPARE(line.lineHeightType(), int(QTextBlockFormat::FixedHeight));
        // 540 twips at 15 twips per pixel gives this fixed line height of 36.
        QCOMPARE(line.lineHeight(), 36.0);
        QVERIFY(d.source()->font().bold());
        // The figures are as large as lets a whole line fit across the pane.
        QVERIFY(d.source()->font().pixelSize() >= 18);
        QVERIFY(d.source()->document()->idealWidth() <= d.source()->viewport()->width());
    }

    void plusTypesASpace()
    {
        Drill d;
        QVERIFY(d.show());
        d.start();
        // This is the index of the page's first space; typing that many right characters leaves
        // the space as the next expected one. If space were 7, the first plus would make lbZq read
        // √8, and after the second the tally would count 9 keystrokes.
        const int space = int(d.page().indexOf(u' '));
        d.typeRight(space);
        d.key(Qt::Key_Plus, Qt::KeypadModifier);   // the source has a space here: right
        QCOMPARE(d.typed().at(space), u' ');
        QCOMPARE(d.colourAt(space), kRight);
        d.key(Qt::Key_Plus, Qt::KeypadModifier);   // and a digit here: wrong
        // A wrong plus still advances the entry, but it leaves a star instead of the space. The
        // source character it faced turns red, while the one after stays untyped.
        QCOMPARE(d.typed().at(space + 1), u'*');
        QCOMPARE(d.colourAt(space + 1), kWrong);
        QCOMPARE(d.colourAt(space + 2), kWhite);
        QCOMPARE(d.text(QStringLiteral("lbZq")), QStringLiteral("√%1").arg(space + 1));
        QCOMPARE(d.text(QStringLiteral("LbCw")), QStringLiteral("×1"));
        QVERIFY(d.text(QStringLiteral("LbZQL")).startsWith(QStringLiteral("准确率:")));
        QCOMPARE(d.w->keystrokeTally().key(PadKey::Add).right, 1);
        QCOMPARE(d.w->keystrokeTally().key(PadKey::Add).wrong, 1);
        QCOMPARE(d.w->keystrokeTally().keystrokes(), space + 2);
    }

    void theEightiethCharacterBreaksTheLine()
    {
        Drill d;
        QVERIFY(d.show());
        d.start();
        // One character short of a full line, no break has appeared in the entry yet.
        d.typeRight(kLineCharacters - 1);
        QVERIFY(!d.typed().contains(u'\n'));
        d.typeRight(1);
        // The line's last character brings its break with it, so the entry holds kLineCharacters +
        // 1 characters and the insertion point sits after the break.
        QCOMPARE(d.typed(), d.page().left(kLineCharacters + 1));
        QCOMPARE(d.entry()->textCursor().position(), kLineCharacters + 1);
        d.typeRight(1);   // faces the first character of the second line
        QCOMPARE(d.colourAt(kLineCharacters + 1), kRight);
        // The count reaches kLineCharacters + 1 after that many typed characters, so the automatic
        // break does not add to it.
        QCOMPARE(d.w->sheet().counts().right, int16_t(kLineCharacters + 1));
        const QTextBlock second = d.entry()->document()->findBlockByNumber(1);
        QCOMPARE(second.blockFormat().lineHeight(), 36.0);
    }

    void backspaceTakesBackOneCharacter_data()
    {
        QTest::addColumn<bool>("wrong");
        QTest::addColumn<int>("key");
        // The rows cover both verdicts, each taken back either with Backspace or with keypad
        // minus.
        QTest::newRow("a star, with Backspace") << true << int(Qt::Key_Backspace);
        QTest::newRow("a star, with minus") << true << int(Qt::Key_Minus);
        QTest::newRow("a right digit, with Backspace") << false << int(Qt::Key_Backspace);
        QTest::newRow("a right digit, with minus") << false << int(Qt::Key_Minus);
    }
    void backspaceTakesBackOneCharacter()
    {
        QFETCH(bool, wrong);
        QFETCH(int, key);
        Drill d;
        QVERIFY(d.show());
        d.start();
        d.typeRight(2);
        const QChar c = d.expected();
        d.type(QString(wrong ? d.wrongFor(c) : c));
        QCOMPARE(d.colourAt(2), wrong ? kWrong : kRight);
        // Minus counts as taking back only when it comes from the keypad, so it is sent with
        // KeypadModifier, while Backspace is sent plain.
        d.key(Qt::Key(key), key == Qt::Key_Minus ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(d.typed(), d.page().left(2));
        // Taking back a character clears its verdict entirely. The colour returns to untyped, the
        // counters drop back to √2 ×0, and accuracy reads 100% even after a wrong character.
        QCOMPARE(d.colourAt(2), kWhite);
        QCOMPARE(d.colourAt(1), kRight);
        QCOMPARE(d.text(QStringLiteral("lbZq")), QStringLiteral("√2"));
        QCOMPARE(d.text(QStringLiteral("LbCw")), QStringLiteral("×0"));
        QCOMPARE(d.text(QStringLiteral("LbZQL")), QStringLiteral("准确率:100%"));
        d.typeRight(1);   // typed again at the same place
        QCOMPARE(d.colourAt(2), kRight);
    }

    void theLastCharacterShowsPageTwo()
    {
        Drill d;
        QVERIFY(d.show());
        d.start();
        const QString first = d.page();
        d.typeRight(kPageCharacters - 1);
        // One character short of the end, the label still shows a single page. The total in 共N页
        // grows only as pages are reached.
        QCOMPARE(d.text(QStringLiteral("LabTs3")), QStringLiteral("第1页，共1页"));
        d.typeRight(1);
        QCOMPARE(d.text(QStringLiteral("LabTs3")), QStringLiteral("第2页，共2页"));
        // The entry is emptied for the new page, while the counters and keystroke tally carry on
        // across the page change.
        QCOMPARE(d.typed(), QString());
        QVERIFY(d.page() != first);
        QCOMPARE(d.source()->toPlainText(), d.page().chopped(1));
        QCOMPARE(d.colourAt(0), kWhite);
        // This index is the page's characters plus the kPageLines - 1 breaks between lines, less
        // one, so it names the last character the source pane shows.
        QCOMPARE(d.colourAt(kPageCharacters - 1 + kPageLines - 1), kWhite);
        QCOMPARE(d.w->sheet().counts().right, int16_t(kPageCharacters));
        QCOMPARE(d.w->keystrokeTally().keystrokes(), kPageCharacters);
        d.typeRight(1);
        QCOMPARE(d.colourAt(0), kRight);
    }

    void nothingIsPastedOrDropped()
    {
        Drill d;
        QVERIFY(d.show());
        d.start();
        d.typeRight(3);
        const QString before = d.typed();
        // The clipboard and the drop hold the page's next ten characters. If either were accepted,
        // the right count would rise above 3.
        QGuiApplication::clipboard()->setText(d.page().mid(3, 10));
        d.key(Qt::Key_V, Qt::ControlModifier);
        d.key(Qt::Key_Insert, Qt::ShiftModifier);
        QMimeData dropped;
        dropped.setText(d.page().mid(3, 10));
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d.entry()->viewport(), &drop);
        QCOMPARE(d.typed(), before);
        QCOMPARE(d.w->sheet().counts().right, int16_t(3));
        QCOMPARE(d.w->sheet().counts().wrong, int16_t(0));
    }

    void inputMethodTextIsJudgedCharacterByCharacter()
    {
        Drill d;
        QVERIFY(d.show());
        d.start();
        // A preedit-only event carries text still being composed, and the entry must stay empty
        // while it does.
        QInputMethodEvent composing(QStringLiteral("yi"), {});
        QApplication::sendEvent(d.entry(), &composing);
        QCOMPARE(d.typed(), QString());   // what is still being composed never shows

        // A right digit, letters and signs that type nothing, a full-width digit judged wrong.
        QInputMethodEvent commit;
        commit.setCommitString(QString(d.expected()) + QStringLiteral("ab+-１"));
        QApplication::sendEvent(d.entry(), &commit);
        // The right digit is kept and the full-width digit shows as ×. The letters and signs leave
        // nothing behind, so the counters read one right and one wrong.
        QCOMPARE(d.typed(), d.page().left(1) + QStringLiteral("×"));
        QCOMPARE(d.colourAt(0), kRight);
        QCOMPARE(d.colourAt(1), kWrong);
        QCOMPARE(d.w->sheet().counts().right, int16_t(1));
        QCOMPARE(d.w->sheet().counts().wrong, int16_t(1));
    }

    void theMouseNeitherSelectsNorMovesTheInsertionPoint()
    {
        Drill d;
        QVERIFY(d.show());
        d.start();
        d.typeRight(12);
        // A click in the entry leaves the insertion point at 12, after the last typed character,
        // and selects nothing.
        QTest::mouseClick(d.entry()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(d.entry()->textCursor().position(), 12);
        QVERIFY(!d.entry()->textCursor().hasSelection());
        // Focus is moved away first, so the click on the source can prove that it hands focus back
        // to the entry.
        d.child(QStringLiteral("PicBj"))->setFocus();
        QTest::mouseClick(d.source()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QVERIFY(d.entry()->hasFocus());
        QVERIFY(!d.source()->textCursor().hasSelection());
    }

    void startChecksTheTrainingTime_data()
    {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<bool>("accepted");
        // Fractional and non-numeric times are refused, while whole minutes from 1 to 60 are
        // accepted.
        QTest::newRow("half a minute") << "0.5" << false;
        QTest::newRow("not a number") << "abc" << false;
        QTest::newRow("one minute") << "1" << true;
        QTest::newRow("sixty minutes") << "60" << true;
    }
    void startChecksTheTrainingTime()
    {
        QFETCH(QString, minutes);
        QFETCH(bool, accepted);
        Drill d;
        QVERIFY(d.show());
        // Seven is preset so the test can tell whether Start wrote the time. It changes only when
        // the value is accepted, and a refusal also resets the box to 5.
        d.t.state.gTrainMinutes = 7;
        d.start(minutes);
        QCOMPARE(d.w->phase() == SessionFrame::Phase::Running, accepted);
        QCOMPARE(d.child(QStringLiteral("FraTm"))->isVisible(), accepted);
        QCOMPARE(d.t.dialogs.messages.size(), accepted ? 0 : 1);
        if (accepted) {
            QCOMPARE(d.t.state.gTrainMinutes, float(minutes.toDouble()));
        } else {
            QCOMPARE(d.t.dialogs.messages[0].text, QStringLiteral("请设置好时间"));
            QCOMPARE(d.t.dialogs.messages[0].title, QStringLiteral("错误"));
            QCOMPARE(d.t.dialogs.messages[0].icon, MessageIcon::Error);
            QCOMPARE(d.child<QLineEdit>(QStringLiteral("TxtSj"))->text(), QStringLiteral("5"));
            QCOMPARE(d.t.state.gTrainMinutes, 7.0f);
        }
    }

    void theTimeRunsOutAndGoodbyeRecordsTheSession()
    {
        Drill d(true);
        QVERIFY(d.show());
        // The range and digit counts chosen here reappear both on the game-over labels and in the
        // stored record.
        d.list(QStringLiteral("ComFw"))->setCurrentText(QStringLiteral("水平"));
        d.list(QStringLiteral("ComZs"))->setCurrentText(QStringLiteral("3"));
        d.list(QStringLiteral("ComXs"))->setCurrentText(QStringLiteral("1"));
        d.start(QStringLiteral("1"));
        d.typeRight(5);
        d.type(QString(d.wrongFor(d.expected())));
        d.tick(30);
        QCOMPARE(d.text(QStringLiteral("LbSd")), QStringLiteral("速度 12"));
        QCOMPARE(d.text(QStringLiteral("LbFs")), QStringLiteral("分数 10"));
        // The clock reads minutes:seconds without zero padding, followed by the training minutes
        // after the bar. At 61 s it becomes 1:1, as LabGg(3) and the stored 持续时间 show.
        QCOMPARE(d.text(QStringLiteral("LbTim")), QStringLiteral("时间 0:30|1"));
        d.tick(31);   // 61 s of a one-minute session
        // Passing the one-minute limit ends the session on its own, and the result labels fill in
        // without any key being pressed.
        QCOMPARE(d.text(QStringLiteral("LabGg(6)")), QStringLiteral("游戏结束"));
        QCOMPARE(d.text(QStringLiteral("LabGg(0)")), QStringLiteral(" 范围：水平"));
        QCOMPARE(d.text(QStringLiteral("LabGg(1)")), QStringLiteral("得分： 4.9分。"));
        QCOMPARE(d.text(QStringLiteral("LabGg(2)")), QStringLiteral("√　5×　1"));
        QCOMPARE(d.text(QStringLiteral("LabGg(3)")), QStringLiteral("用时：时间 1:1|1"));
        QVERIFY(!d.child(QStringLiteral("FraFy"))->isVisible());
        const QString typed = d.typed();
        // Once time is up, keystrokes are neither judged nor shown.
        d.type(QStringLiteral("1"));   // the session is over: nothing more is judged
        QCOMPARE(d.typed(), typed);

        // Escape picks 再见, and that choice is what writes the single history row.
        d.key(Qt::Key_Escape);   // 再见
        QCOMPARE(d.historyRows(), 1);
        const QueryResult r = d.t.store.gConn.query(QStringLiteral("SELECT * FROM 历史记录"));
        // The row carries the user, the drill, the chosen range and digit counts, the 1:1
        // duration, and the 5 right, 1 wrong and 4.9 score shown on the labels.
        QCOMPARE(r.value(0, QStringLiteral("姓名")).toString(), QStringLiteral("王小明"));
        QCOMPARE(r.value(0, QStringLiteral("考试形式")).toString(), QStringLiteral("综合练习"));
        QCOMPARE(r.value(0, QStringLiteral("考试范围")).toString(), QStringLiteral("水平"));
        QCOMPARE(r.value(0, QStringLiteral("整数位数")).toInt(), 3);
        QCOMPARE(r.value(0, QStringLiteral("小数位数")).toInt(), 1);
        QCOMPARE(r.value(0, QStringLiteral("持续时间")).toString(), QStringLiteral("1:1"));
        QCOMPARE(r.value(0, QStringLiteral("对")).toInt(), 5);
        QCOMPARE(r.value(0, QStringLiteral("错")).toInt(), 1);
        QCOMPARE(r.value(0, QStringLiteral("成绩")).toDouble(), 4.9);
        QVERIFY(!d.child(QStringLiteral("FraTm"))->isVisible());
        QVERIFY(!d.child(QStringLiteral("FraZt"))->isVisible());
    }

    void aStopAtNoTimeRecordsNoTime()
    {
        Drill d(true);
        QVERIFY(d.show());
        d.start(QStringLiteral("5"));
        d.tick(30);
        d.drive({"F4", "Enter"});
        // A second session stopped with no tick in between records 0:0, so elapsed time restarts
        // with each Start rather than carrying over the earlier 0:30.
        d.drive({"F2", "F4", "Enter"});   // stopped before a second has passed
        const QueryResult r = d.t.store.gConn.query(QStringLiteral("SELECT 持续时间 FROM 历史记录 ORDER BY rowid"));
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(r.rows[0][0].toString(), QStringLiteral("0:30"));
        QCOMPARE(r.rows[1][0].toString(), QStringLiteral("0:0"));
    }

    // The keypad with Num Lock on types its figures (its point too, where it sends ","); with
    // Num Lock off it sends navigation keys, which type nothing.
    void theKeypadTypesFigures()
    {
        Drill d;
        QVERIFY(d.show());
        d.start();
        // Figures on the keypad up to the first point of the page.
        QString typed;
        // Digits go through the keypad and any other character is typed plainly. The size bound
        // ends the loop even if the page has no point.
        while (d.expected() != u'.' && typed.size() < d.page().size()) {
            const QChar c = d.expected();
            if (c.isDigit())
                d.key(Qt::Key(Qt::Key_0 + c.digitValue()), Qt::KeypadModifier);
            else
                d.type(QString(c));
            typed += c;
        }
        QCOMPARE(d.typed(), typed);
        QCOMPARE(d.colourAt(typed.size() - 1), kRight);
        // With the keypad modifier these are the Num Lock off navigation keys, and none of them
        // may add to the entry.
        for (const Qt::Key k : {Qt::Key_Home, Qt::Key_Up, Qt::Key_Clear, Qt::Key_Insert, Qt::Key_PageDown})
            d.key(k, Qt::KeypadModifier);
        QCOMPARE(d.typed(), typed);
        d.key(Qt::Key_Comma, Qt::KeypadModifier);
        // The keypad comma must arrive at the sheet as a point.
        QCOMPARE(d.w->sheet().entry(), typed + QLatin1Char('.'));
    }

    void reviewPagesWithTheArrowKeys()
    {
        Drill d(true);
        QVERIFY(d.show());
        d.start(QStringLiteral("5"));
        // Two full pages, then a wrong character and a right one, leave a third page that starts
        // with a star followed by a right character.
        d.typeRight(2 * kPageCharacters);
        d.type(QString(d.wrongFor(d.expected())));
        d.typeRight(1);
        d.key(Qt::Key_F4);
        d.key(Qt::Key_Return);   // 再见
        d.key(Qt::Key_F6);

        auto* panes = d.child(QStringLiteral("FraTm"));
        auto* previous = d.child(QStringLiteral("ImgFy(0)"));
        auto* next = d.child(QStringLiteral("ImgFy(1)"));
        QVERIFY(panes->isVisible());
        // Review shows the panes but keeps them disabled, so nothing typed reaches the sheet.
        QVERIFY(!panes->isEnabled());
        QCOMPARE(d.text(QStringLiteral("LabTs3")), QStringLiteral("第1页，共3页"));
        QVERIFY(!previous->isVisible());
        QVERIFY(next->isVisible());
        // sourcePage and typedPage number pages from 1, matching the 第N页 label.
        QCOMPARE(d.source()->toPlainText(), d.w->sheet().sourcePage(1).chopped(1));
        QCOMPARE(d.typed(), d.w->sheet().typedPage(1));

        d.key(Qt::Key_Right);
        QCOMPARE(d.text(QStringLiteral("LabTs3")), QStringLiteral("第2页，共3页"));
        QVERIFY(previous->isVisible());
        d.key(Qt::Key_Right);
        QCOMPARE(d.text(QStringLiteral("LabTs3")), QStringLiteral("第3页，共3页"));
        QVERIFY(!next->isVisible());
        QCOMPARE(d.typed(), d.w->sheet().typedPage(3));
        // The wrong character is stored as a star, followed by the second character of page three,
        // which was typed right.
        QVERIFY(d.typed().endsWith(QStringLiteral("*") + d.w->sheet().sourcePage(3).at(1)));
        QCOMPARE(d.colourAt(0), kWhite);   // review shows plain text
        // Paging stops at both ends: Right on the last page and Left on the first leave the label
        // unchanged.
        d.key(Qt::Key_Right);   // no page 4
        QCOMPARE(d.text(QStringLiteral("LabTs3")), QStringLiteral("第3页，共3页"));
        d.key(Qt::Key_Left);
        d.key(Qt::Key_Left);
        QCOMPARE(d.text(QStringLiteral("LabTs3")), QStringLiteral("第1页，共3页"));
        QVERIFY(!previous->isVisible());

        // F6 both opens the review and closes it.
        d.key(Qt::Key_F6);   // View again leaves the review
        QVERIFY(!panes->isVisible());
        QVERIFY(!d.child(QStringLiteral("FraFy"))->isVisible());
    }

    void aNewColourSchemeKeepsTheVerdicts()
    {
        Drill d;
        QVERIFY(d.show());
        d.start();
        d.typeRight(1);
        d.type(QString(d.wrongFor(d.expected())));
        // F1 reopens the settings panel in the middle of a session.
        d.key(Qt::Key_F1);
        d.list(QStringLiteral("ComBackColor"))->setCurrentText(QStringLiteral("白色"));
        d.key(Qt::Key_Return);
        QCOMPARE(d.colourAt(0), kRight);
        QCOMPARE(d.colourAt(1), kWrong);
        // Verdict colours survive the change of scheme, while untyped source characters take the
        // new scheme's text colour.
        QCOMPARE(d.colourAt(2), kBlack);
        QCOMPARE(d.entry()->palette().color(QPalette::Base), kWhite);
        QVERIFY(d.entry()->hasFocus());
        d.typeRight(1);
        QTextCursor typed(d.entry()->document());
        // Position 3 reads the format of the third entry character, the one typed after the
        // change, which uses the white scheme's black text.
        typed.setPosition(3);
        QCOMPARE(typed.charFormat().foreground().color(), kBlack);
    }
};

// QTEST_MAIN creates the application and runs every private slot in order. The moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestComprehensiveWindow)
#include "test_comprehensive_window.moc"
