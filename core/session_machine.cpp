/*
 * Tracks one drill session's phase, whether the settings panel is open, the notice shown, whether
 * the working area is reachable, and the four command images. The decision methods (enter, escape,
 * answer) change nothing and tell the caller what to do. Each step method takes a snapshot first,
 * changes the state, and returns a SessionChange that compares phase, allowed commands and images
 * with that snapshot. allowed() reads the command table row for the current phase, and images()
 * can hide images whose command that row does not allow.
 */
#include "core/session_machine.h"

namespace {
using C = Command;
using P = SessionPhase;

// All four images start hidden. start(), holdForNotice() and resume() change them by index: 0
// settings, 1 start or pause, 2 escape or stop, 3 view.
CommandImages ImagesAtLoad()
{
    return {{{QStringLiteral("F1设置"), false},
             {QStringLiteral("F2开始置"), false},
             {QStringLiteral("ESC返回"), false},
             {QStringLiteral("F6查看"), false}}};
}

void ShowAll(CommandImages& images, bool shown)
{
    for (CommandImage& i : images)
        i.shown = shown;
}
}   // namespace

// allowed() picks the row with size_t(phase_), so a new phase needs a row at the same position.
CommandTable StandardCommands()
{
    const Commands beforeSession{C::Settings, C::Start, C::Return};
    const Commands during{C::Settings, C::Pause, C::Stop};
    const Commands after{C::Settings, C::Start, C::View, C::Return};
    // SettingUp, Idle, Running, Paused, LevelNotice, Ended, Reviewable
    return CommandTable::Same({beforeSession, beforeSession, during, during, during, after, after});
}

const char* PhaseName(SessionPhase p)
{
    switch (p) {
    case P::SettingUp: return "setting up";
    case P::Idle: return "idle";
    case P::Running: return "running";
    case P::Paused: return "paused";
    case P::LevelNotice: return "level notice";
    case P::Ended: return "ended";
    case P::Reviewable: return "reviewable";
    }
    return "";
}

SessionMachine::SessionMachine(Options options)
    : options_(std::move(options)), workReachable_(options_.backgroundEnabledAtOpen), images_(ImagesAtLoad())
{
}

// After leave() nothing is allowed. Once an ended session is forgotten, View is removed so it
// cannot be opened again.
Commands SessionMachine::allowed() const
{
    if (left_)
        return {};
    const auto& row = settingsOpen_ ? options_.commands.open : options_.commands.closed;
    const Commands c = row[size_t(phase_)];
    return sessionForgotten_ ? c.without(C::View) : c;
}

// A tag that maps to no command keeps its own shown flag. The running pause tag always counts as
// Pause.
CommandImages SessionMachine::images() const
{
    if (!options_.imagesFollowCommands)
        return images_;
    CommandImages shown = images_;
    for (CommandImage& i : shown)
        // A game's pause image carries the start key's name.
        if (const std::optional<Command> c = i.tag == options_.runningPauseTag ? Command::Pause : commandForTag(i.tag);
            c && !allows(*c))
            i.shown = false;
    return shown;
}

// ---- decisions ----

EnterStep SessionMachine::enter() const
{
    EnterStep step;
    step.acceptSettings = settingsOpen_;
    // Decided before anything is done: a notice that comes up meanwhile is not answered unseen.
    if (notice_)
        step.answer = shownAnswer(0) != Answer::None ? shownAnswer(0) : shownAnswer(1);
    return step;
}

// The order of checks matters. With escapeGoesOnAfterCancel, cancelling settings comes before the
// notice, and thenAgain asks the caller to escape once more. Leave applies when Start is allowed,
// or when Return is allowed without Pause or Stop. Otherwise Pause is preferred over Stop.
EscapeStep SessionMachine::escape() const
{
    EscapeStep step;
    if (settingsOpen_ && options_.escapeGoesOnAfterCancel) {
        step.kind = EscapeStep::Kind::CancelSettings;
        step.thenAgain = true;
    } else if (notice_) {
        step.kind = EscapeStep::Kind::Answer;
        step.answer = shownAnswer(1);
    } else if (settingsOpen_) {
        step.kind = EscapeStep::Kind::CancelSettings;
    } else if (allows(C::Start) || (allows(C::Return) && !allows(C::Pause) && !allows(C::Stop))) {
        step.kind = EscapeStep::Kind::Leave;   // no session (or none to start again): leave at once
    } else {
        step.kind = EscapeStep::Kind::Run;
        step.command = allows(C::Pause) ? C::Pause : C::Stop;
    }
    return step;
}

// Any answer given while no notice is shown does nothing. Quit maps to Stop.
AnswerStep SessionMachine::answer(Answer a) const
{
    if (!notice_)
        return AnswerStep::Nothing;
    switch (a) {
    case Answer::None: return AnswerStep::Nothing;
    case Answer::Resume: return AnswerStep::Resume;
    case Answer::Retry: return AnswerStep::Retry;
    case Answer::NextLevel: return AnswerStep::NextLevel;
    case Answer::Quit: return AnswerStep::Stop;
    case Answer::Farewell: return AnswerStep::Farewell;
    }
    return AnswerStep::Nothing;
}

// Only the first two characters count, so "F2开始置" gives Start. "ESC返回" gives Pause while
// clockRunning() holds, else Return.
std::optional<Command> SessionMachine::commandForTag(const QString& tag) const
{
    const QString key = tag.left(2);
    static const std::array<std::pair<const char*, Command>, 6> keys{{{"F1", C::Settings},
                                                                       {"F2", C::Start},
                                                                       {"F3", C::Pause},
                                                                       {"F4", C::Stop},
                                                                       {"F6", C::View},
                                                                       {"F5", C::Return}}};
    for (const auto& [name, command] : keys)
        if (key == QLatin1String(name))
            return command;
    if (key == QStringLiteral("ES"))
        return clockRunning() ? C::Pause : C::Return;
    return std::nullopt;
}

