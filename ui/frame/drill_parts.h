#pragma once
// The parts of a drill window the frame calls besides its description, each a small
// interface named for when it is called. A drill implements the parts it needs and hands
// them to the frame's load(); a part it does not hand over does nothing.
#include <QColor>
#include <QString>
#include <functional>

class PageBar;
class QGridLayout;
class QKeyEvent;
class QWidget;

// The settings panel.
class DrillSettings {
public:
    virtual ~DrillSettings() = default;
    // Its own rows, put before the time, music and colour rows.
    virtual void addSettingsRows(QGridLayout* grid, int& row) { (void)grid; (void)row; }
    // Opened: remember the drill's lists for a later cancel; cancelled: put them back.
    virtual void rememberSettings() {}
    virtual void restoreSettings() {}
    // OK, after the music step.
    virtual void settingsAccepted() {}
    // The minutes box was left by the user.
    virtual void timeBoxLeft() {}
    // A colour scheme was chosen.
    virtual void applyColours(const QColor& background, const QColor& text) { (void)background; (void)text; }
    // The file menu's own items wj(0), wj(1).
    virtual void fileCommand(int item) { (void)item; }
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
    // ... then reset counts and build the first page; the clock starts afterwards.
    virtual void startSession() {}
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
};

// The finished session's pages for View: the page bar that turns them, how many there are,
// and how one is put up. Without a bar View only shows and hides the working area.
struct SessionReview {
    PageBar* bar = nullptr;
    int pages = 0;
    std::function<QString(int page)> showPage;
};

class DrillReview {
public:
    virtual ~DrillReview() = default;
    virtual SessionReview review() { return {}; }
};

// What a drill hands to load().
struct DrillParts {
    DrillSettings* settings = nullptr;
    DrillSession* session = nullptr;
    DrillReview* review = nullptr;
};
