// The penguin window driven by real keys: penguin widgets following the game, the entry
// box judging as it is typed in, Enter and the keypad's plus, Num Lock in every state,
// level notices holding the clock once, the end of a game and its record, the key record
// shown during play, the settings panel's Esc, music box and mode box.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "store/practice_db.h"
#include "store/store_links.h"
#include "core/twips.h"
#include "drills/penguin/penguin_window.h"
#include "support/window_driver.h"
#include "ui/common/fonts.h"
#include "ui/common/picture.h"

namespace {
using namespace PenguinField;

// The window as the student has it, with the keystroke tally it keeps for the statistics.
class ObservedPenguinWindow : public PenguinWindow {
public:
    using PenguinWindow::PenguinWindow;
    using SessionFrame::keystrokes;
};

// Drives one penguin window for a single test. Everything the window reads from the shared state
// and the files is prepared before open(), so the window finds the sound folder, the student's
// class and name, and the drill name already set.
struct Penguins : WindowDriver<ObservedPenguinWindow> {
    explicit Penguins(bool withDatabase = false, const QStringList& musicFiles = {})
    {
        // Only tests that check saved history rows need the practice database; the others run
        // without one.
        if (withDatabase)
            t.openPracticeDatabase();
        // The sound folder is always made, so the window always finds it, even when no music names
        // are given.
        QDir().mkpath(t.dir.path() + QStringLiteral("/sound"));
        for (const QString& f : musicFiles) {
            QFile file(t.dir.path() + QStringLiteral("/sound/") + f);
            // Opening the file write-only creates it empty; only the file names matter to the
            // music box, not their contents.
            file.open(QIODevice::WriteOnly);
        }
        // These two values come back as the first two columns of the saved history row in
        // theRecordedRowIsTheGameAsPlayed.
        t.state.gUserClass = QStringLiteral("会计一班");
        t.state.gUserName = QStringLiteral("王小明");
        t.state.gModuleName = DrillName::Penguin;
        // The window is a child of mainWindow; the Esc tests check that mainWindow is shown again
        // once the window is left.
        open(new ObservedPenguinWindow(t.ctx, &mainWindow));
    }

    QComboBox* list(const QString& name) const { return child<QComboBox>(name); }
    QLineEdit* box() const { return child<QLineEdit>(QStringLiteral("TxtSr")); }
    // Both widgets of penguin i are found by object name with the index in parentheses: LbZm(i) is
    // the label showing the figure and ImgQe(i) is its picture.
    QLabel* figure(int i) const { return child<QLabel>(QStringLiteral("LbZm(%1)").arg(i)); }
    QWidget* picture(int i) const { return child<QWidget>(QStringLiteral("ImgQe(%1)").arg(i)); }
    // The record list is read top to bottom, so its first line is the level line and last() is the
    // most recent event.
    QStringList record() const
    {
        QStringList lines;
        auto* l = child<QListWidget>(QStringLiteral("List1"));
        for (int i = 0; i < l->count(); ++i)
            lines << l->item(i)->text();
        return lines;
    }
    // A notice (passed, failed, game over or the end panel) counts as shown exactly when PicGg is
    // visible.
    bool noticeShown() const { return visible(QStringLiteral("PicGg")); }

