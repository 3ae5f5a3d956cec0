#pragma once
// The training-session frame every drill window is built on: borderless chrome dragged by
// its background, the hidden operations menu with its six commands on F1..F6, command
// images whose tags name the key they perform, the settings panel (time, music, colours),
// the status bar with clock and progress bar, the notice panel (pause, level notices, the
// end of a session) and the recording of a finished session.
//
// The session's state (phase, settings open, notice, clock, allowed commands, command images)
// is a SessionMachine (core/session_machine.h); the frame renders what each step changed
// and asks the drill's hooks to do their part. The music (SessionMusic), the colour schemes
// (SessionColours), View with its review pages (SessionView) and, in a window opened for an
// exam, the attempt (ExamAttempt) are parts the frame holds; the figures' generator is seeded
// as the frame is built (SeedSessionFigures).
//
// The drill's rules keep the session's counts, score and time; the drill hands them up with
// the settings it ran with as a SessionResult (DrillSession::result), to which the frame adds
// the keystrokes it counted, and "再见" records that result.
//
// A drill window hands the frame a DrillDescription (its chrome, its session rules and its
// settings panel's layout, set from the typing drills' or the games' preset) and calls load()
// from its constructor with its parts
// (ui/frame/drill_parts.h): DrillControls (its own controls), DrillSettings (the panel's
// rows, opened, cancelled, accepted), DrillSession (start, the clock's beat, keys, hold,
// resume, retry, next level, finish, farewell, its result and notices) and DrillReview (what View shows
// and the pages it turns). load() builds the frame, asks for the settings rows, the drill's
// own controls (buildWork) and its last load step (loaded), in that order. The frame has no
// hooks of its own to override.
// The smallest drills are the stand-ins of tests/ui/frame/test_session_frame.cpp (a plain
// session and a game with levels) and tests/app/practice_drill; drills/ledger/ledger_window.*
// is a whole one.
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/keystroke_tally.h"
#include "core/notice.h"
#include "core/session_clock.h"
#include "core/session_machine.h"
#include "ui/frame/drill_description.h"
#include "ui/frame/drill_parts.h"
#include "ui/frame/exam_attempt.h"
#include "ui/frame/session_colours.h"
#include "ui/frame/session_music.h"
#include "ui/frame/session_view.h"

struct AppContext;
class ImageButton;
class KeyPreview;
class PageBar;
class QAction;
class QComboBox;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QTimer;

class SessionFrame : public QWidget {
    Q_OBJECT
public:
    // Where the session is. Settings can be open over any of them (settingsOpen()).
    using Phase = SessionPhase;

    // A window opened for an exam is given its attempt: the frame runs the session locked to
    // it (ExamAttempt), after the drill's applyExam put its settings in.
    SessionFrame(AppContext& ctx, DrillDescription description, QWidget* mainWindow,
                 std::optional<ExamTake> exam = std::nullopt);
    ~SessionFrame() override;

    // One beat of the session clock (the timer calls it; tests call it directly).
    void tick();
    // Runs a command the way its function key does: only when its menu item is enabled.
    void runCommand(Command c);
    // Performs what a command image with this tag does.
    void performTag(const QString& tag);
    // Answers the notice panel (nothing when it is not shown).
    void answer(Answer a);

    Phase phase() const { return machine_.phase(); }
    // The keystrokes judged in this (or the last) session.
    const KeystrokeTally& keystrokeTally() const { return keystrokes_; }
    // This (or the last) session's result as the drill hands it up, with the time the frame
    // keeps for a drill that keeps none; the keystrokes are added when it is recorded.
    SessionResult sessionResult() const;
    bool settingsOpen() const { return machine_.settingsOpen(); }
    bool clockRunning() const { return machine_.clockRunning(); }
    // The working area can be used: no panel is over it.
    bool workReachable() const { return machine_.workReachable(); }
    bool commandEnabled(Command c) const { return machine_.allows(c); }
    const DrillDescription& description() const { return desc_; }
    // The exam attempt this window runs, if it was opened for one.
    const ExamAttempt* exam() const { return exam_ ? &*exam_ : nullptr; }
    // The exam was closed meanwhile: a running attempt ends now, as at its time.
    void examClosed();

signals:
    // The window was left (it hides itself, shows the main window and is deleted later).
    void left();

protected:
    // Builds the window, once, from the drill's constructor: the frame's chrome, menus,
    // command images, status bar, settings panel (with the drill's rows) and notice panel;
    // the drill's own controls (buildWork); the title placed, the music list filled, the
    // colours applied and the first activation armed; last the drill's loaded().
    void load(DrillParts parts = {});