// ---- steps ----

SessionMachine::Snapshot SessionMachine::snapshot() const { return {phase_, allowed(), images()}; }

// panels is not compared. The caller states it: every step passes true except leave().
SessionChange SessionMachine::changedSince(const Snapshot& before, bool panels) const
{
    SessionChange c;
    c.phase = phase_ != before.phase;
    c.commands = allowed() != before.commands;
    c.images = images() != before.images;
    c.panels = panels;
    return c;
}

void SessionMachine::showNotice(const Notice& notice) { notice_ = notice; }

// While settings are open, every image is hidden and the working area is out of reach.
SessionChange SessionMachine::openSettings()
{
    const Snapshot before = snapshot();
    settingsOpen_ = true;
    workReachable_ = false;
    ShowAll(images_, false);
    return changedSince(before, true);
}

// With closingSettingsForgetsSession, Reviewable drops to Idle at once. Ended only sets
// sessionForgotten_, which removes View now and makes farewell() go to Idle. resumeWork is true
// only when running with no notice.
SessionChange SessionMachine::closeSettings()
{
    const Snapshot before = snapshot();
    settingsOpen_ = false;
    ShowAll(images_, true);
    if (phase_ == P::SettingUp)
        phase_ = P::Idle;
    if (options_.commands.closingSettingsForgetsSession) {
        if (phase_ == P::Reviewable)
            phase_ = P::Idle;
        else if (phase_ == P::Ended)
            sessionForgotten_ = true;
    }
    // Under a notice the working area stays out of reach until the notice is answered.
    workReachable_ = !notice_;
    SessionChange c = changedSince(before, true);
    c.resumeWork = phase_ == P::Running && workReachable_;
    return c;
}

// Slot 1 takes the pause tag and slot 2 becomes the stop image. A notice or forgotten flag left
// from the last session is cleared.
SessionChange SessionMachine::start()
{
    const Snapshot before = snapshot();
    images_[0].shown = false;
    images_[1] = {options_.runningPauseTag, true};
    images_[2] = {QStringLiteral("F4结束"), true};
    images_[3].shown = false;
    settingsOpen_ = false;
    workReachable_ = true;
    notice_.reset();
    sessionForgotten_ = false;
    phase_ = P::Running;
    return changedSince(before, true);
}

// The notice is built only after the clock is held and the phase is Paused.
SessionChange SessionMachine::pause(double now, const NoticeText& notice)
{
    const Snapshot before = snapshot();
    clock_.hold(now);
    phase_ = P::Paused;
    showNotice(notice());
    workReachable_ = false;
    ShowAll(images_, false);
    return changedSince(before, true);
}

// Unlike pause(), the images stay as they are, except that a passed level hides the stop image.
SessionChange SessionMachine::holdForNotice(const Notice& notice, bool levelPassed, double now)
{
    const Snapshot before = snapshot();
    clock_.hold(now);
    phase_ = P::LevelNotice;
    if (levelPassed)
        images_[2].shown = false;
    showNotice(notice);
    workReachable_ = false;
    return changedSince(before, true);
}

// heldSeconds is read before release() moves the start reading on. Held at 100 and resumed at 130,
// it is 30, and the start reading moves on by 30.
SessionChange SessionMachine::resume(double now, double* heldSeconds)
{
    const Snapshot before = snapshot();
    // The pause does not count: the start reading moves on by its length.
    if (heldSeconds)
        *heldSeconds = SessionClock::Between(clock_.pauseTime(), now);
    clock_.release(now);
    phase_ = P::Running;
    notice_.reset();
    workReachable_ = !settingsOpen_;
    images_[1].shown = true;
    images_[2].shown = true;
    SessionChange c = changedSince(before, true);
    c.resumeWork = workReachable_;
    return c;
}

SessionChange SessionMachine::stop(double now, const NoticeText& notice)
{
    const Snapshot before = snapshot();
    clock_.hold(now);
    phase_ = P::Ended;
    showNotice(notice());
    workReachable_ = options_.backgroundEnabledWhenEnded;
    ShowAll(images_, false);
    return changedSince(before, true);
}

// Unlike stop(), the working area stays out of reach whatever backgroundEnabledWhenEnded says.
SessionChange SessionMachine::end(const Notice& notice, double now)
{
    SessionChange c = stop(now, [&notice] { return notice; });
    workReachable_ = false;
    return c;
}

// All four images come back shown, and slot 1 reads "F2开始" rather than the load-time "F2开始置".
SessionChange SessionMachine::farewell()
{
    const Snapshot before = snapshot();
    images_ = {{{QStringLiteral("F1设置"), true},
                {QStringLiteral("F2开始"), true},
                {QStringLiteral("ESC返回"), true},
                {QStringLiteral("F6查看"), true}}};
    notice_.reset();
    workReachable_ = !settingsOpen_;
    phase_ = sessionForgotten_ ? P::Idle : P::Reviewable;
    sessionForgotten_ = false;
    return changedSince(before, true);
}

// After this allowed() is empty, so with imagesFollowCommands every command image is hidden.
SessionChange SessionMachine::leave()
{
    const Snapshot before = snapshot();
    left_ = true;
    return changedSince(before, false);
}
