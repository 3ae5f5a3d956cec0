// The comprehensive drill's rules without a window: pages of figures, judging each typed
// character, line and page breaks, Backspace, the kept pages, the clock's texts and Start's
// time check.
#include <QTest>

#include "core/digit_string.h"
#include "core/keys.h"
#include "core/session_clock.h"
#include "core/session_result.h"
#include "core/text_format.h"
#include "drills/comprehensive/comprehensive_rules.h"
#include "support/fakes.h"

namespace {
using Kind = EntryChange::Kind;

// "12.5 " again and again, except that the second line starts with "9": a character
// compared with the wrong line shows at once.
QString knownFigures()
{
    // repeated gives kPageCharacters / 5 copies of the five-character group "12.5 ", so index i
    // holds "12.5 "[i % 5].
    QString f = QStringLiteral("12.5 ").repeated(kPageCharacters / 5);
    // Index kLineCharacters is the first figure of the second line. 80 % 5 is 0, so this replaces
    // a '1' with '9'.
    f[kLineCharacters] = u'9';
    return f;
}

// The key the window would report for a character typed on the keypad.
EntryKey keyFor(QChar c)
{
    // Only the character is set before the mapping; characters not listed keep vk's default value.
    EntryKey k;
    k.character = c;
    // Keypad virtual keys are consecutive from Numpad0, so '7' maps to Numpad0 + 7.
    if (c >= u'0' && c <= u'9')
        k.vk = Vk::Numpad0 + (c.unicode() - u'0');
    else if (c == u'.')
        k.vk = Vk::Decimal;
    else if (c == u'+')
        k.vk = Vk::Add;
    else if (c == u'-')
        k.vk = Vk::Subtract;
    else if (c == u' ')
        k.vk = Vk::Space;
    else if (c == u'\r')
        k.vk = Vk::Return;
    else if (c == QChar(8))
        k.vk = Vk::Back;
    return k;
}

// A running session whose first page is laid out from known figures.
struct Typing {
    TestContext t;
    // sheet is built from t's state, random and clock, so t must be declared first; members are
    // initialised in declaration order.
    ComprehensiveSheet sheet{t.state, t.random, t.clock};

    explicit Typing(const QString& figures = knownFigures())
    {
        // The first page is laid out from the figures passed in, so every character it asks for is
        // known in advance. The generator is not seeded for it.
        t.state.gRangeName = QStringLiteral("随机");
        t.state.gIntDigits = 0;
        t.state.gDecDigits = 9;
        sheet.startSession(LayOutPage(figures));
    }
    EntryChange press(QChar c) { return sheet.key(keyFor(c)); }
    void press(const QString& keys)
    {
        for (QChar c : keys)
            press(c);
    }
    // Types the characters the page asks for next, right.
    EntryChange typeRight(int count)
    {
        EntryChange last;
        for (int i = 0; i < count; ++i)
            last = press(sheet.source()[sheet.entry().size()]);
        return last;
    }
    int right() const { return sheet.counts().right; }
    int wrong() const { return sheet.counts().wrong; }
};

// Types every character of the page on screen, the first one wrong, the rest right.
EntryChange typeWholePage(ComprehensiveSheet& sheet)
{
    // A default EntryChange must not have the NewPage kind, or the loop below would never run.
    EntryChange last;
    bool first = true;
    while (last.kind != Kind::NewPage) {
        const QChar expected = sheet.source()[sheet.entry().size()];
        // The first key is a digit that differs from the expected character: '2' when '1' is
        // expected, '1' otherwise. Every page therefore gets exactly one wrong character, at index
        // 0.
        last = sheet.key(keyFor(first ? (expected == u'1' ? u'2' : u'1') : expected));
        first = false;
    }
    return last;
}
}   // namespace