    // ---- what the frame offers a drill ----
    AppContext& ctx_;
    const DrillDescription desc_;

    // The picture under the drill's controls (a game that changes its field).
    void setBackgroundPicture(const QPixmap& picture);
    // A status slot's text, by its index in the description (set only when it changes).
    void setStatus(int slot, const QString& text);
    QString statusText(int slot) const;
    // The status bar shows (a session, or its review) or not.
    void showStatusBar(bool shown);
    // The minutes box TxtSj.
    QString timeText() const;
    void setTimeText(const QString& minutes);
    void focusTimeBox();
    // The minutes row with its spin bar and unit shows or not.
    void showTimeRow(bool shown);
    int colourScheme() const;           // ComBackColor's entry: 0 白色, 1 黑色, 2 深蓝色, 3 浅蓝色
    // The notice panel's own background colour (a drill whose scheme colours it).
    void setNoticeColour(const QColor& background);
    // The big title (labBt in most drills) in the drill's colour, on the background; finishLoad
    // places it.
    QLabel* addTitleLabel(const QString& objectName, const QString& text, const QColor& colour);

    // Every keystroke the drill judged, with its verdict: the session's keystroke counts,
    // per key of the keypad. Start empties them.
    KeystrokeTally& keystrokes() { return keystrokes_; }
    // The result of a session the drill counted in `counts`, with the settings it runs with
    // from the session record: the drill's recorded name, range and digits, and the level, as
    // the drill table says the drill records it (DrillSession::result hands it up).
    SessionResult resultOf(const SessionCounts& counts) const;
    double now() const;
    // The clock's beat from now on (a drill's start may set its own).
    void setClockInterval(int ms);
    // The frame's clock "m:s / minutes" and progress for this reading, which a drill that
    // keeps its own time may still show.
    void showTrainingTime(double seconds);
    // The progress bar's share of its frame (clamped to 0..1).
    void setProgress(double fraction);
    void playCue();

    // Settings panel rows, for a drill that places them among its own (DrillSettings::
    // addSettingsRows); the frame adds those a drill did not place after the drill's rows.
    void addTimeRow(QGridLayout* grid, int& row, const QString& label = QStringLiteral("训练时间"));
    void addMusicRow(QGridLayout* grid, int& row, const QString& label = QStringLiteral("背景音乐"));
    void addColourRow(QGridLayout* grid, int& row);
    // A labelled drop-down list of the settings panel.
    QComboBox* addListRow(QGridLayout* grid, int& row, const QString& name, const QString& label,
                          const QStringList& items);

    // A level notice raised by the game's tick: the clock holds until it is answered.
    // `levelPassed` also hides the stop image, as a passed level does.
    void holdForNotice(const Notice& notice, bool levelPassed);
    // The session ends without a Stop command (a game over raised by the tick): the menu
    // takes the ended state and the notice shows.
    void endSession(const Notice& notice);

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildFrame();
    void finishLoad();
    bool previewKey(QKeyEvent* event);
    void escapeKey();
    void settingsCommand();
    void startCommand();
    void pauseCommand();
    void stopCommand();
    void viewCommand();
    void returnCommand();
    void settingsOk();
    void settingsCancel();
    void closeSettingsPanel();
    void resume();
    void farewell();
    // An exam attempt's session ended: it is recorded and handed in now, once.
    void handInExam();
    // Records the session's result with the keystrokes counted over `workSeconds`, and the
    // exam's hand-in when there is one; a failure is told to the user.
    void recordSession(double workSeconds, const ExamHandIn* handIn = nullptr);
    // An exam's Start: the attempt is begun first, and the session starts on the answer.
    void beginExamAttempt();
    void leaveWindow();
    void showTime(double seconds);
    SessionBeat trainingBeat(double seconds);
    // The drill's end notice with the clock's last text.
    Notice endNotice() const;
    // After a step, show what it changed of the machine: the allowed commands (the menu
    // items and, while the settings panel shows, the popup menu off), the command images
    // and whether the working area can be reached. The panels themselves are shown by the
    // steps, which also put them on top.
    void render(const SessionChange& change);
    // Show what the machine holds: the allowed commands, the command images, the notice.
    void showCommands();
    void showImages();
    void showNotice();
    void setCommandImage(int i, const QString& tag);
    Answer shownAnswer(int i) const { return machine_.shownAnswer(i); }
    void setAnswer(int i, Answer a);
    // An exam attempt's figures as they stand, and its progress sent to the live board.
    AttemptFigures examFigures() const;
    void reportExamProgress();
    // An exam's settings put in by the drill, the time set, the panel accepted and shut.
    void setUpExam();

