// The training-session frame on a plain drill of its own: the state table (menu items,
// command images, Enter and Esc in each state), the clock with pauses and midnight, the
// end panel and its record, leaving the window, and the music.
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QSet>

#include "store/exam_store.h"
#include "store/store_links.h"
#include "store/practice_db.h"
#include "store/roster_store.h"
#include "support/window_driver.h"
#include "ui/common/fonts.h"
#include "ui/common/picture.h"
#include "ui/common/placement.h"
#include "core/keys.h"
#include "ui/frame/page_bar.h"
#include "ui/frame/session_frame.h"

namespace {
// The smallest drill: one entry box as its working area, nothing judged.
class PlainDrill : public SessionFrame, public DrillControls, public DrillSession {
public:
    // The exam take is handed straight to SessionFrame. The load call sits in the constructor
    // body, so the SessionFrame, DrillControls and DrillSession bases are all constructed before
    // their addresses are passed as hooks.
    PlainDrill(AppContext& ctx, DrillDescription d, QWidget* main, std::optional<ExamTake> exam = std::nullopt)
        : SessionFrame(ctx, std::move(d), main, std::move(exam))
    {
        // Only the controls and session hooks are named here. The review hook is left at its
        // default, so this drill brings no review of its own.
        load({.controls = this, .session = this});
    }
    // Set in buildWork. Tests reach it through the driver to check that the box is visible,
    // enabled and focused in each phase.
    QLineEdit* work = nullptr;
    // Incremented once per startSession. Tests use it to prove that a Start was or was not carried
    // out, for example that a second F2 in a finished exam leaves it at 1.
    int sessionsStarted = 0;
    // startSession clears right, wrong and score but never duration. That is how
    // stopBeforeTheFirstTickShowsThisSessionsTime can plant a stale duration, and why tests set
    // the counts only after F2.
    SessionCounts counts;   // what the session counted (nothing judges here: a test sets them)

protected:
    // Builds the entry box as a child of the background and places it. It starts hidden: the tests
    // expect it to stay out of sight until View shows a finished session.
    void buildWork(QWidget* background) override
    {
        work = new QLineEdit(background);
        work->setObjectName(QStringLiteral("work"));
        Place(work, 3000, 3000, 3000, 400);
        work->hide();
    }
    // Hands the entry box to the frame as the working area. The View test reads its visibility and
    // enabled state through this.
    QWidget* workArea() const override { return work; }
    // Five minutes makes every clock label end in "/ 5". A full session is 300 s, and the progress
    // bar is a fifth full at 60 s. The range name comes back as " 范围：水平" on the end panel and as
    // 考试范围 in the record.
    void readSettings() override
    {
        ctx_.state.gTrainMinutes = 5;
        ctx_.state.gRangeName = QStringLiteral("水平");
    }
    // Zeroes the counters at each Start, so a count set before F2 is lost. Focus goes to the entry
    // box, which startFromTheSettingsPanelLeavesTheWorkUsable checks with hasFocus.
    void startSession() override
    {
        counts.right = 0;
        counts.wrong = 0;
        counts.score = 0;
        ++sessionsStarted;
        work->setFocus();
    }
    // The result is built from counts, which a test fills in after Start and before Stop.
    SessionResult result() const override { return resultOf(counts); }
};

// Only the form name and title are set; every other chrome and rule field keeps its default. The
// stop test expects this title in the record's 模块 column.
DrillDescription plainDescription()
{
    DrillDescription d;
    d.chrome.formName = QStringLiteral("frmPlain");
    d.chrome.title = QStringLiteral("练习");
    return d;
}

// Options: the drill description, whether a practice database is opened (needed by any test that
// counts history rows), and empty music files to place in the sound folder.
struct Fixture : WindowDriver<PlainDrill> {
    explicit Fixture(DrillDescription d = plainDescription(), bool withDatabase = false,
                     const QStringList& musicFiles = {})
    {
        // Without the database, tests may drive sessions but must not read historyRows.
        if (withDatabase)
            t.openPracticeDatabase();
        // The sound folder is made even with no music files, so the music list can be read and
        // come out empty, as the "no music files" row expects.
        QDir().mkpath(t.dir.path() + QStringLiteral("/sound"));
        for (const QString& f : musicFiles) {
            // Opening the file write-only creates it empty, and QFile closes it on destruction.
            // Only the file name matters: the ComYy list must hold one entry per file.
            QFile file(t.dir.path() + QStringLiteral("/sound/") + f);
            file.open(QIODevice::WriteOnly);
        }
        // The class, name and module set here end up in the record's 班级, 姓名 and 考试形式 columns. The
        // Ledger module is recorded as 台帐录入 in the stop test.
        t.state.gUserClass = QStringLiteral("会计一班");
        t.state.gUserName = QStringLiteral("王小明");
        t.state.gModuleName = DrillName::Ledger;
        // The frame is opened over mainWindow. The leaving tests hide mainWindow first and expect
        // it shown again once the frame has gone.
        open(new PlainDrill(t.ctx, std::move(d), &mainWindow));
    }

    // Finds the menu action by its object name, e.g. cz(3).
    QAction* cz(int i) const { return child<QAction>(QStringLiteral("cz(%1)").arg(i)); }
    QString label(const QString& name) const { return text(name); }

