// The session's states without any window: after each series of steps, the phase, the
// commands allowed (cz(0..5), 1 = allowed) and the tags of the command images shown.
#include <QTest>

#include "core/exam/exam_session.h"
#include "core/session_machine.h"

namespace {
using C = Command;

// A game: View (its key record) at any time, no settings and no return while it runs.
CommandTable GameCommands()
{
    // Same applies these seven per-phase lists whether the settings panel is open or not. The
    // middle three entries differ from the idle ones.
    const Commands idle{C::Settings, C::Start, C::View, C::Return};
    const Commands during{C::Pause, C::Stop, C::View};
    return CommandTable::Same({idle, idle, during, during, during, idle, idle});
}

// A game whose panel shuts everything but Return, and whose closing forgets the last session.
CommandTable ForgetfulGameCommands()
{
    const Commands idle{C::Settings, C::Start, C::Return};
    const Commands during{C::Pause, C::Stop};
    const Commands after{C::Settings, C::Start, C::View, C::Return};
    const Commands panel{C::Return};
    // The first list holds the commands with the panel shut and the second with it open; the
    // expected rows show the panel list taking over once the panel is opened again after start-up.
    CommandTable t{{idle, idle, during, during, during, after, after}, {idle, panel, {}, {}, {}, panel, panel}};
    t.closingSettingsForgetsSession = true;
    return t;
}

// The end notice's first answer is None, so Enter falls through to Farewell, as enterAndEscape
// checks.
Notice EndNotice() { return {QStringLiteral("游戏结束"), {}, {Answer::None, Answer::Farewell}}; }
Notice LevelNotice() { return {QStringLiteral("过关"), {}, {Answer::NextLevel, Answer::Quit}}; }

QString allowedText(const SessionMachine& m)
{
    QString s;
    // One character per command in enum order, so a six-command table gives strings such as
    // "101100": Settings, Pause and Stop allowed.
    for (int i = 0; i < kCommandCount; ++i)
        s += m.allows(static_cast<Command>(i)) ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

QStringList shownTags(const SessionMachine& m)
{
    QStringList tags;
    // The tags come out in the machine's image order, so the expected lists must follow that
    // order.
    for (const CommandImage& i : m.images())
        if (i.shown)
            tags << i.tag;
    return tags;
}

// Steps as the window takes them: F1 opens the panel, "ok" closes it, F2..F4 are commands,
// "Enter" answers the notice with its first answer, "level" and "passed" raise a level
// notice, "over" ends the game, "bye" is the end notice's farewell.
void drive(SessionMachine& m, const QStringList& steps)
{
    // Each step advances the time by one second from 100, so every clock call sees a later time
    // than the one before.
    double now = 100;
    for (const QString& step : steps) {
        now += 1;
        if (step == QLatin1String("F1"))
            m.openSettings();
        else if (step == QLatin1String("ok"))
            m.closeSettings();
        else if (step == QLatin1String("F2")) {
            m.start();
            // Starting the session and starting its clock are separate calls; the clock-dependent
            // steps only work after both.
            m.startClock(now);
        }
        else if (step == QLatin1String("F3"))
            m.pause(now, [] { return Notice{QStringLiteral("暂停公告"), {}, {Answer::Resume, Answer::Quit}}; });
        else if (step == QLatin1String("F4"))
            m.stop(now, EndNotice);
        else if (step == QLatin1String("resume"))
            m.resume(now);
        else if (step == QLatin1String("level"))
            m.holdForNotice(LevelNotice(), false, now);
        else if (step == QLatin1String("passed"))
            m.holdForNotice(LevelNotice(), true, now);
        else if (step == QLatin1String("over"))
            m.end(EndNotice(), now);
        else if (step == QLatin1String("bye"))
            m.farewell();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

void addColumns()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("settingsOpen");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<QStringList>("images");
}

void check(const SessionMachine::Options& options)
{
    QFETCH(QStringList, steps);
    QFETCH(QString, phase);
    QFETCH(bool, settingsOpen);
    QFETCH(QString, allowed);
    QFETCH(QStringList, images);
    // A fresh machine for each row: nothing carries over between rows.
    SessionMachine m(options);
    drive(m, steps);
    QCOMPARE(QString::fromLatin1(PhaseName(m.phase())), phase);
    QCOMPARE(m.settingsOpen(), settingsOpen);
    QCOMPARE(allowedText(m), allowed);
    QCOMPARE(shownTags(m), images);
}
}   // namespace

class TestSessionMachine : public QObject {
    Q_OBJECT
private slots:
    void plainSession_data()
    {
        addColumns();
        const QStringList loaded{"F1设置", "F2开始置", "ESC返回", "F6查看"};
        const QStringList after{"F1设置", "F2开始", "ESC返回", "F6查看"};
        // A new machine opens with the settings panel up, and no images show while the panel is
        // open.
        QTest::newRow("setting up") << QStringList{} << "setting up" << true << "110001" << QStringList{};
        QTest::newRow("idle") << QStringList{"ok"} << "idle" << false << "110001" << loaded;
        QTest::newRow("settings again") << QStringList{"ok", "F1"} << "idle" << true << "110001" << QStringList{};
        QTest::newRow("running") << QStringList{"ok", "F2"} << "running" << false << "101100"
                                 << QStringList{"F3暂停", "F4结束"};
        // F2 with the panel still open starts the session and shuts the panel.
        QTest::newRow("started from the panel") << QStringList{"F2"} << "running" << false << "101100"
                                                << QStringList{"F3暂停", "F4结束"};
        QTest::newRow("paused") << QStringList{"ok", "F2", "F3"} << "paused" << false << "101100" << QStringList{};
        QTest::newRow("resumed") << QStringList{"ok", "F2", "F3", "resume"} << "running" << false << "101100"
                                 << QStringList{"F3暂停", "F4结束"};
        QTest::newRow("ended") << QStringList{"ok", "F2", "F4"} << "ended" << false << "110011" << QStringList{};
        QTest::newRow("reviewable") << QStringList{"ok", "F2", "F4", "bye"} << "reviewable" << false << "110011"
                                    << after;
        QTest::newRow("settings over a running session")
            << QStringList{"ok", "F2", "F1"} << "running" << true << "101100" << QStringList{};
        // Closing the panel over a running session shows the full image set, not only the running
        // pair.
        QTest::newRow("settings closed while running shows all four images")
            << QStringList{"ok", "F2", "F1", "ok"} << "running" << false << "101100"
            << QStringList{"F1设置", "F3暂停", "F4结束", "F6查看"};
        QTest::newRow("a new session after the review") << QStringList{"ok", "F2", "F4", "bye", "F2"} << "running"
                                                        << false << "101100" << QStringList{"F3暂停", "F4结束"};
    }
    void plainSession() { check({}); }

    void game_data()
    {
        addColumns();
        const QStringList after{"F1设置", "F2开始", "ESC返回", "F6查看"};
        QTest::newRow("setting up") << QStringList{} << "setting up" << true << "110011" << QStringList{};
        // runningPauseTag renames the running pause image, and the game table allows View while
        // running.
        QTest::newRow("running") << QStringList{"ok", "F2"} << "running" << false << "001110"
                                 << QStringList{"F2暂停", "F4结束"};
        QTest::newRow("a level notice") << QStringList{"ok", "F2", "level"} << "level notice" << false << "001110"
                                        << QStringList{"F2暂停", "F4结束"};
        // A passed level hides the stop image and leaves only the pause image.
        QTest::newRow("a passed level takes the stop image")
            << QStringList{"ok", "F2", "passed"} << "level notice" << false << "001110" << QStringList{"F2暂停"};
        QTest::newRow("the next level") << QStringList{"ok", "F2", "passed", "resume"} << "running" << false
                                        << "001110" << QStringList{"F2暂停", "F4结束"};
        QTest::newRow("game over") << QStringList{"ok", "F2", "over"} << "ended" << false << "110011"
                                   << QStringList{};
        QTest::newRow("farewell") << QStringList{"ok", "F2", "over", "bye"} << "reviewable" << false << "110011"
                                  << after;
    }
    void game()
    {
        SessionMachine::Options o;
        o.commands = GameCommands();
        o.runningPauseTag = QStringLiteral("F2暂停");
        check(o);
    }

    void forgetfulGame_data()
    {
        addColumns();
        const QStringList after{"F1设置", "F2开始", "ESC返回", "F6查看"};
        QTest::newRow("setting up: the first panel leaves start on")
            << QStringList{} << "setting up" << true << "110001" << QStringList{};
        // After the first closing, the panel list of ForgetfulGameCommands applies, so only Return
        // stays allowed.
        QTest::newRow("a later panel shuts all but return") << QStringList{"ok", "F1"} << "idle" << true << "000001"
                                                             << QStringList{};
        QTest::newRow("ended") << QStringList{"ok", "F2", "F4"} << "ended" << false << "110011" << QStringList{};
        QTest::newRow("the panel over the end notice") << QStringList{"ok", "F2", "F4", "F1"} << "ended" << true
                                                       << "000001" << QStringList{};
        // Closing the panel over an ended session removes View, and the phase stays ended.
        QTest::newRow("closing it forgets the session")
            << QStringList{"ok", "F2", "F4", "F1", "ok"} << "ended" << false << "110001"
            << QStringList{"F1设置", "F3暂停", "F4结束", "F6查看"};
        // Because the session was forgotten, the farewell leads to idle instead of reviewable.
        QTest::newRow("and the farewell has nothing to view")
            << QStringList{"ok", "F2", "F4", "F1", "ok", "bye"} << "idle" << false << "110001" << after;
        QTest::newRow("reviewable") << QStringList{"ok", "F2", "F4", "bye"} << "reviewable" << false << "110011"
                                    << after;
        QTest::newRow("the panel over the review forgets it")
            << QStringList{"ok", "F2", "F4", "bye", "F1", "ok"} << "idle" << false << "110001" << after;
        QTest::newRow("the next session can be viewed again")
            << QStringList{"ok", "F2", "F4", "F1", "ok", "F2", "F4"} << "ended" << false << "110011"
            << QStringList{};
    }
    void forgetfulGame()
    {
        SessionMachine::Options o;
        o.commands = ForgetfulGameCommands();
        check(o);
    }

    // An exam: its settings are accepted at opening and stay shut, nothing is viewed, and
    // Start works once; an image shows only the command it would perform.
    void examSession_data()
    {
        addColumns();
        QTest::newRow("opened") << QStringList{"ok"} << "idle" << false << "010001"
                                << QStringList{"F2开始置", "ESC返回"};
        QTest::newRow("running: no pause") << QStringList{"ok", "F2"} << "running" << false << "000100"
                                           << QStringList{"F4结束"};
        QTest::newRow("ended") << QStringList{"ok", "F2", "F4"} << "ended" << false << "000001" << QStringList{};
        // Start is not allowed again after hand-in, so only the Return image remains.
        QTest::newRow("handed in: no second start, nothing to view")
            << QStringList{"ok", "F2", "F4", "bye"} << "reviewable" << false << "000001" << QStringList{"ESC返回"};
    }
    void examSession()
    {
        SessionMachine::Options o;
        o.commands = ExamCommands(StandardCommands());
        // With imagesFollowCommands, an image shows only when its command is allowed.
        o.imagesFollowCommands = true;
        check(o);
    }

    void examGame_data()
    {
        addColumns();
        QTest::newRow("running: no pause image") << QStringList{"ok", "F2"} << "running" << false << "000100"
                                                 << QStringList{"F4结束"};
        QTest::newRow("over") << QStringList{"ok", "F2", "over", "bye"} << "reviewable" << false << "000001"
                              << QStringList{"ESC返回"};
    }
    void examGame()
    {
        SessionMachine::Options o;
        o.commands = ExamCommands(GameCommands());
        o.runningPauseTag = QStringLiteral("F2暂停");
        o.imagesFollowCommands = true;
        check(o);
    }

    // Enter and Esc are decided on the state before anything is done.
    void enterAndEscape()
    {
        SessionMachine m;
        // Each enter and escape call only reports what the key would do; the machine changes only
        // through the calls between them.
        QVERIFY(m.enter().acceptSettings);
        QVERIFY(!m.enter().answer);
        QCOMPARE(m.escape().kind, EscapeStep::Kind::CancelSettings);
        m.closeSettings();
        QVERIFY(m.enter().drillsKey());
        QCOMPARE(m.escape().kind, EscapeStep::Kind::Leave);
        m.start();
        m.startClock(1);
        QCOMPARE(m.escape().kind, EscapeStep::Kind::Run);
        // While running, Escape performs the Pause command.
        QCOMPARE(m.escape().command, Command::Pause);
        m.pause(2, [] { return Notice{QStringLiteral("暂停公告"), {}, {Answer::Resume, Answer::Quit}}; });
        QCOMPARE(m.enter().answer, std::optional<Answer>(Answer::Resume));
        QCOMPARE(m.escape().kind, EscapeStep::Kind::Answer);
        // Under a two-answer notice, Enter takes the first answer and Escape the second.
        QCOMPARE(m.escape().answer, Answer::Quit);
        m.stop(3, EndNotice);
        // An end notice's only answer is its second.
        QCOMPARE(m.enter().answer, std::optional<Answer>(Answer::Farewell));
        QCOMPARE(m.answer(Answer::Farewell), AnswerStep::Farewell);
        m.farewell();
        // After the farewell no notice is up, so any answer does nothing.
        QCOMPARE(m.answer(Answer::Farewell), AnswerStep::Nothing);   // no notice shows

        SessionMachine::Options o;
        o.escapeGoesOnAfterCancel = true;
        SessionMachine goesOn(o);
        // thenAgain asks the caller to handle Escape once more after cancelling.
        QVERIFY(goesOn.escape().thenAgain);
    }

    // The clock holds under a notice and the held time does not count.
    void clockHoldsUnderNotices()
    {
        SessionMachine m;
        m.closeSettings();
        m.start();
        m.startClock(10);
        QVERIFY(m.clockRunning());
        // 5 s worked from 10 to 15; pause then holds the clock.
        m.pause(15, [] { return Notice{}; });
        QVERIFY(!m.clockRunning());
        double held = 0;
        const SessionChange c = m.resume(45, &held);
        // Held from 15 to 45 is 30 s, reported through the out-parameter.
        QCOMPARE(held, 30.0);
        QVERIFY(c.resumeWork);
        // 5 s before the pause plus 5 s after the resume at 45, read at 50, gives 10.
        QCOMPARE(m.clock().elapsed(50), 10.0);
        // While running, the Return image's tag maps to Pause.
        QCOMPARE(m.commandForTag(QStringLiteral("ESC返回")), std::optional<Command>(Command::Pause));
        m.leave();
        QVERIFY(!m.clockRunning());
        // After leaving, the clock is stopped and every command is refused.
        QCOMPARE(allowedText(m), QStringLiteral("000000"));
    }
};

QTEST_GUILESS_MAIN(TestSessionMachine)
#include "test_session_machine.moc"
