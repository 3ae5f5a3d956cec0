#pragma once
// A drill window's session as plain state: the phase, whether the settings panel is open,
// the notice and its answers, the session clock, which commands are allowed and what the four
// command images show. No widgets: the frame is its view, and after each step shows what the
// machine holds; the drill's own work is done by the hooks the frame calls around the steps.
//
// Which commands a phase allows is a table the drill gives (CommandTable), not a series of
// switches applied one after another, so every state names what is enabled in it.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

#include "core/notice.h"
#include "core/session_clock.h"

// The six commands, in the order of the operations menu cz(0..5).
enum class Command { Settings = 0, Start = 1, Pause = 2, Stop = 3, View = 4, Return = 5 };
inline constexpr int kCommandCount = 6;

// A set of commands.
class Commands {
public:
    constexpr Commands() = default;
    constexpr Commands(std::initializer_list<Command> commands)
    {
        for (Command c : commands)
            bits_ |= bit(c);
    }
    constexpr bool has(Command c) const { return (bits_ & bit(c)) != 0; }
    constexpr Commands without(Command c) const
    {
        Commands r = *this;
        r.bits_ &= uint8_t(~bit(c));
        return r;
    }
    constexpr bool operator==(const Commands&) const = default;

private:
    static constexpr uint8_t bit(Command c) { return uint8_t(1u << static_cast<int>(c)); }
    uint8_t bits_ = 0;
};

// Where the session is. Settings can be open over any of them.
enum class SessionPhase {
    SettingUp,    // the settings panel shown at opening, not yet closed
    Idle,         // no session, none to view
    Running,
    Paused,       // the pause notice shows
    LevelNotice,  // a game's level notice shows; the clock holds
    Ended,        // the end notice shows
    Reviewable,   // idle, with the finished session there to view
};
inline constexpr int kPhaseCount = 7;

// What each phase allows, with the settings panel closed and open.
struct CommandTable {
    std::array<Commands, kPhaseCount> closed;
    std::array<Commands, kPhaseCount> open;
    // Closing the settings panel forgets a finished session: View goes until the next one.
    bool closingSettingsForgetsSession = false;

    // Every phase allows the same with the panel open as closed.
    static CommandTable Same(std::array<Commands, kPhaseCount> closed) { return {closed, closed}; }
};

// The table of a drill without levels: settings at any time, View once a session ended.
CommandTable StandardCommands();

// The command images ImgCmd(0..3): the tag each carries and whether it shows.
struct CommandImage {
    QString tag;
    bool shown = false;
    bool operator==(const CommandImage&) const = default;
};
using CommandImages = std::array<CommandImage, 4>;

// What a step changed, for the view to show.
struct SessionChange {
    bool phase = false;
    bool commands = false;
    bool images = false;
    bool panels = false;        // the settings panel, the notice or the working area's reach
    bool resumeWork = false;    // the drill's work goes on (the session runs and is reachable)
    explicit operator bool() const { return phase || commands || images || panels; }
};

// What Enter does: accept the open settings, answer the shown notice (both when both show),
// or nothing, when the key is the drill's.
struct EnterStep {
    bool acceptSettings = false;
    std::optional<Answer> answer;   // given while the notice still shows after the settings
    bool drillsKey() const { return !acceptSettings && !answer; }
};

// What Esc does.
struct EscapeStep {
    enum class Kind { CancelSettings, Answer, Leave, Run, Nothing };
    Kind kind = Kind::Nothing;
    bool thenAgain = false;         // after cancelling the settings, Esc goes on as if they were shut
    Answer answer = Answer::None;   // for Kind::Answer
    Command command = Command::Stop;   // for Kind::Run
};

// What an answer to the notice does.
enum class AnswerStep { Nothing, Resume, Retry, NextLevel, Stop, Farewell };

class SessionMachine {
public:
    struct Options {
        CommandTable commands = StandardCommands();
        QString runningPauseTag = QStringLiteral("F3暂停");
        bool backgroundEnabledAtOpen = true;     // the working area usable under the first panel
        bool backgroundEnabledWhenEnded = false; // and under the end notice
        bool escapeGoesOnAfterCancel = false;
        // A command image shows only while its command is allowed (a locked session, such as
        // an exam's, shows no key that does nothing).
        bool imagesFollowCommands = false;
    };

    SessionMachine() : SessionMachine(Options{}) {}
    explicit SessionMachine(Options options);

    // ---- what it holds ----
    SessionPhase phase() const { return phase_; }
    bool settingsOpen() const { return settingsOpen_; }
    bool noticeShown() const { return notice_.has_value(); }
    const std::optional<Notice>& notice() const { return notice_; }
    Answer shownAnswer(int i) const { return notice_ ? notice_->answers[size_t(i)] : Answer::None; }
    Commands allowed() const;
    bool allows(Command c) const { return allowed().has(c); }
    CommandImages images() const;
    // The working area and the background can be used (not under a panel).
    bool workReachable() const { return workReachable_; }
    // The session clock runs: its beats reach the drill.
    bool clockRunning() const { return phase_ == SessionPhase::Running && !left_; }
    SessionClock& clock() { return clock_; }
    const SessionClock& clock() const { return clock_; }

    // ---- decisions, made on the state as it is ----
    EnterStep enter() const;
    EscapeStep escape() const;
    AnswerStep answer(Answer a) const;
    // The command a command image's tag performs ("F2开始" is Start; "ESC返回" pauses a
    // running session and returns otherwise); none for another tag.
    std::optional<Command> commandForTag(const QString& tag) const;

    // ---- steps ----
    SessionChange openSettings();
    SessionChange closeSettings();
    // A session starts; its clock starts with startClock, once the drill's first page is built.
    SessionChange start();
    void startClock(double now) { clock_.start(now); }
    // The notice is asked for once the clock holds and the phase has changed.
    using NoticeText = std::function<Notice()>;
    SessionChange pause(double now, const NoticeText& notice);
    // A game's level notice: the clock holds until it is answered. A passed level takes
    // the stop image away.
    SessionChange holdForNotice(const Notice& notice, bool levelPassed, double now);
    // The session goes on after a pause or a notice; returns how long the clock was held.
    SessionChange resume(double now, double* heldSeconds = nullptr);
    SessionChange stop(double now, const NoticeText& notice);
    // The session ends on its own (a game over): as stop, the working area out of reach.
    SessionChange end(const Notice& notice, double now);
    // The end notice was answered "再见": the session is recorded and can be viewed.
    SessionChange farewell();
    // The window is left: nothing runs any more.
    SessionChange leave();

private:
    // What a step is compared with to tell what it changed.
    struct Snapshot {
        SessionPhase phase;
        Commands commands;
        CommandImages images;
    };
    Snapshot snapshot() const;
    SessionChange changedSince(const Snapshot& before, bool panels) const;
    void showNotice(const Notice& notice);

    Options options_;
    SessionPhase phase_ = SessionPhase::SettingUp;
    bool settingsOpen_ = true;
    bool sessionForgotten_ = false;
    bool left_ = false;
    bool workReachable_ = true;
    std::optional<Notice> notice_;
    CommandImages images_;
    SessionClock clock_;
};

// "setting up", "idle", ... for messages and test tables.
const char* PhaseName(SessionPhase p);