    void buildSettingsRows(QGridLayout* grid, int& row);
    QWidget* buildSettingsPanel();
    QWidget* buildNoticePanel();
    QWidget* buildStatusBar();
    void buildMenus();

    // The drill's parts, or ones that do nothing.
    DrillControls noControls_;
    DrillSettings noSettings_;
    DrillSession noSession_;
    DrillReview noReview_;
    DrillControls* controls_ = &noControls_;
    DrillSettings* settings_ = &noSettings_;
    DrillSession* session_ = &noSession_;
    DrillReview* review_ = &noReview_;
    QPointer<QWidget> mainWindow_;
    KeyPreview* preview_ = nullptr;
    QTimer* timer_ = nullptr;   // Timer1, the session clock
    int intervalMs_ = 0;        // its interval
    std::optional<ExamAttempt> exam_;
    SessionMusic music_;
    SessionColours colours_;
    SessionView view_;
    SessionMachine machine_;
    KeystrokeTally keystrokes_;
    bool firstActivate_ = true;
    QString trainingDuration_;          // the frame's clock "m:s", for a drill that keeps no time
    bool settingsRemembered_ = false;
    bool leaving_ = false;
    bool examHandedIn_ = false;
    bool examBeginning_ = false;   // the store's answer to the begin is awaited
    bool checkingTimeBox_ = false;
    QPoint dragStart_;

    QLabel* PicBj = nullptr;            // background and drag handle
    QLabel* ImgKJ = nullptr;            // decorative frame behind the panels
    QWidget* FraCs = nullptr;           // settings panel
    QWidget* PicGg = nullptr;           // notice panel
    QWidget* FraZt = nullptr;           // status bar
    std::vector<QLabel*> statusLabels_; // the status slots, in order
    QLabel* LbTim = nullptr;            // clock
    QLabel* LbJdk = nullptr;            // progress frame
    QLabel* LbJdt = nullptr;            // progress bar
    QWidget* timeRow_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QLineEdit* TxtSj = nullptr;         // training time (minutes)
    QScrollBar* VSSj = nullptr;         // its spin bar
    QComboBox* ComBackColor = nullptr;  // colour scheme
    QLabel* title_ = nullptr;           // labBt
    std::array<ImageButton*, 4> ImgCmd{};   // command images
    std::array<QString, 4> imageTags_;      // the tags they show
    std::array<ImageButton*, 2> ImgCs{};    // settings OK / cancel
    std::array<QLabel*, 8> LabGg{};         // notice title (6), lines (0..3), panel title (7)
    std::array<QPushButton*, 2> CmdGg{};    // answers as buttons
    std::array<ImageButton*, 2> ImgGg{};    // answers as pictures
    QMenu* caozuo = nullptr;                // operations menu
    std::array<QAction*, 6> cz{};           // its items; cz[5] is wj(2) when Return is in the file menu
    QMenu* wenjian = nullptr;               // file menu, when the drill has one
    std::array<QAction*, 3> wj{};
    QLabel* LabCz = nullptr;                // pops the operations menu up
    QLabel* fileLabel_ = nullptr;           // pops the file menu up
    std::array<QLabel*, 2> LabKz{};         // close, minimise
};
