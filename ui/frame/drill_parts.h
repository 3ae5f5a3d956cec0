#pragma once
// The parts of a drill window the frame calls besides its description, each a small
// interface named for when it is called. A drill implements the parts it needs and hands
// them to the frame's load(); a part it does not hand over does nothing.
#include <QColor>
#include <QString>
#include <functional>
#include <optional>

#include "core/exam/exam.h"
#include "core/game_notices.h"
#include "core/notice.h"
#include "core/session_result.h"

class PageBar;
class QGridLayout;
class QKeyEvent;
class QWidget;

// The drill's own controls, built once by load().
class DrillControls {
public:
    virtual ~DrillControls() = default;
    // Its controls on the background the frame hands it: working area, title, texts.
    virtual void buildWork(QWidget* background) { (void)background; }
    // After the frame's last load steps (what is placed under the placed title).
    virtual void loaded() {}
};

// The settings panel.
class DrillSettings {
public:
    virtual ~DrillSettings() = default;
    // Its own rows. The frame's time, music and colour rows follow, unless the drill placed
    // them among its own with the frame's add*Row helpers.
    virtual void addSettingsRows(QGridLayout* grid, int& row) { (void)grid; (void)row; }
    // Opened: remember the drill's lists for a later cancel; cancelled: put them back.
    virtual void rememberSettings() {}
    virtual void restoreSettings() {}
    // OK, after the music step.
    virtual void settingsAccepted() {}
    // A window opened for an exam: the exam's settings put into the drill's own lists (the
    // entries the settings name; ChooseExamEntry and ChooseExamNumber in
    // ui/frame/exam_attempt.h). The frame then sets the time, accepts the panel and keeps it
    // shut. A drill that no exam sets up has nothing to do.
    virtual void applyExam(const ExamSettings& settings) { (void)settings; }
    // The minutes box was left by the user.
    virtual void timeBoxLeft() {}
    // A colour scheme was chosen.
    virtual void applyColours(const QColor& background, const QColor& text) { (void)background; (void)text; }
    // The file menu's own items wj(0), wj(1).
    virtual void fileCommand(int item) { (void)item; }
};

// What one beat of the session clock came to, as the drill's beat reports it.
struct SessionBeat {
    enum class End {
        None,          // the session goes on
        TimeUp,        // the training time is over: the session stops as by Stop
        LevelPassed,   // a level notice; the clock holds until it is answered
        LevelFailed,
        GameOver,      // the session ends without Stop, with the drill's notice
    };
    End end = End::None;
    Notice notice;                          // for a level notice and a game over
    std::optional<double> clockStartsAt;    // the clock starts afresh at this steady reading
    int intervalMs = 0;                     // the beats from now on; 0 keeps the interval
};


// The session's steps, in the order they come.
class DrillSession {
public:
    virtual ~DrillSession() = default;
    // The working area shown while a session runs (may be null).
    virtual QWidget* workArea() const { return nullptr; }
    // Start may be refused (a time the drill does not accept); the drill then tells the
    // user itself and nothing starts.
    virtual bool canStart() { return true; }
    // Start: read the settings into the session record (before the frame's steps) ...
    virtual void readSettings() {}
    // ... then reset counts and build the first page; the clock starts afterwards, beating at
    // the description's interval unless the drill sets its own here.
    virtual void startSession() {}
    // A drill that keeps its own time (the description's drillKeepsTime) is asked at each
    // beat of the clock, with its reading in seconds (pauses left out): it shows what follows
    // and says what the beat came to. Otherwise the frame shows "m:s / minutes" and the
    // progress, and stops the session at the training time.
    virtual SessionBeat beat(double seconds) { (void)seconds; return {}; }
    // Such a drill's time shown outside a beat: at the start, and at Stop when the
    // description shows the clock then.
    virtual void showTime(double seconds) { (void)seconds; }
    // Any key the frame has no use for, seen before the focused control; true consumes it.
    virtual bool windowKey(QKeyEvent* event, int vk) { (void)event; (void)vk; return false; }
    // The working area is about to be disabled while the session only pauses (Pause,
    // Settings, a level notice): keep what the student is typing as it is.
    virtual void holdWork() {}
    // The clock goes on after being held this long (a pause or a notice), before the
    // session resumes: a game moves on whatever must not age while nothing ran.
    virtual void clockHeldFor(double seconds) { (void)seconds; }
    // The session goes on (Resume, or the settings panel closed while the clock runs).
    virtual void resumeWork() {}
    // "重新来": play the failed level again, once the clock goes on again.
    virtual void retryLevel() {}
    // "下一关": set up the next level, once the clock goes on again.
    virtual void startNextLevel() {}
    // The session is stopping: settle what the student typed last.
    virtual void finishWork() {}
    // After "再见" has recorded the session.
    virtual void afterFarewell() {}
    // The session's result as it stands: what the drill counted (its rules own the counts,
    // score and time) with the settings it runs with (SessionFrame::resultOf). The frame adds
    // the time it keeps for a drill that keeps none, the keystrokes it counted and an exam's
    // hand-in, and records it at "再见"; an exam's figures and the end notice read it too.
    // A drill that counts nothing hands up nothing.
    virtual SessionResult result() const { return {}; }
    // The notice panel of a pause, and of the end of a session given its result and the
    // clock's last text.
    // Without notices of its own, the frame shows PauseNotice() and StandardEndNotice()
    // (core/game_notices.h).
    virtual Notice pauseNotice() const { return PauseNotice(); }
    virtual Notice endNotice(const SessionResult& result, const QString& clockText) const
    {
        return StandardEndNotice(result, clockText);
    }
};

// What View shows of a session, and the pages it turns. View shows what is hidden and hides
// what shows; while it shows, the page bar pages through the finished session.
struct SessionReview {
    // Whether the drill's part shows now, and showing or hiding it. Without them View shows
    // and hides the working area (read-only) with the status bar.
    std::function<bool()> shown;
    std::function<void(bool show)> show;
    // The page bar, how many pages there are and how one is put up; without a bar nothing
    // pages. `paged` off: the bar stays as it is when View shows (a session still running).
    PageBar* bar = nullptr;
    int pages = 0;
    std::function<QString(int page)> showPage;
    bool paged = true;
};

class DrillReview {
public:
    virtual ~DrillReview() = default;
    virtual SessionReview review() { return {}; }
};

// What a drill hands to load().
struct DrillParts {
    DrillControls* controls = nullptr;
    DrillSettings* settings = nullptr;
    DrillSession* session = nullptr;
    DrillReview* review = nullptr;
};