    // Confirms the panel with this mode, count ("0-随机" is 0) and direction, then starts.
    void start(int mode, int count, int direction = 0, const QString& minutes = QStringLiteral("5"))
    {
        // All three lists and the minutes box are filled before the Enter that confirms the panel.
        // The confirmation reads them, and F2 then starts the game with those settings.
        list(QStringLiteral("ComMs"))->setCurrentIndex(mode);
        list(QStringLiteral("ComSL"))->setCurrentIndex(count);
        list(QStringLiteral("ComFx"))->setCurrentIndex(direction);
        child<QLineEdit>(QStringLiteral("txtSj"))->setText(minutes);
        drive({"Enter", "F2"});
    }
    // Penguin 0 shows "1" and the student types it, `times` over.
    void hit(int times)
    {
        for (int k = 0; k < times; ++k) {
            // The figure is set again before each keystroke, because a hit replaces the penguin's
            // figure. Without this, the second "1" would not match and would count as a wrong key.
            w->setFigure(0, QStringLiteral("1"));
            type(QStringLiteral("1"));
        }
    }
    void enter(int times)
    {
        for (int k = 0; k < times; ++k)
            key(Qt::Key_Return);
    }
    // Both widgets of penguin i stand where the game has it.
    void checkPlaced(int i) const
    {
        const Penguin& p = w->game().penguin(i);
        // The label sits at the game's left/top. The picture sits 195 twips left of it and 255
        // twips above it, all converted with Tw. For example, left 195 and top 255 put the picture
        // at Tw(0), Tw(0).
        QCOMPARE(figure(i)->pos(), QPoint(Tw(p.left), Tw(p.top)));
        QCOMPARE(picture(i)->pos(), QPoint(Tw(p.left - 195), Tw(p.top - 255)));
    }
};
}   // namespace

class TestPenguinWindow : public QObject {
    Q_OBJECT
private slots:
    // Installed once before any test function runs, so every window in this class lays out its
    // labels with the same substituted fonts.
    void initTestCase() { InstallFontSubstitutions(); }