class TestComprehensiveRules : public QObject {
    Q_OBJECT
private slots:
    // PageFigures adds one figure from MakeDigitString plus a blank until the page is full, then
    // cuts the text at kPageCharacters. A second generator with the same seed, 7, rebuilds the
    // expected text.
    void aPageIsSevenLinesOfEightyFromTheGenerator()
    {
        TestContext t;
        t.state.gRangeName = QStringLiteral("水平");
        t.state.gIntDigits = 3;
        t.state.gDecDigits = 0;
        StdRandom drawn(7), again(7);
        QString expected;
        while (expected.size() < kPageCharacters)
            expected += MakeDigitString(t.state, again) + QLatin1Char(' ');
        const QString figures = PageFigures(t.state, drawn);
        QCOMPARE(figures, expected.left(kPageCharacters));

        // LayOutPage cuts the figures into kPageLines lines of kLineCharacters each and ends every
        // line with kLineBreak, hence lines × (characters + 1).
        const QString page = LayOutPage(figures);
        QCOMPARE(page.size(), kPageLines * (kLineCharacters + 1));
        const QStringList lines = page.split(QChar(kLineBreak));
        QCOMPARE(lines.size(), kPageLines + 1);   // the page ends with a line break
        for (int i = 0; i < kPageLines; ++i)
            QCOMPARE(lines[i], figures.mid(i * kLineCharacters, kLineCharacters));
        QCOMPARE(lines.last(), QString());

        // Every page is drawn afresh from the time of day.
        t.clock.now = 36000.25;
        ComprehensiveSheet sheet(t.state, t.random, t.clock);
        sheet.startSession();
        // Without a page argument, startSession seeds the generator with the current clock
        // reading; the fake random records that seed.
        QCOMPARE(t.random.seeds, QList<double>{36000.25});
        QCOMPARE(sheet.source().size(), page.size());
        QCOMPARE(sheet.pageLine(), QStringLiteral("第1页，共1页"));
    }