    // Six characters in cz order, '1' for enabled. For example "110001" means cz(0), cz(1) and
    // cz(5) are on.
    QString menuStates() const
    {
        QString s;
        for (int i = 0; i < 6; ++i)
            s += cz(i)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // Tags of the command images that are visible, in index order. Hidden images are skipped, so
    // the list may hold from none to four tags.
    QStringList visibleImages() const
    {
        QStringList tags;
        for (int i = 0; i < 4; ++i) {
            auto* img = child<ImageButton>(QStringLiteral("ImgCmd(%1)").arg(i));
            if (img->isVisible())
                tags << img->tag();
        }
        return tags;
    }
    // Derives a phase name from what is on screen, and the order of checks matters. Leaving is
    // tested first. Next comes the notice panel PicGg, which is split by its title label: "暂停公告"
    // is paused and any other title is reported as ended. The settings panel FraCs is checked only
    // after that, and the clock decides between running and idle last.
    QString phase() const
    {
        if (!w || !w->isVisible())
            return QStringLiteral("left");
        if (child<QWidget>(QStringLiteral("PicGg"))->isVisible())
            return label(QStringLiteral("LabGg(6)")) == QStringLiteral("暂停公告") ? QStringLiteral("paused")
                                                                                 : QStringLiteral("ended");
        if (child<QWidget>(QStringLiteral("FraCs"))->isVisible())
            return QStringLiteral("settings");
        return w->clockRunning() ? QStringLiteral("running") : QStringLiteral("idle");
    }
    // Counts how often the cue wave at sound\2.wav was played. The path is built through ctx.path,
    // so it matches whatever the frame asks for.
    int cues() const { return int(t.sound.waves.count(t.ctx.path(QStringLiteral("\\sound\\2.wav")))); }
};

// A plain drill opened for an exam on the practice file, as the main window opens it (the
// attempt is begun by Start): two minutes, though the drill itself would run five.
struct ExamFixture : WindowDriver<PlainDrill> {
    // Filled in by the constructor with attempt 0: nothing is spent until Start.
    ExamTake take;
    // The order is required. The teacher password must exist before SaveExam and OpenExam, the
    // student must exist for the attempt, and the exam needs its id from SaveExam before it can be
    // opened and read back.
    ExamFixture()
    {
        t.openPracticeDatabase();
        const Database& db = t.store.gConn;
        const QString teacher = QStringLiteral("老师的密码");
        SetLocalTeacherPassword(db, teacher);
        NewUser student{QStringLiteral("会计一班"), QStringLiteral("王小明"), QString()};
        AddUser(db, student);
        Exam exam;
        exam.name = QStringLiteral("期中测验");
        exam.userClass = QStringLiteral("会计一班");
        exam.drillName = DrillName::Ledger;
        // Two minutes against the drill's own five, so the tests can tell whose time applies:
        // TxtSj shows "2" and the session ends at 120 s.
        exam.settings.minutes = 2;
        // One fixed moment is given to both SaveExam and OpenExam, so the exam is open at the time
        // it was saved.
        const QDateTime now(QDate(2026, 3, 7), QTime(9, 0));
        exam.id = SaveExam(db, teacher, exam, now);
        OpenExam(db, teacher, exam.id, now);
        // The take holds the exam as read back from the store, the class, the user name and
        // attempt 0. After Start the frame's take is expected to show attempt 1.
        take = {*ReadExam(db, exam.id), exam.userClass, QStringLiteral("王小明"), 0};
        t.state.gUserClass = take.userClass;
        t.state.gUserName = take.userName;
        t.state.gModuleName = DrillName::Ledger;
        // Passing the take opens the frame as an exam rather than as practice.
        open(new PlainDrill(t.ctx, plainDescription(), &mainWindow, take));
    }
    // Same six-character encoding as Fixture::menuStates. For example "010001" means only cz(1)
    // and cz(5) are on.
    QString menuStates() const
    {
        QString s;
        for (int i = 0; i < 6; ++i)
            s += child<QAction>(QStringLiteral("cz(%1)").arg(i))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // Reads from the store how many attempts this user has taken at this exam. Tests compare it
    // before and after Start.
    int attemptsTaken() const { return AttemptsTaken(t.store.gConn, take.exam.id, take.userName); }
};

// A game in the frame: levels with notices that hold the clock, no end at the training time
// in level mode, View open during play, and no cue at all.
class LevelGame : public SessionFrame, public DrillSession, public DrillReview {
public:
    // The game registers session and review hooks but no controls, so it builds no working area of
    // its own.
    LevelGame(AppContext& ctx, QWidget* main) : SessionFrame(ctx, gameDescription(), main)
    {
        load({.session = this, .review = this});
    }
    // Raised directly by the test; at 20 or more the next beat raises the level notice.
    int levelScore = 0;
    int level = 1;
    // Counts calls to the review's show callback, one per F6.
    int views = 0;

    // answersAsImages makes the panel answers ImgGg images. Clearing the cue is why the game test
    // expects no wave at all. drillKeepsTime hands the clock display to beat, which calls
    // showTrainingTime itself.
    static DrillDescription gameDescription()
    {
        DrillDescription d;
        d.chrome.formName = QStringLiteral("frmGame");
        d.chrome.title = QStringLiteral("游戏");
        d.chrome.answersAsImages = true;
        d.chrome.noticeOnFrame = true;
        d.rules.backgroundEnabledWhenEnded = true;
        d.rules.cue.clear();
        d.rules.clockShownAtStop = false;
        d.rules.drillKeepsTime = true;
        using C = Command;
        // Start is in the idle set and not in the during set, and Pause and Stop are only in the
        // during set. View is in both, so it stays enabled while the game runs.
        const Commands idle{C::Settings, C::Start, C::View, C::Return}, during{C::Pause, C::Stop, C::View};
        // Seven rows for the table: the idle set for the first two and last two, the during set
        // for the middle three.
        d.rules.commands = CommandTable::Same({idle, idle, during, during, during, idle, idle});
        return d;
    }

protected:
    // One minute makes the clock read "/ 1", so ticks of 100 s are well past the training time.
    void readSettings() override { ctx_.state.gTrainMinutes = 1; }
    // Each Start goes back to level 1 with no score.
    void startSession() override
    {
        levelScore = 0;
        level = 1;
    }
    // Level mode: the game ends by its levels, not by the clock.
    SessionBeat beat(double seconds) override
    {
        showTrainingTime(seconds);
        SessionBeat beat;
        if (levelScore >= 20)
            beat = {SessionBeat::End::LevelPassed,
                    {QStringLiteral("过关通告"), {QStringLiteral("恭喜您")}, {Answer::NextLevel, Answer::Quit}}};
        return beat;
    }
    // The score is reset along with the level change. Otherwise the next beat would still see 20
    // or more and raise the notice again at once.
    void startNextLevel() override
    {
        ++level;
        levelScore = 0;
    }
    // The game counts nothing, so its result comes from empty counts.
    SessionResult result() const override { return resultOf({}); }
    // shown always answers false, and every show adds one view. This lets the test count F6
    // presses that reach the review.
    SessionReview review() override
    {
        return {.shown = [] { return false; }, .show = [this](bool) { ++views; }};
    }

public:
    // Exposes the protected endSession so the game-over test can end a session without Stop.
    void endForTest(const Notice& n) { endSession(n); }
};

struct Game : WindowDriver<LevelGame> {
    // The game is opened over mainWindow like the plain drill.
    Game() { open(new LevelGame(t.ctx, &mainWindow)); }
};
}   // namespace

// Each private slot is one test. A slot ending in _data supplies the rows that the slot of the
// same name runs once each.
class TestSessionFrame : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test slot.
    void initTestCase() { InstallFontSubstitutions(); }