    void everyPenguinMovesOnEveryTickWithItsPicture()
    {
        Penguins g;
        QVERIFY(g.show());
        // Mode 0 with count index 3 gives three penguins, so only slots 0 to 2 get widgets.
        g.start(0, 3);
        QCOMPARE(g.w->objectName(), QStringLiteral("FrmXxk"));
        QVERIFY(g.box()->hasFocus());
        QList<QPoint> before;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(g.figure(i)->isVisible());
            QVERIFY(g.picture(i)->isVisible());
            QCOMPARE(g.figure(i)->text(), g.w->game().penguin(i).figure);
            g.checkPlaced(i);
            before << g.figure(i)->pos();
        }
        QVERIFY(g.child(QStringLiteral("LbZm(3)")) == nullptr);   // made only when needed
        // A single tenth-of-a-second tick is enough to move every penguin, and both of its widgets
        // must follow the new position.
        g.tick(0.1);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(g.figure(i)->pos() != before[i]);
            g.checkPlaced(i);
        }
    }

    // Down from 585 in steps of 99 twips: past the entry holder's top on the 91st tick.
    void aPenguinMovingDownEscapesPastTheEntryHolder()
    {
        Penguins g;
        QVERIFY(g.show());
        // Direction index 1 makes the penguin move down; it starts at the top, kTopTw.
        g.start(0, 1, 1);
        QCOMPARE(g.figure(0)->y(), Tw(kTopTw));
        // Every random draw over the coming ticks returns the same scripted value, so nothing
        // taken at random changes the run.
        g.t.random.script.assign(2000, 0.999f);
        for (int k = 0; k < 90; ++k)
            g.tick(0.1);
        // After 90 ticks the penguin is 90 × 99 = 8910 twips below the top and still inside, so no
        // escape has been counted yet.
        QCOMPARE(g.figure(0)->y(), Tw(kTopTw + 90 * 99));
        QCOMPARE(g.text(QStringLiteral("LabPao")), QStringLiteral("↓ 0"));
        // The figure is read before the 91st tick because the escaping penguin is replaced at
        // once, and the record line must name the old figure.
        const QString escaping = g.figure(0)->text();
        g.tick(0.1);
        QCOMPARE(g.text(QStringLiteral("LabPao")), QStringLiteral("↓　1"));
        QCOMPARE(g.text(QStringLiteral("LbFs")), QStringLiteral("-1分"));
        // The record line gives the direction arrow, the score change and the figure that escaped.
        QCOMPARE(g.record().last(), QStringLiteral("↓　 -1 ") + escaping);
        // Made anew at once in its slot: back at the top with its new figure.
        QCOMPARE(g.figure(0)->text(), g.w->game().penguin(0).figure);
        QCOMPARE(g.figure(0)->y(), Tw(kTopTw));
        g.checkPlaced(0);
        QVERIFY(!g.noticeShown());
    }

    // Each text is typed on; the hits are the penguins eliminated, in order.
    void typingAFigureHitsItWithoutEnter_data()
    {
        QTest::addColumn<QStringList>("figures");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("hits");
        // In the first row "1" and "12" match nothing, and the third digit completes "123". In the
        // second row "12" hits penguin 1 and clears the box, then "123" hits penguin 0, so the
        // hits come in the order 1, 0.
        QTest::newRow("123 on the third digit") << QStringList{"123", "456"} << "123" << QList<int>{0};
        QTest::newRow("12 before 123") << QStringList{"123", "12"} << "12123" << QList<int>{1, 0};
    }
    void typingAFigureHitsItWithoutEnter()
    {
        QFETCH(QStringList, figures);
        QFETCH(QString, typed);
        QFETCH(QList<int>, hits);
        Penguins g;
        QVERIFY(g.show());
        g.start(0, int(figures.size()));
        for (int i = 0; i < figures.size(); ++i)
            g.w->setFigure(i, figures[i]);
        QCOMPARE(g.figure(0)->text(), figures[0]);
        for (QChar c : typed)
            g.type(QString(c));
        // Each hit clears the box, so after the last character it is empty.
        QCOMPARE(g.box()->text(), QString());
        QStringList expected{QStringLiteral("第1关")};
        for (int i : hits) {
            expected << QStringLiteral("√ +1 ") + figures[i];
            // A hit penguin is made anew, so its label no longer shows the typed figure but
            // whatever the game now holds for that slot.
            QVERIFY(g.figure(i)->text() != figures[i]);   // made anew
            QCOMPARE(g.figure(i)->text(), g.w->game().penguin(i).figure);
        }
        QCOMPARE(g.record(), expected);
        QCOMPARE(g.text(QStringLiteral("LabZq")), QStringLiteral("√　%1").arg(hits.size()));
        QCOMPARE(g.text(QStringLiteral("LbFs")), QStringLiteral("%1分").arg(hits.size()));
        // Both typed strings contain exactly one '3', so the tally counts the 3 key right once,
        // and no key as wrong.
        QCOMPARE(g.w->keystrokes().key(PadKey::Three).right, 1);
        QCOMPARE(g.w->keystrokes().wrongKeystrokes(), 0);
    }

    void enterOrThePlusGivesUpTheEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("keypadPlus");
        QTest::addColumn<QString>("line");
        QTest::newRow("Enter on an empty box") << "" << false << "× -1 ";
        // The record line ends with whatever was in the box when it was given up, which is empty
        // for the first row and "12" for the second.
        QTest::newRow("keypad plus after 12") << "12" << true << "× -1 12";
    }
    void enterOrThePlusGivesUpTheEntry()
    {
        QFETCH(QString, typed);
        QFETCH(bool, keypadPlus);
        QFETCH(QString, line);
        Penguins g;
        QVERIFY(g.show());
        g.start(0, 1);
        // A six-digit figure that neither typed string can reach, so nothing is hit before the
        // giving-up key.
        g.w->setFigure(0, QStringLiteral("999999"));
        g.type(typed);
        if (keypadPlus)
            g.key(Qt::Key_Plus, Qt::KeypadModifier);
        else
            g.key(Qt::Key_Return);
        QCOMPARE(g.record().last(), line);
        QCOMPARE(g.box()->text(), QString());
        QCOMPARE(g.text(QStringLiteral("LabCw")), QStringLiteral("×　1"));
        QCOMPARE(g.text(QStringLiteral("LbFs")), QStringLiteral("-1分"));
        // The giving-up key is tallied as wrong under its own pad key: Add for the keypad plus,
        // Enter for Return.
        QCOMPARE(g.w->keystrokes().key(keypadPlus ? PadKey::Add : PadKey::Enter).wrong, 1);
        // Each digit typed into a given-up entry also counts as a wrong keystroke. For example,
        // "12" then plus gives 1 + 2 = 3.
        QCOMPARE(g.w->keystrokes().wrongKeystrokes(), 1 + typed.size());
        QVERIFY(!g.noticeShown());
    }

    void fiveWrongEntriesAtLevelOneRaiseNoNoticeAndAreRecorded()
    {
        Penguins g(true);
        QVERIFY(g.show());
        g.start(0, 1);
        // Each Enter on the empty box costs 1, so the score is −5.
        g.enter(5);
        // The tick gives the window a beat in which to judge the level; at level 1 the negative
        // score raises no failure notice and the clock keeps running.
        g.tick(0.5);
        QVERIFY(!g.noticeShown());
        QVERIFY(g.w->clockRunning());
        QCOMPARE(g.text(QStringLiteral("LabCw")), QStringLiteral("×　5"));
        // F4 ends the game: the key record panel is shown and the entry holder is hidden.
        g.drive({"F4"});
        QVERIFY(g.visible(QStringLiteral("FraCk")));
        QVERIFY(!g.visible(QStringLiteral("FrSr")));
        QCOMPARE(g.text(QStringLiteral("LabGg(2)")), QStringLiteral("√ 0× 5"));
        // The history row is written only on this answer, and the negative score of −5 is stored
        // as played.
        g.drive({"Enter"});   // 再见
        QCOMPARE(g.historyRows(), 1);
        const QueryResult r = g.t.store.gConn.query(QStringLiteral("SELECT 考试形式, 错, 成绩 FROM 历史记录"));
        QCOMPARE(r.value(0, QStringLiteral("考试形式")).toString(), QStringLiteral("消消看"));
        QCOMPARE(r.value(0, QStringLiteral("错")).toInt(), 5);
        QCOMPARE(r.value(0, QStringLiteral("成绩")).toDouble(), -5.0);
    }

    // The notice holds the clock once: its time is neither counted nor skipped twice.
    void aPassedLevelHoldsTheClockUntilNextLevel()
    {
        Penguins g;
        QVERIFY(g.show());
        g.start(0, 3);
        // Twenty seconds pass before any hit, so the game clock reads 20 s when the level is
        // passed.
        g.tick(20);
        g.hit(20);
        g.tick(0.4);
        QVERIFY(g.noticeShown());
        QCOMPARE(g.text(QStringLiteral("LabGg(6)")), QStringLiteral("过关通告"));
        QCOMPARE(g.child<ImageButton>(QStringLiteral("ImgGg(0)"))->tag(), QStringLiteral("下一关"));
        QVERIFY(!g.visible(QStringLiteral("ImgCmd(2)")));
        QVERIFY(!g.box()->isEnabled());   // the box takes no keys under a notice
        const QString first = g.figure(0)->text(), second = g.figure(1)->text();
        // Thirty seconds pass under the notice, and none of them may reach the game clock.
        g.tick(30);                      // no beat under the notice
        g.drive({"Enter"});              // 下一关
        QCOMPARE(g.text(QStringLiteral("LbGuan")), QStringLiteral("第2关"));
        // Moving to the next level leaves penguin 0's figure as it was but gives penguin 1 a new
        // one.
        QCOMPARE(g.figure(0)->text(), first);
        QVERIFY(g.figure(1)->text() != second);
        QVERIFY(g.box()->hasFocus());
        g.tick(0.6);
        // The clock shows 20 + 0.4 + 0.6 = 21 s; the 30 s under the notice are neither counted nor
        // skipped twice.
        QCOMPARE(g.text(QStringLiteral("LbTim")), QStringLiteral("0:21 / 5"));
    }

    // The game's timer beats at the speed rule's interval, which follows the level.
    void theTimerRunsAtTheSpeedRulesInterval()
    {
        Penguins g;
        QVERIFY(g.show());
        auto* timer = g.child<QTimer>(QStringLiteral("Timer1"));
        g.start(0, 3);
        QVERIFY(timer->isActive());
        // The interval comes from TickIntervalMs on the current state; the literal check pins its
        // level-1 value for three penguins.
        QCOMPARE(timer->interval(), TickIntervalMs(g.t.state, 0));
        QCOMPARE(timer->interval(), 535 + 100);   // level 1, three penguins, random digits
        g.tick(20);
        g.hit(20);
        g.tick(0.4);   // level passed: the timer stops under the notice
        QVERIFY(!timer->isActive());
        g.drive({"Enter"});   // 下一关
        QVERIFY(timer->isActive());
        g.tick(0.6);
        QCOMPARE(g.t.state.gLevel, int16_t(2));
        // From level 1 to level 2 the interval drops by 50 ms in both games shown here: 635 to 585
        // with three penguins, and 535 to 485 with one.
        QCOMPARE(timer->interval(), 585);

        // Against the clock the level rises inside a beat, and the next beat is faster at once.
        Penguins h;
        QVERIFY(h.show());
        h.start(1, 1);
        auto* clock = h.child<QTimer>(QStringLiteral("Timer1"));
        QCOMPARE(clock->interval(), 535);
        h.hit(20);
        // In time-limit mode the level rises during this beat without any notice, and the timer
        // takes the new interval while it keeps running.
        h.tick(0.5);
        QCOMPARE(h.text(QStringLiteral("LbGuan")), QStringLiteral("第2关"));
        QCOMPARE(clock->interval(), 485);
        QVERIFY(clock->isActive());
    }

    void failingLevelTwoAndRetryingRaisesANegativeScoreToZero()
    {
        Penguins g;
        QVERIFY(g.show());
        g.start(0, 1);
        g.hit(20);
        g.tick(0.5);
        g.drive({"Enter"});   // 下一关
        // The five wrong entries and the Num Lock drive the level-2 score below zero before the
        // next beat judges it.
        g.enter(5);
        g.key(Qt::Key_NumLock);
        QCOMPARE(g.text(QStringLiteral("LbFs")), QStringLiteral("-25分"));
        g.tick(0.5);
        QCOMPARE(g.text(QStringLiteral("LabGg(6)")), QStringLiteral("失败通告"));
        QCOMPARE(g.text(QStringLiteral("LabGg(0)")), QStringLiteral("对不起，第2关挑战失败。"));
        QCOMPARE(g.child<ImageButton>(QStringLiteral("ImgGg(0)"))->tag(), QStringLiteral("重新来"));
        g.drive({"Enter"});   // 重新来
        QVERIFY(!g.noticeShown());
        // Retrying the level lifts a negative score to 0, both on screen and in the game's
        // levelScore.
        QCOMPARE(g.text(QStringLiteral("LbFs")), QStringLiteral("0分"));
        QCOMPARE(g.text(QStringLiteral("LbGuan")), QStringLiteral("第2关"));
        QCOMPARE(g.w->game().levelScore(), 0);
        // A single hit after the retry shows at once, and the next beat raises no notice, so the
        // level is judged afresh from 0.
        g.hit(1);   // judged again at once
        QCOMPARE(g.text(QStringLiteral("LbFs")), QStringLiteral("1分"));
        g.tick(0.5);
        QVERIFY(!g.noticeShown());
    }

    void timeLimitModeFallsBackALevelWithoutANotice()
    {
        Penguins g;
        QVERIFY(g.show());
        g.list(QStringLiteral("ComMs"))->setCurrentIndex(1);
        // The time-limit frame FraMs shows as soon as mode index 1 is chosen, before the panel is
        // confirmed.
        QVERIFY(g.visible(QStringLiteral("FraMs")));
        g.start(1, 1);
        g.hit(20);
        g.tick(0.5);
        // Twenty hits pass level 1 and forty more pass level 2, all without a notice in this mode.
        g.hit(40);
        g.tick(0.5);
        QCOMPARE(g.text(QStringLiteral("LbGuan")), QStringLiteral("第3关"));
        // Five wrong entries lower the level by one instead of raising a failure notice, and the
        // clock keeps running.
        g.enter(5);
        g.tick(0.5);
        QCOMPARE(g.text(QStringLiteral("LbGuan")), QStringLiteral("第2关"));
        QVERIFY(!g.noticeShown());
        QVERIFY(g.w->clockRunning());
    }

    void aTimeLimitGameEndsAtItsMinutesAndGoodbyeRecordsIt()
    {
        Penguins g(true);
        QVERIFY(g.show());
        // A one-minute limit; the clock is shown as minutes:seconds without zero padding, followed
        // by the limit.
        g.start(1, 1, 0, QStringLiteral("1"));
        g.tick(59);
        QCOMPARE(g.text(QStringLiteral("LbTim")), QStringLiteral("0:59 / 1"));
        QVERIFY(g.w->clockRunning());
        // The sixtieth second ends the game, and both labels show "1:0".
        g.tick(1);
        QCOMPARE(g.text(QStringLiteral("LabGg(6)")), QStringLiteral("游戏结束"));
        QCOMPARE(g.text(QStringLiteral("LabGg(3)")), QStringLiteral("用时：1:0 / 1"));
        QCOMPARE(g.text(QStringLiteral("LbTim")), QStringLiteral("1:0 / 1"));
        QVERIFY(g.visible(QStringLiteral("FrSr")));   // a game over leaves the box shown
        QVERIFY(g.child<QAction>(QStringLiteral("cz(1)"))->isEnabled());
        QVERIFY(!g.child<QAction>(QStringLiteral("cz(3)"))->isEnabled());
        g.drive({"Enter"});   // 再见
        QCOMPARE(g.historyRows(), 1);
        QCOMPARE(g.t.store.gConn.query(QStringLiteral("SELECT 持续时间 FROM 历史记录")).rows[0][0].toString(),
                 QStringLiteral("1:0"));
        // After the goodbye both widgets of the penguin are hidden, and the idle panels and labels
        // are shown.
        QVERIFY(!g.figure(0)->isVisible());
        QVERIFY(!g.picture(0)->isVisible());
        for (const char* name : {"FraCk", "labBt", "LbTs"})
            QVERIFY2(g.visible(QString::fromLatin1(name)), name);
        QVERIFY(!g.visible(QStringLiteral("FraZt")));
        // F2 keeps the chosen minutes but clears the record down to the level line and resets the
        // clock to 0:0.
        g.drive({"F2"});   // and a new game starts from nothing
        QCOMPARE(g.record(), QStringList{QStringLiteral("第1关")});
        QCOMPARE(g.text(QStringLiteral("LbTim")), QStringLiteral("0:0 / 1"));
    }

    void theRecordedRowIsTheGameAsPlayed()
    {
        Penguins g(true);
        QVERIFY(g.show());
        // These three lists are set by text before the panel is confirmed, and their texts come
        // back in the range, integer-digit and decimal-digit columns of the row.
        g.list(QStringLiteral("ComFw"))->setCurrentText(QStringLiteral("水平"));
        g.list(QStringLiteral("ComZs"))->setCurrentText(QStringLiteral("5"));
        g.list(QStringLiteral("ComXs"))->setCurrentText(QStringLiteral("1"));
        g.start(0, 1);
        // Three hits and one wrong Enter give right 3, wrong 1 and score 3 − 1 = 2. The 42 s tick
        // is stored as "0:42".
        g.hit(3);
        g.enter(1);
        g.tick(42);
        g.drive({"F4", "Enter"});
        const QueryResult row = g.t.store.gConn.query(QStringLiteral(
            "SELECT 班级, 姓名, 考试形式, 模块, 考试范围, 考试难度, 整数位数, 小数位数, 记录时间, 持续时间, 对, 错, "
            "成绩 FROM 历史记录"));
        QCOMPARE(row.rows.size(), 1);
        QStringList shown;
        for (const QVariant& v : row.rows[0])
            shown << v.toString();
        QCOMPARE(shown, (QStringList{"会计一班", "王小明", "消消看", "练习", "水平", "第1关", "5", "1", "03月07日",
                                     "0:42", "3", "1", "2"}));
    }

    void aZeroMinuteTimeLimitGameIsRefused()
    {
        Penguins g;
        QVERIFY(g.show());
        // A zero-minute limit is refused with a single message: the clock does not start and the
        // entry holder stays hidden.
        g.start(1, 1, 0, QStringLiteral("0"));
        QCOMPARE(g.t.dialogs.messages.size(), 1);
        QCOMPARE(g.t.dialogs.messages[0].text,
                 QStringLiteral("限时模式的训练时间必须大于0分钟，请按F1在参数设置中填写训练分钟数。"));
        QVERIFY(!g.w->clockRunning());
        QVERIFY(!g.visible(QStringLiteral("FrSr")));
    }

    // Num Lock costs 20 at window level in every state with one message, and 20 more
    // with a record line when the entry box of a running game gets it.
    void numLockInEveryState_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<float>("cost");
        QTest::addColumn<int>("newLines");
        // The steps reach each state: nothing is the panel shown at load, Enter confirms it, F2
        // starts, F3 pauses, F4 ends, and Enter after F4 says goodbye.
        QTest::newRow("setting up") << QStringList{} << 20.0f << 0;
        QTest::newRow("idle") << QStringList{"Enter"} << 20.0f << 0;
        QTest::newRow("running") << QStringList{"Enter", "F2"} << 40.0f << 1;
        QTest::newRow("paused") << QStringList{"Enter", "F2", "F3"} << 20.0f << 0;
        QTest::newRow("ended") << QStringList{"Enter", "F2", "F4"} << 20.0f << 0;
        QTest::newRow("idle after a game") << QStringList{"Enter", "F2", "F4", "Enter"} << 20.0f << 0;
    }
    void numLockInEveryState()
    {
        QFETCH(QStringList, steps);
        QFETCH(float, cost);
        QFETCH(int, newLines);
        Penguins g(true);
        QVERIFY(g.show());
        g.drive(steps);
        // The score and record are read just before the key, so the cost is measured from wherever
        // the steps left them.
        const float score = g.w->game().counts().score;
        const QStringList record = g.record();
        g.key(Qt::Key_NumLock);
        QCOMPARE(g.w->game().counts().score, score - cost);
        QCOMPARE(g.t.dialogs.messages.size(), 1);
        QCOMPARE(g.t.dialogs.messages[0].text, QStringLiteral("您按了Num Lock键，炸死了。"));
        // Only the running state adds a record line, and only there is the key tallied as wrong
        // with the entry box's error count raised.
        QCOMPARE(g.record().size(), record.size() + newLines);
        if (newLines) {
            QCOMPARE(g.record().last(), QStringLiteral("× -20 Num Lock "));
            QCOMPARE(g.text(QStringLiteral("LabCw")), QStringLiteral("×　1"));
            QCOMPARE(g.w->keystrokes().key(PadKey::NumLock).wrong, 1);
        }
    }

    void escapeOnTheSettingsPanelRestoresAndLeaves()
    {
        Penguins g;
        QVERIFY(g.show());
        // Index 4 is the value the panel must bring back; it is set before the panel is confirmed
        // and then reopened with F1.
        g.list(QStringLiteral("ComSL"))->setCurrentIndex(4);
        g.drive({"Enter", "F1"});
        QComboBox* count = g.list(QStringLiteral("ComSL"));
        count->setCurrentIndex(2);
        // The window may be gone once the key is handled: the list tells what it showed.
        QSignalSpy shownCount(count, &QComboBox::currentIndexChanged);
        QSignalSpy left(g.w.data(), &SessionFrame::left);
        // mainWindow is hidden first, so its being visible afterwards shows that leaving the
        // window brought it back.
        g.mainWindow.hide();
        g.drive({"Esc"});
        QCOMPARE(shownCount.size(), 1);
        QCOMPARE(shownCount[0][0].toInt(), 4);
        QCOMPARE(left.count(), 1);
        QVERIFY(g.mainWindow.isVisible());
    }

    // F1 over the end panel: the settings panel, opened last, shows on top; one Esc cancels
    // it and then answers the end panel.
    void theSettingsPanelOverTheEndPanel()
    {
        Penguins g(true);
        QVERIFY(g.show());
        g.start(0, 1);
        g.drive({"+1", "F4", "F1"});
        const QObjectList& stacked = g.w->children();
        // Children raised later stack above earlier ones, so a higher index in the children list
        // means the settings panel FraCs is drawn over the end panel PicGg.
        QVERIFY(stacked.indexOf(g.child(QStringLiteral("FraCs"))) > stacked.indexOf(g.child(QStringLiteral("PicGg"))));
        QSignalSpy left(g.w.data(), &SessionFrame::left);
        // One Esc both cancels the settings and answers the end panel, which writes the history
        // row without leaving the window.
        g.drive({"Esc"});
        QVERIFY(!g.visible(QStringLiteral("FraCs")));
        QVERIFY(!g.noticeShown());
        QCOMPARE(g.historyRows(), 1);
        QCOMPARE(left.count(), 0);
        QVERIFY(g.visible(QStringLiteral("ImgCmd(1)")));
    }

    void escapeOnThePanelShownAtLoadLeaves()
    {
        Penguins g;
        QVERIFY(g.show());
        QSignalSpy left(g.w.data(), &SessionFrame::left);
        // At load only the settings panel is up, so Esc leaves the window at once.
        g.drive({"Esc"});
        QCOMPARE(left.count(), 1);
    }

    void viewDuringAGameShowsTheKeyRecordWithoutPausing()
    {
        Penguins g;
        QVERIFY(g.show());
        g.start(0, 2);
        QVERIFY(!g.visible(QStringLiteral("FraCk")));
        // F6 toggles the key record panel FraCk during play; focus stays in the box and the
        // penguins keep moving.
        g.drive({"F6"});
        QVERIFY(g.visible(QStringLiteral("FraCk")));
        QVERIFY(g.w->clockRunning());
        QVERIFY(!g.noticeShown());
        QVERIFY(g.box()->hasFocus());
        const QPoint before = g.figure(0)->pos();
        g.tick(0.5);
        QVERIFY(g.figure(0)->pos() != before);
        g.drive({"F6"});
        QVERIFY(!g.visible(QStringLiteral("FraCk")));
        QVERIFY(g.w->clockRunning());
    }

    // An input method commits text without key presses: it goes through the box's filter
    // as typed characters.
    void inputMethodTextIsFiltered()
    {
        Penguins g;
        QVERIFY(g.show());
        g.start(0, 1);
        g.w->setFigure(0, QStringLiteral("999999"));
        QInputMethodEvent commit;
        // Only the digits of the committed text reach the box: the letter, the minus, the plus and
        // the full-width comma are all dropped.
        commit.setCommitString(QStringLiteral("1a2-3+，4"));
        QApplication::sendEvent(g.box(), &commit);
        QCOMPARE(g.box()->text(), QStringLiteral("134"));
        // PageUp produces no text in the box.
        g.key(Qt::Key_PageUp);   // stands for keypad 9 and types nothing
        QCOMPARE(g.box()->text(), QStringLiteral("134"));
    }

    void theMusicBoxPicksAPieceOrStopsTheMusic()
    {
        // Three empty MIDI files give the music box three pieces after its empty first item.
        Penguins g(false, {"sound1.mid", "sound2.mid", "sound3.mid"});
        g.t.random.script = {0.0f, 0.99f};
        QVERIFY(g.show());   // music is off: the first activation opens nothing
        QComboBox* music = g.list(QStringLiteral("ComYy"));
        QCOMPARE(music->count(), 4);
        QCOMPARE(music->itemText(0), QString());
        music->setCurrentIndex(0);
        auto* play = g.child<QCheckBox>(QStringLiteral("ChkPlayYY"));
        // Checking the box picks a piece through the scripted random values, which here lands on
        // the third file.
        play->setChecked(true);
        QCOMPARE(music->currentText(), QStringLiteral("sound3.mid"));
        // Picking a piece alone sends nothing to the sound player; playback waits for the panel's
        // confirmation.
        QVERIFY(g.t.sound.commands.isEmpty());   // it starts with OK
        g.drive({"Enter"});
        // The chosen piece is kept as a path relative to the program folder, with a backslash
        // separator.
        QCOMPARE(g.t.state.gMidiFile, QStringLiteral("sound\\sound3.mid"));
        g.t.sound.commands.clear();
        play->setChecked(false);
        // Unchecking sends stop and then close to the player, returns the box to its empty item
        // and disables it.
        QCOMPARE(g.t.sound.commands, (QStringList{"stop MIDI", "close MIDI"}));
        QCOMPARE(music->currentIndex(), 0);
        QVERIFY(!music->isEnabled());
    }
};

QTEST_MAIN(TestPenguinWindow)
#include "test_penguin_window.moc"