    void aKeyIsJudgedAgainstTheCharacterItFaces_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("vk");
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("right");
        const int pad1 = Vk::Numpad0 + 1, pad7 = Vk::Numpad0 + 7;
        // Before the tested key, the before text is typed right, so the key faces source index
        // before.size(). In knownFigures, indices 0 to 4 hold '1', '2', '.', '5' and a blank. On
        // the blank, '+' or Enter is right and is entered as a blank; a wrong keypad key is
        // entered as "*".
        QTest::newRow("+ on a space is right") << "12.5" << int(Vk::Add) << QChar('+') << " " << true;
        QTest::newRow("Enter on a space is right") << "12.5" << int(Vk::Return) << QChar('\r') << " " << true;
        QTest::newRow("+ on a digit is wrong") << "" << int(Vk::Add) << QChar('+') << "*" << false;
        QTest::newRow("a space on a point is wrong") << "12" << int(Vk::Space) << QChar(' ') << "*" << false;
        QTest::newRow("the right digit") << "" << pad1 << QChar('1') << "1" << true;
        QTest::newRow("a wrong digit") << "" << pad7 << QChar('7') << "*" << false;
        QTest::newRow("the main keyboard's digit") << "" << Vk::Digit0 + 1 << QChar('1') << "1" << true;
        // A Decimal key that yields a comma still counts as the point and is shown as ".".
        QTest::newRow("a keypad that sends a comma for its point") << "12" << int(Vk::Decimal) << QChar(',') << "."
                                                                   << true;
        // With vk 0 and a non-keypad character, such as a full-width digit or ×, the key is wrong
        // and shown as "×" instead of "*".
        QTest::newRow("an input method's digit is marked ×") << "" << 0 << QChar(0xFF11) << "×" << false;
        QTest::newRow("an input method's × is judged too") << "" << 0 << QChar(0x00D7) << "×" << false;
    }
    void aKeyIsJudgedAgainstTheCharacterItFaces()
    {
        QFETCH(QString, before);
        QFETCH(int, vk);
        QFETCH(QChar, typed);
        QFETCH(QString, entered);
        QFETCH(bool, right);
        Typing p;
        p.press(before);
        const int at = int(before.size());
        // Every judged key is Typed at the end of the entry and removes nothing. Before any line
        // break, its source index equals its entry position.
        const EntryChange c = p.sheet.key(EntryKey{vk, typed});
        QCOMPARE(int(c.kind), int(Kind::Typed));
        QCOMPARE(c.position, at);
        QCOMPARE(c.removed, 0);
        QCOMPARE(c.inserted, entered);
        QCOMPARE(c.sourceIndex, at);
        QCOMPARE(int(c.verdict), int(right ? Verdict::Right : Verdict::Wrong));
        QCOMPARE(int(p.sheet.verdict(at)), int(c.verdict));
        QCOMPARE(p.sheet.entry(), before + entered);
        QCOMPARE(p.sheet.judgedLength(), at + 1);
        // All earlier keys were right, so right is at plus this key if it was right, and wrong is
        // 0 or 1.
        QCOMPARE(p.right(), at + (right ? 1 : 0));
        QCOMPARE(p.wrong(), right ? 0 : 1);
    }

    void keysThatTypeNothing_data()
    {
        QTest::addColumn<int>("vk");
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<int>("kind");
        const int nothing = int(Kind::Nothing);
        // Any Ctrl or Alt combination types nothing, even when its character is a digit. So do
        // letters, Shift+8's '*', Delete, Tab, Esc, and keypad keys without Num Lock (Home, no
        // character). F4 alone yields Stop.
        QTest::newRow("Ctrl+V pastes nothing") << Vk::A + 21 << QChar(0x16) << true << false << false << nothing;
        QTest::newRow("Ctrl+C") << Vk::A + 2 << QChar(0x03) << true << false << false << nothing;
        QTest::newRow("Ctrl+X") << Vk::A + 23 << QChar(0x18) << true << false << false << nothing;
        QTest::newRow("Ctrl+F") << Vk::A + 5 << QChar(0x06) << true << false << false << nothing;
        QTest::newRow("Ctrl+Z") << Vk::A + 25 << QChar(0x1A) << true << false << false << nothing;
        QTest::newRow("Ctrl+Backspace") << int(Vk::Back) << QChar(8) << true << false << false << nothing;
        QTest::newRow("Ctrl with a digit") << Vk::Numpad0 + 2 << QChar('2') << true << false << false << nothing;
        QTest::newRow("Alt with a digit") << Vk::Numpad0 + 2 << QChar('2') << false << false << true << nothing;
        QTest::newRow("Shift+Ctrl with a digit") << Vk::Digit0 + 2 << QChar('2') << true << true << false << nothing;
        QTest::newRow("a letter") << int(Vk::A) << QChar('a') << false << false << false << nothing;
        QTest::newRow("Shift+8's star") << Vk::Digit0 + 8 << QChar('*') << false << true << false << nothing;
        QTest::newRow("Delete") << int(Vk::Delete) << QChar(0x7F) << false << false << false << nothing;
        QTest::newRow("Tab") << int(Vk::Tab) << QChar('\t') << false << false << false << nothing;
        QTest::newRow("Esc") << int(Vk::Escape) << QChar(0x1B) << false << false << false << nothing;
        QTest::newRow("keypad 7 without Num Lock") << int(Vk::Home) << QChar() << false << false << false << nothing;
        QTest::newRow("F4 stops the session") << int(Vk::F4) << QChar() << false << false << false << int(Kind::Stop);
    }
    void keysThatTypeNothing()
    {
        QFETCH(int, vk);
        QFETCH(QChar, typed);
        QFETCH(bool, ctrl);
        QFETCH(bool, shift);
        QFETCH(bool, alt);
        QFETCH(int, kind);
        Typing p;
        p.press(QStringLiteral("12"));
        const EntryChange c = p.sheet.key(EntryKey{vk, typed, ctrl, shift, alt});
        // In every row, including Stop, the entry stays "12" with 2 right and 0 wrong.
        QCOMPARE(int(c.kind), kind);
        QCOMPARE(c.inserted, QString());
        QCOMPARE(c.removed, 0);
        QCOMPARE(p.sheet.entry(), QStringLiteral("12"));
        QCOMPARE(p.right(), 2);
        QCOMPARE(p.wrong(), 0);
    }

    void theEightiethCharacterBreaksTheLine()
    {
        Typing p;
        // 79 right keys end at index 78, and 78 % 5 is 3, which is '5'.
        EntryChange c = p.typeRight(kLineCharacters - 1);
        QCOMPARE(c.inserted, QStringLiteral("5"));
        c = p.typeRight(1);   // the 80th: a line break follows, never judged
        // The 80th source character is the blank at index 79. Typing it enters " \n", the break
        // added after it, so the entry holds 81 characters while only 80 are counted.
        QCOMPARE(c.inserted, QStringLiteral(" \n"));
        QCOMPARE(c.sourceIndex, kLineCharacters - 1);
        QCOMPARE(p.sheet.entry().size(), kLineCharacters + 1);
        QCOMPARE(p.right(), kLineCharacters);

        // The next character faces the first of the next source line.
        c = p.press(QChar('9'));
        // The source has its own line break at 80, so the planted '9' sits at source index 81, the
        // same as the entry position.
        QCOMPARE(c.position, kLineCharacters + 1);
        QCOMPARE(c.sourceIndex, kLineCharacters + 1);
        QCOMPARE(int(c.verdict), int(Verdict::Right));
        QCOMPARE(p.right(), kLineCharacters + 1);
        QCOMPARE(p.wrong(), 0);
    }

    void backspace_data()
    {
        QTest::addColumn<int>("rightFirst");
        QTest::addColumn<QString>("thenTyped");
        QTest::addColumn<QChar>("deleteKey");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("recoloured");   // source character back to TextColour, -1 none
        const QChar back(8), minus('-');
        // Deleting right after a line break removes only the break: sourceIndex is -1 and the
        // counts are unchanged. '-' deletes just as Backspace does. Removing a star lowers the
        // wrong count, removing a right character lowers the right count, and either way that
        // source character goes back to Plain.
        QTest::newRow("after a line break: the break alone") << 80 << "" << back << 80 << 0 << -1;
        QTest::newRow("minus after a line break: the break alone") << 80 << "" << minus << 80 << 0 << -1;
        // Two right keys, then '7' faces '.' at index 2 and is wrong; deleting it gives index 2
        // back and sets wrong to 0.
        QTest::newRow("over a star lowers the wrong count") << 2 << "7" << back << 2 << 0 << 2;
        QTest::newRow("over a right digit lowers the right count") << 4 << "" << back << 3 << 0 << 3;
        QTest::newRow("minus over a right digit") << 4 << "" << minus << 3 << 0 << 3;
        QTest::newRow("the only judged character of the page") << 1 << "" << back << 0 << 0 << 0;
        QTest::newRow("the only wrong character of the page") << 0 << "7" << back << 0 << 0 << 0;
    }
    void backspace()
    {
        QFETCH(int, rightFirst);
        QFETCH(QString, thenTyped);
        QFETCH(QChar, deleteKey);
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(int, recoloured);
        Typing p;
        p.typeRight(rightFirst);
        p.press(thenTyped);
        const QString before = p.sheet.entry();
        const EntryChange c = p.press(deleteKey);
        QCOMPARE(int(c.kind), int(Kind::Deleted));
        // Deletion always takes the last entry character, so the position is the old length minus
        // one.
        QCOMPARE(c.position, int(before.size()) - 1);
        QCOMPARE(c.removed, 1);
        QCOMPARE(c.inserted, QString());
        QCOMPARE(p.sheet.entry(), before.chopped(1));
        QCOMPARE(p.right(), right);
        QCOMPARE(p.wrong(), wrong);
        QCOMPARE(c.sourceIndex, recoloured);
        // countsChanged is set only when a judged character is removed, not for a bare line break.
        QCOMPARE(c.countsChanged, recoloured >= 0);
        if (recoloured >= 0)
            QCOMPARE(int(p.sheet.verdict(recoloured)), int(Verdict::Plain));
    }

    void backspaceOnAnEmptyEntryChangesNothing()
    {
        Typing p;
        p.press(QStringLiteral("1"));
        p.press(QChar(8));
        QCOMPARE(p.sheet.judgedLength(), 0);
        // After "1" and a Backspace nothing is judged, so this second Backspace on an empty entry
        // does nothing and the counts stay at 0.
        const EntryChange c = p.press(QChar(8));
        QCOMPARE(int(c.kind), int(Kind::Nothing));
        QCOMPARE(p.right(), 0);
        QCOMPARE(p.wrong(), 0);
    }

    void typingOnAfterALineBreakWasTakenBackStartsTheNextLine()
    {
        Typing p;
        p.typeRight(kLineCharacters);
        p.press(QChar(8));
        // Once the break after the 80th character has been deleted, the next key enters it again
        // in front of the character: "\n9" at position 80, judged against source index 81.
        const EntryChange c = p.press(QChar('9'));
        QCOMPARE(c.position, kLineCharacters);
        QCOMPARE(c.inserted, QStringLiteral("\n9"));
        QCOMPARE(c.sourceIndex, kLineCharacters + 1);
        QCOMPARE(int(c.verdict), int(Verdict::Right));
        QCOMPARE(p.right(), kLineCharacters + 1);
        QCOMPARE(p.sheet.entry().mid(kLineCharacters), QStringLiteral("\n9"));
    }

    void theLastCharacterOfAPageShowsTheNextPage()
    {
        Typing p;
        const QString page1 = p.sheet.source();
        // Up to the page's last character the kind stays Typed and there is one page; the last
        // character turns it into NewPage.
        EntryChange c = p.typeRight(kPageCharacters - 1);
        QCOMPARE(int(c.kind), int(Kind::Typed));
        QCOMPARE(p.sheet.pageCount(), 1);
        c = p.typeRight(1);
        QCOMPARE(int(c.kind), int(Kind::NewPage));
        QVERIFY(c.countsChanged);
        // On NewPage the sheet keeps page 1, starts page 2 with an empty entry and nothing judged,
        // and carries the counts over, so right equals kPageCharacters.
        QCOMPARE(p.sheet.pageCount(), 2);
        QCOMPARE(p.sheet.pageLine(), QStringLiteral("第2页，共2页"));
        QCOMPARE(p.sheet.entry(), QString());
        QCOMPARE(p.sheet.judgedLength(), 0);
        QCOMPARE(p.sheet.source().size(), page1.size());
        // Exactly one seed is recorded: page 1 came from laid-out figures, and page 2 from the
        // clock's current reading.
        QCOMPARE(p.t.random.seeds, QList<double>{p.t.clock.now});
        QCOMPARE(p.right(), kPageCharacters);
        // Page 1 is kept as typed, its last line break included; page 2 is judged afresh.
        QCOMPARE(p.sheet.sourcePage(1), page1);
        QCOMPARE(p.sheet.typedPage(1), page1);
        // Verdicts now refer to page 2, whose first character is still Plain, and typing starts
        // again at index 0.
        QCOMPARE(int(p.sheet.verdict(0)), int(Verdict::Plain));
        c = p.typeRight(1);
        QCOMPARE(c.sourceIndex, 0);
        QCOMPARE(c.position, 0);
    }

    void everyPageIsKeptBeyondTwenty()
    {
        TestContext t;
        t.state.gRangeName = QStringLiteral("随机");
        t.state.gDecDigits = 9;
        ComprehensiveSheet sheet(t.state, t.random, t.clock);
        sheet.startSession();
        // 23 pages are finished, each with one wrong key. Advancing the clock 61 s per page
        // changes the reading that each new page is seeded from.
        constexpr int finished = 23;
        QStringList sources;
        for (int i = 0; i < finished; ++i) {
            sources << sheet.source();
            t.clock.advance(61);
            typeWholePage(sheet);
        }
        // '+' faces the first character of page 24 and is wrong, making finished + 1 wrong
        // characters in all.
        sheet.key(keyFor(u'+'));
        QCOMPARE(sheet.pageCount(), finished + 1);
        QCOMPARE(sheet.pageLine(), QStringLiteral("第24页，共24页"));
        QCOMPARE(sheet.counts().wrong, int16_t(finished + 1));
        sheet.finishSession();

        // After finishSession, keys type nothing. Pages stay readable by their 1-based number: 1
        // to 23 as typed, 24 only as far as it was typed, and 0 or 25 give empty text.
        QCOMPARE(int(sheet.key(keyFor(u'1')).kind), int(Kind::Nothing));   // review: no typing
        for (int n = 1; n <= finished; ++n) {
            QCOMPARE(sheet.sourcePage(n), sources[n - 1]);
            const QString typed = sheet.typedPage(n);
            QCOMPARE(typed.size(), sources[n - 1].size());
            QVERIFY(typed.startsWith(u'*'));
            // A typed page equals its source except for the first character, which shows the wrong
            // key as a star.
            QCOMPARE(typed.mid(1), sources[n - 1].mid(1));
        }
        QCOMPARE(sheet.typedPage(24), QStringLiteral("*"));   // the page on screen at Stop
        QCOMPARE(sheet.sourcePage(25), QString());
        QCOMPARE(sheet.typedPage(0), QString());

        // startSession discards the kept pages and resets the counts.
        sheet.startSession();   // a new session starts from nothing
        QCOMPARE(sheet.pageCount(), 1);
        QCOMPARE(sheet.typedPage(2), QString());
        QCOMPARE(sheet.counts().wrong, int16_t(0));
    }

    void countLabels_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<QString>("accuracy");
        // The accuracy text stays empty until something is counted. Otherwise it is right / (right
        // + wrong) as a percentage in shortest form with one decimal at most: 2/3 gives 66.7, 1/8
        // gives 12.5 and 3/3 gives 100.
        QTest::newRow("nothing counted yet") << 0 << 0 << "";
        QTest::newRow("all right") << 3 << 0 << "准确率:100%";
        QTest::newRow("one decimal") << 2 << 1 << "准确率:66.7%";
        QTest::newRow("an eighth") << 1 << 7 << "准确率:12.5%";
        QTest::newRow("all wrong") << 0 << 4 << "准确率:0%";
    }
    void countLabels()
    {
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(QString, accuracy);
        SessionCounts s;
        s.right = int16_t(right);
        s.wrong = int16_t(wrong);
        QCOMPARE(RightCountText(s), QStringLiteral("√") + QString::number(right));
        QCOMPARE(WrongCountText(s), QStringLiteral("×") + QString::number(wrong));
        QCOMPARE(AccuracyText(s), accuracy);
    }

    void clockTexts_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<float>("trainMinutes");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("time");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("timeUp");
        // Speed is characters typed (right + wrong) per minute, and score is right characters per
        // minute. For example, 2 right of 3 in 90 s gives speed 3 / 1.5 = 2 and score 2 / 1.5 ≈
        // 1.3. Progress is elapsed / (trainMinutes × 60), such as 30 / 90 = 1/3, and time is up
        // once that reaches 1. At 0 s no text changes.
        QTest::newRow("the very start shows nothing new") << 0 << 0 << 0.0 << 5.f << "" << "" << "" << 0.0 << false;
        QTest::newRow("50 characters in a minute, 45 right")
            << 45 << 5 << 60.0 << 5.f << "速度 50" << "分数 45" << "时间 1:0|5" << 0.2 << false;
        QTest::newRow("3 characters in 90 s, 2 right")
            << 2 << 1 << 90.0 << 5.f << "速度 2" << "分数 1.3" << "时间 1:30|5" << 0.3 << false;
        QTest::newRow("8 characters in 30 s, 1 right")
            << 1 << 7 << 30.0 << 1.5f << "速度 16" << "分数 2" << "时间 0:30|1.5" << 1.0 / 3 << false;
        QTest::newRow("speed to one decimal")
            << 7 << 0 << 40.0 << 5.f << "速度 10.5" << "分数 10.5" << "时间 0:40|5" << 40.0 / 300 << false;
        // 119.6 s is rounded to 120 before the minutes are split off, giving "2:0" rather than
        // "1:59".
        QTest::newRow("seconds rounded before the minutes are taken")
            << 0 << 0 << 119.6 << 5.f << "速度 0" << "分数 0" << "时间 2:0|5" << 119.6 / 300 << false;
        QTest::newRow("the training time used up")
            << 100 << 0 << 300.0 << 5.f << "速度 20" << "分数 20" << "时间 5:0|5" << 1.0 << true;
    }
    void clockTexts()
    {
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(double, elapsed);
        QFETCH(float, trainMinutes);
        QFETCH(QString, speed);
        QFETCH(QString, score);
        QFETCH(QString, time);
        QFETCH(double, progress);
        QFETCH(bool, timeUp);
        SessionCounts s;
        s.right = int16_t(right);
        s.wrong = int16_t(wrong);
        const ClockReading r = ClockTick(s, trainMinutes, elapsed);
        // Texts change at every row except the one at 0 s. When they change, ClockTick also writes
        // s.score and s.duration, which must match the shown score and time.
        QCOMPARE(r.textsChanged, !time.isEmpty());
        QCOMPARE(r.speed, speed);
        QCOMPARE(r.score, score);
        QCOMPARE(r.time, time);
        if (!time.isEmpty()) {
            QCOMPARE(QStringLiteral("分数 ") + ShortestDecimal(s.score), score);
            // mid(3) skips the three-character label "时间 " and keeps the duration up to '|'.
            QCOMPARE(s.duration, time.mid(3, time.indexOf(u'|') - 3));
        }
        QVERIFY2(qAbs(r.progress - progress) < 1e-9, qPrintable(QString::number(r.progress)));
        QCOMPARE(r.timeUp, timeUp);
    }

    // The score is recomputed from the counts at each tick: 10 right in one minute gives 10, and
    // once right drops to 0 the next tick gives 0.
    void theScoreIsZeroOnceEveryCharacterIsDeletedAgain()
    {
        SessionCounts s;
        s.right = 10;
        ClockTick(s, 5, 60);
        QCOMPARE(s.score, 10.0f);
        s.right = 0;
        QCOMPARE(ClockTick(s, 5, 61).score, QStringLiteral("分数 0"));
        QCOMPARE(s.score, 0.0f);
    }

    void aSessionAcrossMidnightKeepsCounting()
    {
        SessionCounts s;
        SessionClock clock;
        clock.start(86400 - 30);   // steady readings go on past midnight
        // 86400 + 30 − (86400 − 30) = 60 s, so the time shows "1:0".
        const ClockReading r = ClockTick(s, 5, clock.elapsed(86400 + 30));
        QCOMPARE(r.time, QStringLiteral("时间 1:0|5"));
        QCOMPARE(s.duration, QStringLiteral("1:0"));
        QVERIFY(!r.timeUp);
    }

    void startRefusesLessThanAMinute_data()
    {
        QTest::addColumn<QString>("timeBox");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<float>("minutes");
        // Under one minute the value is refused: empty or non-numeric text and negatives included.
        // gTrainMinutes keeps its old 7, a message and title are returned, and the box is reset to
        // "5". Accepted values are stored, with blanks around them ignored.
        QTest::newRow("half a minute") << "0.5" << false << 7.f;
        QTest::newRow("one minute") << "1" << true << 1.f;
        QTest::newRow("the spin bar's top") << "60" << true << 60.f;
        QTest::newRow("blanks around") << " 2 " << true << 2.f;
        QTest::newRow("empty") << "" << false << 7.f;
        QTest::newRow("not a number") << "abc" << false << 7.f;
        QTest::newRow("negative") << "-3" << false << 7.f;
    }
    void startRefusesLessThanAMinute()
    {
        QFETCH(QString, timeBox);
        QFETCH(bool, accepted);
        QFETCH(float, minutes);
        SessionState s;
        s.gTrainMinutes = 7;
        const TimeCheck c = CheckTrainingTime(s, timeBox);
        QCOMPARE(c.accepted, accepted);
        QCOMPARE(s.gTrainMinutes, minutes);
        QCOMPARE(c.message, accepted ? QString() : QStringLiteral("请设置好时间"));
        QCOMPARE(c.title, accepted ? QString() : QStringLiteral("错误"));
        QCOMPARE(c.timeBox, accepted ? QString() : QStringLiteral("5"));
    }

    void figureSettingsFromTheLists()
    {
        SessionState s;
        // The range text is stored as given. The first entries of the two lists give 0 integer
        // digits and 9 decimal digits. The indices passed in are stored alongside the digit
        // counts.
        ReadFigureSettings(s, QStringLiteral("0+水平"), IntDigitEntries()[0], 0, DecDigitEntries()[0], 0);
        QCOMPARE(s.gRangeName, QStringLiteral("0+水平"));
        QCOMPARE(s.gIntDigits, int16_t(0));
        QCOMPARE(s.gDecDigits, int16_t(9));
        ReadFigureSettings(s, RangeEntries()[3], IntDigitEntries()[1], 1, DecDigitEntries()[2], 2);
        QCOMPARE(s.gRangeName, QStringLiteral("水平"));
        QCOMPARE(s.gIntDigits, int16_t(7));
        QCOMPARE(s.gDecDigits, int16_t(1));
        QCOMPARE(s.gIntDigitsIndex, int16_t(1));
        QCOMPARE(s.gDecDigitsIndex, int16_t(2));
    }

    void colourSchemes_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("back");
        QTest::addColumn<bool>("titleBar");
        QTest::addColumn<uint>("text");
        // The right and wrong colours are the same in every scheme. Dark blue takes its back
        // colour from the title bar, so its back value is not checked. Entry 1 is the opening
        // scheme.
        QTest::newRow("white") << 0 << "白色" << 0xFFFFFFu << false << 0x000000u;
        QTest::newRow("black, the opening scheme") << 1 << "黑色" << 0x000000u << false << 0xFFFFFFu;
        QTest::newRow("dark blue") << 2 << "深蓝色" << 0u << true << 0xFFFFFFu;
        QTest::newRow("light blue") << 3 << "浅蓝色" << 0x80BBF8u << false << 0x000000u;
    }
    void colourSchemes()
    {
        QFETCH(int, entry);
        QFETCH(QString, name);
        QFETCH(uint, back);
        QFETCH(bool, titleBar);
        QFETCH(uint, text);
        const ColourScheme& c = ColourSchemes()[size_t(entry)];
        QCOMPARE(c.name, name);
        QCOMPARE(c.backIsTitleBar, titleBar);
        if (!titleBar)
            QCOMPARE(c.back, back);
        QCOMPARE(c.text, text);
        QCOMPARE(c.right, 0xC0C000u);
        QCOMPARE(c.wrong, 0xFF0000u);
        QCOMPARE(ColourSchemes()[kOpeningColourScheme].name, QStringLiteral("黑色"));
    }

    void endPanelTexts()
    {
        SessionResult s;
        s.rangeName = QStringLiteral("水平");
        s.score = 47.5f;
        s.rightCount = 12;
        s.wrongCount = 3;
        // EndNotice builds four lines: the range, the score in shortest form, the right and wrong
        // counts separated by U+3000 spaces, and the given time text after "用时：". The first answer
        // is None and the second is Farewell.
        const Notice n = EndNotice(s, QStringLiteral("时间 5:0|5"));
        QCOMPARE(n.title, QStringLiteral("游戏结束"));
        QCOMPARE(n.lines[0], QStringLiteral(" 范围：水平"));
        QCOMPARE(n.lines[1], QStringLiteral("得分： 47.5分。"));
        QCOMPARE(n.lines[2], QStringLiteral("√\u300012×\u30003"));
        QCOMPARE(n.lines[3], QStringLiteral("用时：时间 5:0|5"));
        QCOMPARE(int(n.answers[0]), int(Answer::None));
        QCOMPARE(int(n.answers[1]), int(Answer::Farewell));
    }
};

QTEST_GUILESS_MAIN(TestComprehensiveRules)
#include "test_comprehensive_rules.moc"