    // Each row is a key sequence from a fresh load, with the phase, menu states, popup menu state
    // and visible image tags it must leave. "+10" lets 10 s pass. The Start image is tagged F2开始置
    // before the first session and F2开始 after one.
    void menuAndImagesInEachState_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("menu");   // cz(0)..cz(5), 1 = enabled
        QTest::addColumn<bool>("popupMenu");
        QTest::addColumn<QStringList>("images");
        const QStringList idleImages = {"F1设置", "F2开始置", "ESC返回", "F6查看"};
        QTest::newRow("setting up") << QStringList{} << "settings" << "110001" << false << QStringList{};
        QTest::newRow("idle") << QStringList{"Enter"} << "idle" << "110001" << true << idleImages;
        QTest::newRow("settings again") << QStringList{"Enter", "F1"} << "settings" << "110001" << false
                                        << QStringList{};
        QTest::newRow("running") << QStringList{"Enter", "F2"} << "running" << "101100" << true
                                 << QStringList{"F3暂停", "F4结束"};
        QTest::newRow("paused") << QStringList{"Enter", "F2", "F3"} << "paused" << "101100" << true
                                << QStringList{};
        QTest::newRow("ended") << QStringList{"Enter", "F2", "F4"} << "ended" << "110011" << true << QStringList{};
        QTest::newRow("idle after a session")
            << QStringList{"Enter", "F2", "F4", "Enter"} << "idle" << "110011" << true
            << QStringList{"F1设置", "F2开始", "ESC返回", "F6查看"};
        QTest::newRow("settings while running: the clock runs on")
            << QStringList{"Enter", "F2", "F1", "+10"} << "settings" << "101100" << false << QStringList{};
        QTest::newRow("settings closed while running shows all four images")
            << QStringList{"Enter", "F2", "F1", "Enter"} << "running" << "101100" << true
            << QStringList{"F1设置", "F3暂停", "F4结束", "F6查看"};
    }
    // A new Fixture per row, so no row sees another row's state.
    void menuAndImagesInEachState()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, phase);
        QFETCH(QString, menu);
        QFETCH(bool, popupMenu);
        QFETCH(QStringList, images);
        Fixture f;
        QVERIFY(f.show());
        f.drive(steps);
        QCOMPARE(f.phase(), phase);
        QCOMPARE(f.menuStates(), menu);
        QCOMPARE(f.child<QMenu>(QStringLiteral("caozuo"))->isEnabled(), popupMenu);
        QCOMPARE(f.visibleImages(), images);
    }

    // The command images and the panel's answers are pictures: their tags are their names.
    void imagesAreNamedByTheirTags()
    {
        // Reads the name that assistive tools get for a widget.
        const auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
        // The game is used because its panel answers are images, so ImgGg(0) and ImgGg(1) exist.
        Game g;
        QVERIFY(g.show());
        QCOMPARE(name(g.child(QStringLiteral("ImgCs(0)"))), QStringLiteral("确定"));
        QCOMPARE(name(g.child(QStringLiteral("ImgCs(1)"))), QStringLiteral("取消"));
        g.drive({"Enter", "F2"});
        QCOMPARE(name(g.child(QStringLiteral("ImgCmd(1)"))), QStringLiteral("F3暂停"));
        QCOMPARE(name(g.child(QStringLiteral("ImgCmd(2)"))), QStringLiteral("F4结束"));
        g.drive({"F3"});
        QCOMPARE(name(g.child(QStringLiteral("ImgGg(0)"))), QStringLiteral("继续玩"));
        QCOMPARE(name(g.child(QStringLiteral("ImgGg(1)"))), QStringLiteral("不玩了"));
        // F4 from the pause notice turns it into the end notice, and the second answer becomes 再见.
        g.drive({"F4"});
        QCOMPARE(name(g.child(QStringLiteral("ImgGg(1)"))), QStringLiteral("再见"));
        g.drive({"Enter"});
        // Back in idle, every command image must be named by its own tag, whatever that tag is.
        for (int i = 0; i < 4; ++i) {
            auto* image = g.child<ImageButton>(QStringLiteral("ImgCmd(%1)").arg(i));
            QCOMPARE(name(image), image->tag());
        }
    }

    // Rows give the keys that lead to a state, one more key, and the phase it must reach. Esc
    // leaves only from idle. Enter in the settings panel opened while running goes back to
    // running. Both keys on the end panel go to idle.
    void enterAndEscapeInEachState_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("phaseAfter");
        QTest::newRow("settings at load, Enter") << QStringList{} << "Enter" << "idle";
        QTest::newRow("settings at load, Esc") << QStringList{} << "Esc" << "idle";
        QTest::newRow("idle, Enter") << QStringList{"Enter"} << "Enter" << "idle";
        QTest::newRow("idle, Esc") << QStringList{"Enter"} << "Esc" << "left";
        QTest::newRow("running, Enter goes to the work") << QStringList{"Enter", "F2"} << "Enter" << "running";
        QTest::newRow("running, Esc pauses") << QStringList{"Enter", "F2"} << "Esc" << "paused";
        QTest::newRow("paused, Enter resumes") << QStringList{"Enter", "F2", "F3"} << "Enter" << "running";
        QTest::newRow("paused, Esc stops") << QStringList{"Enter", "F2", "F3"} << "Esc" << "ended";
        QTest::newRow("ended, Enter says goodbye") << QStringList{"Enter", "F2", "F4"} << "Enter" << "idle";
        QTest::newRow("ended, Esc says goodbye") << QStringList{"Enter", "F2", "F4"} << "Esc" << "idle";
        QTest::newRow("idle after a session, Esc") << QStringList{"Enter", "F2", "F4", "Esc"} << "Esc" << "left";
        QTest::newRow("settings while running, Esc") << QStringList{"Enter", "F2", "F1"} << "Esc" << "running";
    }
    // The database is opened because ending a session records it. No step may raise a message box.
    void enterAndEscapeInEachState()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, key);
        QFETCH(QString, phaseAfter);
        Fixture f(plainDescription(), true);
        QVERIFY(f.show());
        f.drive(steps);
        f.drive({key});
        QCOMPARE(f.phase(), phaseAfter);
        QVERIFY(f.t.dialogs.messages.isEmpty());
    }

    // View after a finished session shows the entry box disabled along with FraZt and plays one
    // cue. Menus and images stay as they were. A second F6 hides the review, and a new Start
    // enables and focuses the box again.
    void viewShowsTheFinishedSessionReadOnly()
    {
        Fixture f(plainDescription(), true);
        QVERIFY(f.show());
        f.drive({"Enter", "F2", "F4", "Enter"});
        QVERIFY(!f.w->work->isVisible());
        const QStringList images = f.visibleImages();
        const int cues = f.cues();
        f.drive({"F6"});
        QVERIFY(f.w->work->isVisible());
        QVERIFY(!f.w->work->isEnabled());
        QVERIFY(f.child(QStringLiteral("FraZt"))->isVisible());
        QCOMPARE(f.menuStates(), QStringLiteral("110011"));
        QCOMPARE(f.visibleImages(), images);
        QCOMPARE(f.cues(), cues + 1);
        f.drive({"F6"});   // View again leaves the review
        QVERIFY(!f.w->work->isVisible());
        QVERIFY(!f.child(QStringLiteral("FraZt"))->isVisible());
        f.drive({"F2"});   // a new session types again
        QVERIFY(f.w->work->isEnabled());
        QVERIFY(f.w->work->hasFocus());
    }

    // Labels read minutes:seconds without padding, so 60 s is "1:0" and 125 s is "2:5". The bar
    // width is the frame width times 60/300 = 0.2. "+0" forces a tick without time passing, so the
    // label is refreshed after resuming.
    void pauseDoesNotCountOnTheClockOrTheProgressBar()
    {
        Fixture f;
        QVERIFY(f.show());
        f.drive({"Enter", "F2", "+60"});
        QCOMPARE(f.label(QStringLiteral("LbTim")), QStringLiteral("1:0 / 5"));
        auto* bar = f.child<QLabel>(QStringLiteral("LbJdt"));
        auto* frame = f.child<QLabel>(QStringLiteral("LbJdk"));
        QCOMPARE(bar->width(), int(frame->width() * 0.2));

        f.drive({"Esc", "+30"});   // ticks while paused change nothing
        QCOMPARE(f.label(QStringLiteral("LbTim")), QStringLiteral("1:0 / 5"));
        f.drive({"Enter", "+0"});
        QCOMPARE(f.label(QStringLiteral("LbTim")), QStringLiteral("1:0 / 5"));
        QCOMPARE(bar->width(), int(frame->width() * 0.2));
        f.drive({"+65"});
        QCOMPARE(f.label(QStringLiteral("LbTim")), QStringLiteral("2:5 / 5"));
        QCOMPARE(f.w->sessionResult().duration, QStringLiteral("2:5"));
    }

    // Pause at 60 s, let 10 s pass and press F3 again: those 10 s count. The next 20 s are paused
    // and do not, so the clock shows 70 s as "1:10".
    void pausingAgainWhilePausedCountsTheTimeBetween()
    {
        Fixture f;
        QVERIFY(f.show());
        f.drive({"Enter", "F2", "+60", "F3"});
        f.t.clock.advance(10);
        f.drive({"F3"});   // a new pause reading: the 10 s before it count
        f.t.clock.advance(20);
        f.drive({"Enter", "+0"});
        QCOMPARE(f.label(QStringLiteral("LbTim")), QStringLiteral("1:10 / 5"));
    }

    // Session time is rounded to whole seconds before it is compared with 300 s: 299.4 rounds to
    // 299 and keeps running, while 299.5 rounds to 300 and ends.
    void theSessionEndsAtTheFirstTickPastTheTrainingTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("phase");
        QTest::newRow("299 s") << 299.0 << "running";
        QTest::newRow("299.4 s rounds down") << 299.4 << "running";
        QTest::newRow("299.5 s rounds to 300") << 299.5 << "ended";
        QTest::newRow("300 s") << 300.0 << "ended";
        QTest::newRow("long past") << 1000.0 << "ended";
    }
    // The tick is called directly after the clock moves, so exactly one beat sees the new time. On
    // the end panel LabGg(3) must be "用时：" followed by the clock label.
    void theSessionEndsAtTheFirstTickPastTheTrainingTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, phase);
        Fixture f;
        QVERIFY(f.show());
        f.drive({"Enter", "F2"});
        f.t.clock.advance(seconds);
        f.w->tick();
        QCOMPARE(f.phase(), phase);
        if (phase == QStringLiteral("ended"))
            QCOMPARE(f.label(QStringLiteral("LabGg(3)")), f.label(QStringLiteral("LbTim")).prepend(QStringLiteral("用时：")));
    }

    // Start 50 s before midnight. 70 s later the label shows "1:10", and the 10 s pause is not
    // counted. 229 s more makes 299 and it still runs; 1 s more makes 300 and it ends.
    void aSessionAcrossMidnightKeepsCounting()
    {
        Fixture f;
        QVERIFY(f.show());
        f.t.clock.now = 86400 - 50;
        f.drive({"Enter", "F2"});
        f.t.clock.advance(70);   // on the next day
        f.w->tick();
        QCOMPARE(f.label(QStringLiteral("LbTim")), QStringLiteral("1:10 / 5"));
        f.drive({"F3"});
        f.t.clock.advance(10);   // a 10 s pause
        f.drive({"Enter", "+0"});
        QCOMPARE(f.label(QStringLiteral("LbTim")), QStringLiteral("1:10 / 5"));
        f.t.clock.advance(229);
        f.w->tick();
        QCOMPARE(f.phase(), QStringLiteral("running"));
        f.t.clock.advance(1);   // 300 s of session time in all
        f.w->tick();
        QCOMPARE(f.phase(), QStringLiteral("ended"));
    }

    // Setting the wall clock during a session (a correction, a time server, daylight
    // saving) changes nothing of its time: steps are "+N" (N seconds pass), "wall+N" /
    // "wall-N" (the wall clock is set), or keys.
    void theWallClockSetDuringASessionChangesNothing_data()
    {
        QTest::addColumn<double>("wallAtStart");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("clock");
        QTest::newRow("a small step back") << 36000.0 << QStringList{"+60", "wall-5", "+10"} << "1:10 / 5";
        QTest::newRow("a step back past the start") << 36000.0 << QStringList{"+30", "wall-600", "+30"} << "1:0 / 5";
        QTest::newRow("midnight") << 86400.0 - 30 << QStringList{"+45", "+15"} << "1:0 / 5";
        QTest::newRow("an hour forward") << 36000.0 << QStringList{"+30", "wall+3600", "+30"} << "1:0 / 5";
        QTest::newRow("an hour back") << 36000.0 << QStringList{"+30", "wall-3600", "+30"} << "1:0 / 5";
        QTest::newRow("back to before midnight") << 60.0 << QStringList{"+30", "wall-3600", "+30"} << "1:0 / 5";
        QTest::newRow("an hour back during a pause")
            << 36000.0 << QStringList{"+30", "F3", "wall-3600", "+10", "Enter", "+30"} << "1:0 / 5";
        QTest::newRow("an hour forward during a pause")
            << 36000.0 << QStringList{"+30", "F3", "wall+3600", "+10", "Enter", "+30"} << "1:0 / 5";
    }
    // Steps that begin with "wall" move only the wall clock by the signed number after the prefix.
    // Every other step is passed to drive.
    void theWallClockSetDuringASessionChangesNothing()
    {
        QFETCH(double, wallAtStart);
        QFETCH(QStringList, steps);
        QFETCH(QString, clock);
        Fixture f(plainDescription(), true);
        QVERIFY(f.show());
        f.t.clock.now = wallAtStart;
        f.drive({"Enter", "F2"});
        for (const QString& step : steps) {
            if (step.startsWith(QStringLiteral("wall")))
                f.t.clock.setWallBy(step.mid(4).toDouble());
            else
                f.drive({step});
        }
        // Stop and goodbye then record the session. The stored duration is the label's text before
        // its first space, so "1:10 / 5" is stored as "1:10".
        QCOMPARE(f.phase(), QStringLiteral("running"));
        QCOMPARE(f.label(QStringLiteral("LbTim")), clock);
        f.drive({"F4", "Enter"});
        const QString duration = clock.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(f.t.store.gConn.query(QStringLiteral("SELECT 持续时间 FROM 历史记录")).rows[0][0].toString(),
                 duration);
    }

    // 125 s of play is shown as "2:5". The counts are set after Start because startSession zeroes
    // them. The plain drill answers with push buttons: CmdGg(0) is hidden and CmdGg(1) reads 再见.
    // No row is written until Enter answers it.
    void stopThenGoodbyeRecordsTheSessionOnce()
    {
        Fixture f(plainDescription(), true);
        QVERIFY(f.show());
        f.drive({"Enter", "F2", "+125"});
        f.w->counts.right = 7;
        f.w->counts.wrong = 2;
        f.w->counts.score = 1.5f;
        f.drive({"F4"});
        QCOMPARE(f.label(QStringLiteral("LabGg(6)")), QStringLiteral("游戏结束"));
        QCOMPARE(f.label(QStringLiteral("LabGg(0)")), QStringLiteral(" 范围：水平"));
        QCOMPARE(f.label(QStringLiteral("LabGg(1)")), QStringLiteral("得分： 1.5分。"));
        QCOMPARE(f.label(QStringLiteral("LabGg(2)")), QStringLiteral("√ 7× 2"));
        QCOMPARE(f.label(QStringLiteral("LabGg(3)")), QStringLiteral("用时：2:5 / 5"));
        QVERIFY(!f.child<QPushButton>(QStringLiteral("CmdGg(0)"))->isVisible());
        QCOMPARE(f.child<QPushButton>(QStringLiteral("CmdGg(1)"))->text(), QStringLiteral("再见"));
        QCOMPARE(f.historyRows(), 0);
        const int cuesBefore = f.cues();

        // Goodbye writes exactly one row. 模块 holds the drill title, 考试形式 holds the Ledger module's
        // name, 考试难度 holds "第1关", and the 1.5 score reads back exactly as 1.5.
        f.drive({"Enter"});
        QCOMPARE(f.historyRows(), 1);
        QCOMPARE(f.cues(), cuesBefore);   // goodbye plays no cue
        const QueryResult r = f.t.store.gConn.query(QStringLiteral(
            "SELECT 班级, 姓名, 考试形式, 模块, 考试范围, 考试难度, 记录时间, 持续时间, 对, 错, 成绩 FROM 历史记录"));
        QCOMPARE(r.value(0, QStringLiteral("班级")).toString(), QStringLiteral("会计一班"));
        QCOMPARE(r.value(0, QStringLiteral("姓名")).toString(), QStringLiteral("王小明"));
        QCOMPARE(r.value(0, QStringLiteral("考试形式")).toString(), QStringLiteral("台帐录入"));
        QCOMPARE(r.value(0, QStringLiteral("模块")).toString(), QStringLiteral("练习"));
        QCOMPARE(r.value(0, QStringLiteral("考试范围")).toString(), QStringLiteral("水平"));
        QCOMPARE(r.value(0, QStringLiteral("考试难度")).toString(), QStringLiteral("第1关"));
        QCOMPARE(r.value(0, QStringLiteral("记录时间")).toString(), QStringLiteral("03月07日"));
        QCOMPARE(r.value(0, QStringLiteral("持续时间")).toString(), QStringLiteral("2:5"));
        QCOMPARE(r.value(0, QStringLiteral("对")).toInt(), 7);
        QCOMPARE(r.value(0, QStringLiteral("错")).toInt(), 2);
        QCOMPARE(r.value(0, QStringLiteral("成绩")).toDouble(), 1.5);

        f.drive({"Esc"});   // idle now: Esc leaves, nothing more is recorded
        QCOMPARE(f.phase(), QStringLiteral("left"));
        QCOMPARE(f.historyRows(), 1);
    }

    // An exam: the panel stays shut and View is off, the session ends at the exam's time and
    // is recorded as an exam and handed in then, before anyone answers "再见"; Start does not
    // work again.
    void anExamIsTakenOnceOnItsOwnSettings()
    {
        ExamFixture f;
        QVERIFY(f.show());
        QVERIFY(!f.child<QWidget>(QStringLiteral("FraCs"))->isVisible());
        QCOMPARE(f.child<QLineEdit>(QStringLiteral("TxtSj"))->text(), QStringLiteral("2"));
        QCOMPARE(f.menuStates(), QStringLiteral("010001"));
        auto* banner = f.child<QLabel>(QStringLiteral("LbKs"));
        QVERIFY(banner && banner->isVisible());
        QCOMPARE(banner->text(), QStringLiteral("考试：期中测验（限时 2 分钟）"));
        QCOMPARE(banner->accessibleName(), banner->text());
        f.drive({"F1", "F6"});
        QVERIFY(!f.child<QWidget>(QStringLiteral("FraCs"))->isVisible());
        QCOMPARE(f.w->phase(), SessionPhase::Idle);
        QCOMPARE(f.attemptsTaken(), 0);   // opening the window spends nothing

        f.drive({"F2"});
        QCOMPARE(f.attemptsTaken(), 1);
        QCOMPARE(f.w->exam()->take().attempt, 1);
        f.drive({"+119"});
        QVERIFY(f.w->clockRunning());
        f.drive({"+1"});
        QCOMPARE(f.w->phase(), SessionPhase::Ended);
        QCOMPARE(f.historyRows(), 1);
        QCOMPARE(f.t.store.gConn.query(QStringLiteral("SELECT 模块 FROM 历史记录")).rows[0][0].toString(),
                 QStringLiteral("考试"));
        const QVector<ExamEntry> entries = ReadExamEntries(f.t.store.gConn, f.take.exam.id);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].workSeconds, 120.0);
        f.drive({"Enter"});   // "再见" closes the notice, nothing more
        QCOMPARE(f.historyRows(), 1);

        QCOMPARE(f.menuStates(), QStringLiteral("000001"));
        f.drive({"F2"});
        QCOMPARE(f.w->sessionsStarted, 1);
        QCOMPARE(f.w->phase(), SessionPhase::Reviewable);
        f.drive({"Esc"});
        QVERIFY(!f.w || !f.w->isVisible());
    }

    // No pause in an exam: its time runs on as it does for the whole room. Stopping early or
    // closing the window hands in what was typed at once, with the time worked; the grade is
    // taken over the exam's whole time elsewhere.
    void anExamHasNoPauseAndIsHandedInTheMomentItEnds()
    {
        // how labels a failing case; steps run after Start; seconds is the work time the entry
        // must hold.
        struct Case {
            const char* how;
            QStringList steps;   // after Start
            bool closeWindow;
            double seconds;
        };
        // In the F3 row, 10 + 20 = 30 s are worked because F3 does not pause an exam.
        const QVector<Case> cases{
            {"stopped at 30 s", {"+30", "F4"}, false, 30},
            {"F3 does not pause", {"+10", "F3", "+20", "F4"}, false, 30},
            {"window closed at 45 s", {"+45"}, true, 45},
        };
        // A fresh ExamFixture per case, so each case has its own store and its own single entry.
        // After Start only cz(3) is on, and no visible image may carry an F3 tag.
        for (const Case& c : cases) {
            ExamFixture f;
            QVERIFY(f.show());
            f.drive({"F2"});
            QCOMPARE(f.menuStates(), QStringLiteral("000100"));
            for (int i = 0; i < 4; ++i) {
                auto* image = f.child<ImageButton>(QStringLiteral("ImgCmd(%1)").arg(i));
                QVERIFY2(!(image->isVisible() && image->tag().startsWith(QStringLiteral("F3"))), c.how);
            }
            f.drive(c.steps);
            QVERIFY2(f.w->phase() != SessionPhase::Paused, c.how);
            if (c.closeWindow)
                f.w->close();
            else
                QCOMPARE(f.w->phase(), SessionPhase::Ended);
            const QVector<ExamEntry> entries = ReadExamEntries(f.t.store.gConn, f.take.exam.id);
            QVERIFY2(entries.size() == 1, c.how);
            QCOMPARE(entries[0].workSeconds, c.seconds);
            QCOMPARE(f.historyRows(), 1);
            // Answering the end panel must not hand the exam in a second time.
            if (!c.closeWindow) {
                f.drive({"Enter"});
                QCOMPARE(f.historyRows(), 1);
                QCOMPARE(ReadExamEntries(f.t.store.gConn, f.take.exam.id).size(), 1);
            }
        }
    }

    // Leaving before Start spends no attempt; a Start the store refuses (the attempts used
    // up meanwhile on another PC) says why and leaves the window without a session.
    void anExamAttemptIsSpentOnlyByStart()
    {
        {
            ExamFixture f;
            QVERIFY(f.show());
            f.drive({"Esc"});
            QVERIFY(!f.w || !f.w->isVisible());
            QCOMPARE(f.attemptsTaken(), 0);
        }
        ExamFixture f;
        QVERIFY(f.show());
        // An attempt is spent directly in the store, as another PC would spend it, so the
        // following Start is refused with the store's message and the frame leaves without
        // recording.
        BeginExamAttempt(f.t.store.gConn, f.take.exam.id, f.take.userClass, f.take.userName, QDateTime());
        f.drive({"F2"});
        QCOMPARE(f.t.dialogs.messages.last().text, QStringLiteral("不能进入考试“期中测验”：这场考试的次数已经用完。"));
        QVERIFY(!f.w || !f.w->isVisible());
        QCOMPARE(f.historyRows(), 0);
        QCOMPARE(f.attemptsTaken(), 1);
    }

    // "9:59" is left in counts before Start. Stopping 3 s in with no tick between must still show
    // "0:3", not the earlier session's duration.
    void stopBeforeTheFirstTickShowsThisSessionsTime()
    {
        Fixture f;
        QVERIFY(f.show());
        f.w->counts.duration = QStringLiteral("9:59");   // left by an earlier session
        f.drive({"Enter", "F2"});
        f.t.clock.advance(3);
        f.drive({"F4"});
        QCOMPARE(f.w->sessionResult().duration, QStringLiteral("0:3"));
        QCOMPARE(f.label(QStringLiteral("LabGg(3)")), QStringLiteral("用时：0:3 / 5"));
    }

    // Esc pauses at 40 s. The 100 s spent in the pause notice are not counted when its second Esc
    // stops the session, so the duration stays "0:40".
    void stopFromThePauseNoticeCountsNoPauseTime()
    {
        Fixture f;
        QVERIFY(f.show());
        f.drive({"Enter", "F2", "+40", "Esc"});
        f.t.clock.advance(100);
        f.drive({"Esc"});   // 不玩了
        QCOMPARE(f.phase(), QStringLiteral("ended"));
        QCOMPARE(f.w->sessionResult().duration, QStringLiteral("0:40"));
    }

    // F2 on the end panel first records the finished session, then starts a new one with the
    // background enabled, so startSession has run twice.
    void startFromTheEndPanelRecordsTheFinishedSessionFirst()
    {
        Fixture f(plainDescription(), true);
        QVERIFY(f.show());
        f.drive({"Enter", "F2", "+30", "F4", "F2"});
        QCOMPARE(f.historyRows(), 1);
        QCOMPARE(f.phase(), QStringLiteral("running"));
        QVERIFY(f.child<QWidget>(QStringLiteral("PicBj"))->isEnabled());
        QCOMPARE(f.w->sessionsStarted, 2);
    }

    // F2 straight from the settings panel shown at load must leave the background and popup menu
    // enabled and focus on the entry box.
    void startFromTheSettingsPanelLeavesTheWorkUsable()
    {
        Fixture f;
        QVERIFY(f.show());
        f.drive({"F2"});   // straight from the panel shown at load
        QCOMPARE(f.phase(), QStringLiteral("running"));
        QVERIFY(f.child<QWidget>(QStringLiteral("PicBj"))->isEnabled());
        QVERIFY(f.child<QMenu>(QStringLiteral("caozuo"))->isEnabled());
        QVERIFY(f.w->work->hasFocus());
    }

    // Each row gives the way out, whether the music must be stopped, and how many cues it plays.
    // Esc in idle plays no cue and leaves the music alone. F5, the ESC返回 image and the close label
    // each play one cue and stop it.
    void leavingTheWindow_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("musicStopped");
        QTest::addColumn<int>("cues");
        QTest::newRow("Esc in idle") << QStringList{"Enter"} << "Esc" << false << 0;
        QTest::newRow("F5 in idle") << QStringList{"Enter"} << "F5" << true << 1;
        QTest::newRow("F5 at the end panel") << QStringList{"Enter", "F2", "F4"} << "F5" << true << 1;
        QTest::newRow("the ESC返回 image") << QStringList{"Enter"} << "image" << true << 1;
        QTest::newRow("the close label") << QStringList{"Enter", "F2", "F4"} << "close" << true << 1;
    }
    // The MIDI file is set after the steps and old sound commands are cleared, so only commands
    // sent while leaving are seen. mainWindow is hidden so the test can see leaving bring it back.
    void leavingTheWindow()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, how);
        QFETCH(bool, musicStopped);
        QFETCH(int, cues);
        Fixture f(plainDescription(), true);
        QVERIFY(f.show());
        f.drive(steps);
        f.t.state.gMidiFile = QStringLiteral("sound\\sound3.mid");
        f.t.sound.commands.clear();
        const int cuesBefore = f.cues();
        QSignalSpy left(f.w.data(), &SessionFrame::left);
        f.mainWindow.hide();

        // ImgCmd(2) carries ESC返回 in idle, and LabKz(0) is the close label.
        if (how == QStringLiteral("image"))
            QTest::mouseClick(f.child<QWidget>(QStringLiteral("ImgCmd(2)")), Qt::LeftButton);
        else if (how == QStringLiteral("close"))
            QTest::mouseClick(f.child<QWidget>(QStringLiteral("LabKz(0)")), Qt::LeftButton);
        else
            f.drive({how});

        QCOMPARE(left.count(), 1);
        QCOMPARE(f.phase(), QStringLiteral("left"));
        QVERIFY(f.mainWindow.isVisible());
        QCOMPARE(f.historyRows(), 0);
        QCOMPARE(f.cues() - cuesBefore, cues);
        if (musicStopped) {
            QCOMPARE(f.t.sound.commands, (QStringList{"stop MIDI", "close MIDI"}));
            QVERIFY(f.t.state.gMidiFile.isEmpty());
        } else {
            QVERIFY(f.t.sound.commands.isEmpty());
            QCOMPARE(f.t.state.gMidiFile, QStringLiteral("sound\\sound3.mid"));
        }
        // Running posted deferred deletes shows that the frame was scheduled for deletion once it
        // had left, so the guarded pointer becomes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.w.isNull());
    }

    // With runningPauseTag set, the second image is tagged ESC暂停 while running, and clicking it
    // pauses. Clicking performs the image's tag, so F6查看 before any session does nothing and plays
    // no cue.
    void commandImagesPerformTheirKeys()
    {
        DrillDescription d = plainDescription();
        d.rules.runningPauseTag = QStringLiteral("ESC暂停");
        Fixture f(d);
        QVERIFY(f.show());
        f.drive({"Enter"});
        auto click = [&](int i) { QTest::mouseClick(f.child<QWidget>(QStringLiteral("ImgCmd(%1)").arg(i)), Qt::LeftButton); };
        const int cuesBefore = f.cues();
        click(3);   // F6查看 before any session: View is off
        QCOMPARE(f.phase(), QStringLiteral("idle"));
        QCOMPARE(f.cues(), cuesBefore);
        click(1);   // F2开始置
        QCOMPARE(f.phase(), QStringLiteral("running"));
        QCOMPARE(f.child<ImageButton>(QStringLiteral("ImgCmd(1)"))->tag(), QStringLiteral("ESC暂停"));
        click(1);   // ES while the clock runs: pause
        QCOMPARE(f.phase(), QStringLiteral("paused"));
        f.drive({"Enter"});
        click(2);   // F4结束
        QCOMPARE(f.phase(), QStringLiteral("ended"));

        // performTag ignores a tag that matches no command.
        f.w->performTag(QStringLiteral("XX")); // an unknown tag does nothing
        QCOMPARE(f.phase(), QStringLiteral("ended"));
    }

    // With image answers on a plain drill, no CmdGg push button is made. Once the session ends,
    // the first answer's tag is empty, and Enter then goes to 再见, which records the session and
    // returns to idle.
    void imageAnswersWorkByTag()
    {
        DrillDescription d = plainDescription();
        d.chrome.answersAsImages = true;
        Fixture f(d, true);
        QVERIFY(f.show());
        f.drive({"Enter", "F2", "F3"});
        auto* first = f.child<ImageButton>(QStringLiteral("ImgGg(0)"));
        auto* second = f.child<ImageButton>(QStringLiteral("ImgGg(1)"));
        QVERIFY(f.child<QPushButton>(QStringLiteral("CmdGg(0)")) == nullptr);
        QCOMPARE(first->tag(), QStringLiteral("继续玩"));
        QCOMPARE(second->tag(), QStringLiteral("不玩了"));
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(f.phase(), QStringLiteral("running"));
        f.drive({"F4"});
        QCOMPARE(first->tag(), QString());
        QCOMPARE(second->tag(), QStringLiteral("再见"));
        f.drive({"Enter"});   // the empty answer passes Enter on to 再见
        QCOMPARE(f.phase(), QStringLiteral("idle"));
        QCOMPARE(f.historyRows(), 1);
    }

    // rnd is the scripted random draw. With several files the first is never picked: a draw of 0.0
    // picks the second of three and 0.99 the last. The opened name is "sound\" followed by the
    // file name.
    void firstActivationPicksMusic_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<float>("rnd");
        QTest::addColumn<QString>("opened");
        QTest::newRow("no music files") << QStringList{} << 0.5f << "";
        QTest::newRow("one file is the one") << QStringList{"sound4.mid"} << 0.9f << "sound\\sound4.mid";
        QTest::newRow("never the first of several, low draw")
            << QStringList{"sound1.mid", "sound2.mid", "sound7.mid"} << 0.0f << "sound\\sound2.mid";
        QTest::newRow("never the first of several, high draw")
            << QStringList{"sound1.mid", "sound2.mid", "sound7.mid"} << 0.99f << "sound\\sound7.mid";
    }
    // Music is switched on and the draw scripted before show, because the pick is made at the
    // first activation. The exact open and play command strings are compared, double space
    // included.
    void firstActivationPicksMusic()
    {
        QFETCH(QStringList, files);
        QFETCH(float, rnd);
        QFETCH(QString, opened);
        Fixture f(plainDescription(), false, files);
        f.t.state.gMusicOn = 1;
        f.t.random.script = {rnd};
        QVERIFY(f.show());
        QCOMPARE(f.child<QComboBox>(QStringLiteral("ComYy"))->count(), files.size());
        QCOMPARE(f.t.state.gMidiFile, opened);
        if (!opened.isEmpty())
            QCOMPARE(f.t.sound.commands,
                     (QStringList{QStringLiteral("open ") + opened + QStringLiteral(" alias MIDI type sequencer"),
                                  QStringLiteral("play  MIDI")}));
        else
            QVERIFY(f.t.sound.commands.isEmpty());
        // Only the first activation picks.
        f.w->hide();
        // Hiding and showing again must send nothing: the pick was already made.
        QVERIFY(f.show());
        QCOMPARE(f.t.sound.commands.size(), opened.isEmpty() ? 0 : 2);
    }

    // Music is off at show, so the pick is made but nothing is sent. With the scripted 0.0 draw
    // the pick is sound2.mid, never the first file. Checking the box only sets gMusicOn; playing
    // starts at the next OK. An OK on the same entry does not restart it. Unchecking stops and
    // closes it, and unchecking with nothing open sends nothing.
    void musicFollowsThePlayBoxAndTheSettings()
    {
        Fixture f(plainDescription(), false, {"sound1.mid", "sound2.mid"});
        f.t.random.script = {0.0f};
        QVERIFY(f.show());   // music is off: the pick sends nothing
        QVERIFY(f.t.sound.commands.isEmpty());
        auto* play = f.child<QCheckBox>(QStringLiteral("ChkPlayYY"));
        QVERIFY(!play->isChecked());
        play->setChecked(true);
        QCOMPARE(f.t.state.gMusicOn, int16_t(1));
        QVERIFY(f.t.sound.commands.isEmpty());   // it starts at the next OK
        f.drive({"Enter"});
        QCOMPARE(f.t.state.gMidiFile, QStringLiteral("sound\\sound2.mid"));
        f.t.sound.commands.clear();
        f.drive({"F1", "Enter"});   // the same entry again does not restart it
        QVERIFY(f.t.sound.commands.isEmpty());
        play->setChecked(false);
        QCOMPARE(f.t.sound.commands, (QStringList{"stop MIDI", "close MIDI"}));
        QCOMPARE(f.t.state.gMusicOn, int16_t(0));
        f.t.sound.commands.clear();
        play->setChecked(true);
        play->setChecked(false);   // nothing open: nothing sent
        QVERIFY(f.t.sound.commands.isEmpty());
    }

    // A game raises level notices from its own heartbeat; the notice holds the clock, the
    // game runs on past the training time, View stays open during play, and no command of
    // a drill without a cue plays one.
    void aGameHoldsTheClockForItsNoticesAndRunsPastTheTrainingTime()
    {
        Game g;
        QVERIFY(g.show());
        g.drive({"Enter", "F2", "+20"});
        QCOMPARE(g.text(QStringLiteral("LbTim")), QStringLiteral("0:20 / 1"));
        g.w->levelScore = 20;
        g.tick(1);
        QCOMPARE(g.w->phase(), SessionFrame::Phase::LevelNotice);
        QCOMPARE(g.text(QStringLiteral("LabGg(6)")), QStringLiteral("过关通告"));
        QCOMPARE(g.child<ImageButton>(QStringLiteral("ImgGg(0)"))->tag(), QStringLiteral("下一关"));
        QVERIFY(!g.visible(QStringLiteral("ImgCmd(2)")));
        g.t.clock.advance(10);   // the notice stays up 10 s
        g.drive({"Enter"});      // 下一关
        QCOMPARE(g.w->level, 2);
        QCOMPARE(g.w->phase(), SessionFrame::Phase::Running);
        g.tick(1);
        QCOMPARE(g.text(QStringLiteral("LbTim")), QStringLiteral("0:22 / 1"));   // play time only
        g.tick(100);   // well past the minute: level mode does not end on time
        QCOMPARE(g.w->phase(), SessionFrame::Phase::Running);

        g.drive({"F6"});   // View while running, and it stays enabled
        QCOMPARE(g.w->views, 1);
        QVERIFY(g.child<QAction>(QStringLiteral("cz(4)"))->isEnabled());
        QVERIFY(g.w->clockRunning());
        g.drive({"F3", "Enter", "F4", "F1", "Esc", "F6"});
        QVERIFY(g.t.sound.waves.isEmpty());
    }

    // invokeMethod with a functor on an object in the calling thread runs the call at once. The
    // end notice shows the given line, and LbTim keeps the value it had when the session ended.
    // Afterwards cz(1) is on and cz(3) is off. A later "+5" changes nothing because no beat runs
    // after the end.
    void aGameOverEndsTheSessionWithoutAStop()
    {
        Game g;
        QVERIFY(g.show());
        g.drive({"Enter", "F2", "+3"});
        const QString clock = g.text(QStringLiteral("LbTim"));
        QMetaObject::invokeMethod(g.w, [&] {
            g.w->endForTest({QStringLiteral("游戏结束"), {QStringLiteral(" 难度：第1关")}, {Answer::None, Answer::Farewell}});
        });
        QCOMPARE(g.w->phase(), SessionFrame::Phase::Ended);
        QCOMPARE(g.text(QStringLiteral("LabGg(0)")), QStringLiteral(" 难度：第1关"));
        QCOMPARE(g.text(QStringLiteral("LbTim")), clock);
        QCOMPARE(g.child<QAction>(QStringLiteral("cz(1)"))->isEnabled(), true);
        QCOMPARE(g.child<QAction>(QStringLiteral("cz(3)"))->isEnabled(), false);
        g.drive({"+5"});   // nothing beats after the end
        QCOMPARE(g.text(QStringLiteral("LbTim")), clock);
    }

    // Enter acts on what showed when it was pressed: closing the settings panel must not
    // also answer an end panel that came up meanwhile (the time ran out under a message
    // box), or the session would be recorded unseen.
    void oneEnterIsOneAction()
    {
        Fixture f(plainDescription(), true, {"sound1.mid", "sound2.mid"});
        QVERIFY(f.show());
        f.drive({"Enter", "F2", "F1"});
        f.t.state.gMusicOn = 1;
        f.t.sound.failWith = QStringLiteral("no device");
        // The music message box is where the time runs out.
        f.child<QComboBox>(QStringLiteral("ComYy"))->setCurrentIndex(0);
        f.t.dialogs.onMessage = [&] { f.tick(400); };
        f.drive({"Enter"});
        QCOMPARE(f.phase(), QStringLiteral("ended"));
        QCOMPARE(f.historyRows(), 0);
        f.drive({"Enter"});   // now it is seen and answered
        QCOMPARE(f.historyRows(), 1);
    }

    // With no picture for the image, the caption must still be drawn. Every second pixel is
    // sampled, and more than three distinct colours means text was drawn, not a flat patch.
    void aMissingCommandPictureShowsItsTag()
    {
        Fixture f;
        QVERIFY(f.show());
        f.drive({"Enter"});
        auto* image = f.child<ImageButton>(QStringLiteral("ImgCmd(1)"));
        QVERIFY(image->pixmap().isNull());   // the test folder has no pictures
        const QImage drawn = image->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < drawn.height(); y += 2)
            for (int x = 0; x < drawn.width(); x += 2)
                colours.insert(drawn.pixel(x, y));
        QVERIFY(colours.size() > 3);   // a caption, not a blank patch
    }

    // The review page bar: it opens on page 1, shows the image of each way only while there
    // is a page that way, and stops at either end; Left and Right page only while their
    // image shows.
    void thePageBarPagesThroughAReview()
    {
        Fixture f;
        QVERIFY(f.show());
        auto* bar = new PageBar(f.w->findChild<QWidget*>(QStringLiteral("PicBj")), f.t.ctx, 100, 100, true);
        QStringList shown;
        bar->review(3, [&](int page) {
            shown << QString::number(page);
            return QStringLiteral("第%1页，共3页").arg(page);
        });
        auto images = [&] {
            return QString::number(f.child(QStringLiteral("ImgFy(0)"))->isVisible()) +
                   QString::number(f.child(QStringLiteral("ImgFy(1)"))->isVisible());
        };
        QCOMPARE(images(), QStringLiteral("01"));
        QVERIFY(!bar->pageKey(Vk::Left));
        QVERIFY(bar->pageKey(Vk::Right));
        QCOMPARE(images(), QStringLiteral("11"));
        bar->next();
        QCOMPARE(images(), QStringLiteral("10"));
        QVERIFY(!bar->pageKey(Vk::Right));   // no page further on
        bar->next();
        QCOMPARE(bar->page(), 3);
        bar->previous();
        bar->previous();
        bar->previous();
        QCOMPARE(bar->page(), 1);
        QCOMPARE(shown, (QStringList{"1", "2", "3", "2", "1"}));
        QCOMPARE(bar->line()->text(), QStringLiteral("第1页，共3页"));
        bar->close();
        QVERIFY(!bar->isVisible());
        QCOMPARE(bar->page(), 0);
    }

    // Esc in the panel shown at load keeps what was typed. Once F1 has opened the panel, Esc
    // restores the 12 it held at that moment, not the 20 typed since, and the cancel image stays
    // enabled.
    void cancelAtLoadKeepsTheTimeBox()
    {
        Fixture f;
        QVERIFY(f.show());
        f.child<QLineEdit>(QStringLiteral("TxtSj"))->setText(QStringLiteral("12"));
        f.drive({"Esc"});
        QCOMPARE(f.child<QLineEdit>(QStringLiteral("TxtSj"))->text(), QStringLiteral("12"));
        // Once the panel has been opened, cancel puts back what it held then.
        f.drive({"F1"});
        f.child<QLineEdit>(QStringLiteral("TxtSj"))->setText(QStringLiteral("20"));
        f.drive({"Esc"});
        QCOMPARE(f.child<QLineEdit>(QStringLiteral("TxtSj"))->text(), QStringLiteral("12"));
        QVERIFY(f.child<QWidget>(QStringLiteral("ImgCs(1)"))->isEnabled());
    }
};

// QTEST_MAIN supplies main and runs every slot. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestSessionFrame)
#include "test_session_frame.moc"
