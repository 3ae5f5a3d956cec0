#pragma once
// The training-session frame every drill window is built on: borderless chrome dragged by
// its background, the hidden operations menu with its six commands on F1..F6, command
// images whose tags name the key they perform, the settings panel (time, music, colours),
// the status bar with clock and progress bar, the notice panel (pause, level notices, the
// end of a session) and the recording of a finished session.
//
// A drill window is loaded in this order:
// The session's state (phase, settings open, notice, clock, allowed commands, command images)
// is a SessionMachine (core/session_machine.h); the frame shows it after every step and asks
// the drill's hooks to do their part.
//
//   1. its constructor hands the frame a DrillDescription and calls buildFrame(): the frame
//      makes its chrome, menus, command images, status bar (asking addStatusItems), settings
//      panel (asking addSettingsRows) and notice panel;
//   2. the drill adds its own controls on background(): working area, title, texts;
//   3. it calls finishLoad(): the title is placed, the music list filled, the colours
//      applied and the first activation armed.
// The smallest drills are the stand-ins of tests/ui/frame/test_session_frame.cpp (a plain
// session and a game with levels); drills/ledger/ledger_window.* is a whole one.
//
// What a new drill writes: its DrillDescription (names, captions, command table, cue, flags);
// addSettingsRows / addStatusItems; readSettings and startSession; workArea. Then, as it
// needs them: showElapsed and timeIsUp (its own clock texts), tickSession (a game's own
// heartbeat), windowKey (keys it judges at window level), pauseNotice / endNotice (its
// panel texts), finishWork / afterFarewell / startNextLevel (its steps around the frame's).
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

#include "core/keystroke_tally.h"
#include "core/exam/exam_session.h"
#include "core/notice.h"
#include "core/session_clock.h"
#include "core/session_machine.h"

struct AppContext;
class ImageButton;
class KeyPreview;
class PageBar;
class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QTimer;

struct DrillDescription {
    enum class Border { None, FixedNoTitle, FixedDialog };

    QString formName;            // objectName of the window, e.g. "frmTz"
    QString title;               // window title text
    int widthTw = 15360;
    int heightTw = 10890;
    QString background;          // under image\\背景, named after the drill
    Border border = Border::None;
    bool backgroundEnabledAtOpen = true;   // PicBj usable before the settings panel closes

    // The panel's answers: ImgGg(0..1) pictures by tag, or CmdGg(0..1) buttons by caption.
    bool answersAsImages = false;
    // The decorative frame ImgKJ shows behind the notice panel too.
    bool noticeOnFrame = false;
    // PicBj stays usable under the end panel (the games).
    bool backgroundEnabledWhenEnded = false;

    // Menus and their labels.
    std::array<QString, 6> menuCaptions{
        QStringLiteral("参数设置(&A)"), QStringLiteral("开始练习(&B)"), QStringLiteral("暂停练习(&C)"),
        QStringLiteral("停止(&D)"),     QStringLiteral("查看(&E)"),     QStringLiteral("返回(&F)")};
    QString operationsCaption = QStringLiteral("操作(&C)");   // the label that pops the menu up
    QString operationsLabelName = QStringLiteral("LabCz");
    QString operationsMenuName = QStringLiteral("caozuo");
    // The commands each phase allows (the menu items cz(0..5) and their keys).
    CommandTable commands = StandardCommands();
    // Return lives in a second menu "文件(&W)" as wj(2), beside the drill's own wj(0), wj(1)
    // (fileCommand); the menu pops up from the label fileLabelName.
    bool returnInFileMenu = false;
    std::array<QString, 3> fileMenuCaptions{QStringLiteral("产生"), QStringLiteral("导入"),
                                            QStringLiteral("返回")};
    QString fileLabelName = QStringLiteral("Label10");

    QString runningPauseTag = QStringLiteral("F3暂停");
    // The cue every command but Stop plays; none when empty.
    QString cue = QStringLiteral("\\sound\\2.wav");

    // Settings panel: where it sits inside the decorative frame ImgKJ (which is centred), in
    // twips; the notice panel sits there too when it shows on the frame, else it is centred.
    int settingsLeftInFrameTw = 480;
    int settingsTopInFrameTw = 180;
    QString timeBoxName = QStringLiteral("TxtSj");
    QString timeSpinName = QStringLiteral("VSSj");
    bool timeSpinWritesBox = true;     // moving the spin bar writes the minutes into the box
    bool hasColourScheme = true;       // the ComBackColor row
    int initialColour = 0;             // the scheme the window opens on
    bool musicListStartsEmpty = false; // ComYy's first entry is an empty one
    // The lists at load are what a cancel puts back, as if the panel had been opened then.
    bool defaultsRememberedAtLoad = false;
    // Esc cancels the panel and then goes on as if the panel had not been shown.
    bool escapeGoesOnAfterCancel = false;

    // A banner tells the student when Num Lock is off: in a drill where the keypad's
    // navigation keys then type no figures. The games take those keys as digits.
    bool numLockBanner = true;

    // Status bar and clock.
    int progressFrameWidthTw = 4845;   // LbJdk
    int clockIntervalMs = 1000;
    // Stop shows the session's time on the clock as it ends (games keep their last tick).
    bool clockShownAtStop = true;
};

class SessionFrame : public QWidget {
    Q_OBJECT
public:
    // Where the session is. Settings can be open over any of them (settingsOpen()).
    using Phase = SessionPhase;

    SessionFrame(AppContext& ctx, DrillDescription description, QWidget* mainWindow, QWidget* parent = nullptr);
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
    bool settingsOpen() const { return machine_.settingsOpen(); }
    bool clockRunning() const { return machine_.clockRunning(); }
    // The working area can be used: no panel is over it.
    bool workReachable() const { return machine_.workReachable(); }
    bool commandEnabled(Command c) const { return machine_.allows(c); }
    const DrillDescription& description() const { return desc_; }
    // The exam attempt this window runs, if it was opened for one.
    const std::optional<ExamTake>& exam() const { return exam_; }
    // The exam was closed meanwhile: a running attempt ends now, as at its time.
    void examClosed();

signals:
    // The window was left (it hides itself, shows the main window and is deleted later).
    void left();

protected:
    // Builds the shared controls; a drill calls it once from its constructor, after which
    // it adds its own controls and calls finishLoad().
    void buildFrame();
    // The frame's load steps that come after the drill's own.
    void finishLoad();

    // ---- the drill's steps ----
    // Its rows of the settings panel. The default puts the drill's rows first, then the
    // time, music and colour rows; a drill that orders them otherwise calls the add*Row
    // helpers itself.
    virtual void addSettingsRows(QGridLayout* grid, int& row) { (void)grid; (void)row; }
    virtual void buildSettingsRows(QGridLayout* grid, int& row);
    // Its labels of the status bar, placed from `leftTw` (twips) on.
    virtual void addStatusItems(QWidget* bar, int leftTw) { (void)bar; (void)leftTw; }
    // The working area shown while a session runs (may be null).
    virtual QWidget* workArea() const { return nullptr; }
    // Settings opened: remember the drill's lists for a later cancel; cancel: put them back.
    virtual void rememberSettings() {}
    virtual void restoreSettings() {}
    // Settings OK, after the music step.
    virtual void settingsAccepted() {}
    // An exam's settings put into the drill's own rows of the settings panel, which the frame
    // then accepts and locks. The frame's part sets the time.
    virtual void applyExamSettings(const ExamSettings& settings);
    // The "播放" box was clicked.
    virtual void musicBoxClicked(bool on);
    // Start may be refused by the drill (a time it does not accept); it then tells the
    // user itself and nothing starts.
    virtual bool canStart() { return true; }
    // Start: read the settings into the session record (before the frame's steps) ...
    virtual void readSettings() {}
    // ... then reset counts and build the first page; the clock starts afterwards.
    virtual void startSession() {}
    virtual int clockInterval() const { return desc_.clockIntervalMs; }
    // The heartbeat while the clock runs. The default shows the elapsed time (showElapsed),
    // lets the drill look at it (onTick) and stops at the training time (timeIsUp). Games
    // replace it with their own; they end or hold the session with endSession /
    // holdForNotice.
    virtual void tickSession();
    // Shows the clock, progress and whatever the drill derives from the elapsed session time
    // (whole seconds, halves to even).
    virtual void showElapsed(double seconds);
    virtual void onTick(double seconds) { (void)seconds; }
    virtual bool timeIsUp(double seconds) const;
    // The working area is about to be disabled while the session only pauses (Pause,
    // Settings): keep what the student is typing as it is.
    virtual void holdWork() {}
    // The session is stopping: settle what the student typed last.
    virtual void finishWork() {}
    // The session goes on (Resume, or the settings panel closed while the clock runs).
    virtual void resumeWork() {}
    // The clock goes on after being held this long (a pause or a notice), before the
    // session resumes: a game moves on whatever must not age while nothing ran.
    virtual void clockHeldFor(double seconds) { (void)seconds; }
    // "下一关": set up the next level, once the clock goes on again.
    virtual void startNextLevel() {}
    // "重新来": play the failed level again, once the clock goes on again.
    virtual void retryLevel() {}
    // The drill's steps after "再见" has recorded the session.
    virtual void afterFarewell() {}
    // The finished session's pages for View: the page bar that turns them, how many there
    // are, and how one is put up. Without a bar View only shows and hides the working area.
    struct Review {
        PageBar* bar = nullptr;
        int pages = 0;
        std::function<QString(int page)> showPage;
    };
    virtual Review review() { return {}; }
    // View: show or hide the finished session (read-only) with the status bar, paged by the
    // review's bar.
    virtual void viewSession();
    // Left / Right arrows at window level; true when the drill used the key. The review's
    // bar pages with them.
    virtual bool pageKey(int vk);
    // Any key the frame has no use for, seen before the focused control; true consumes it.
    virtual bool windowKey(QKeyEvent* event, int vk) { (void)event; (void)vk; return false; }
    virtual void applyColours(const QColor& background, const QColor& text) { (void)background; (void)text; }
    // The time box was left by the user.
    virtual void timeBoxLeft() {}
    // The file menu's own items wj(0), wj(1).
    virtual void fileCommand(int item) { (void)item; }
    // The panel texts of a pause and of the end of a session.
    virtual Notice pauseNotice() const;
    virtual Notice endNotice() const;

    // ---- what the frame offers a drill ----
    AppContext& ctx_;
    const DrillDescription desc_;

    QLabel* background() const;         // PicBj: parent of the drill's controls
    QWidget* statusBar() const;         // FraZt
    QLabel* levelCaption() const;       // LbGuan
    QLabel* clockCaption() const;       // LbTim
    QLineEdit* trainingTimeBox() const; // TxtSj: the minutes
    QWidget* trainingTimeRow() const;   // the minutes with their spin bar and unit
    QComboBox* musicList() const;       // ComYy
    QCheckBox* musicBox() const;        // ChkPlayYY
    QLabel* progressFrame() const;      // LbJdk
    int colourScheme() const;           // ComBackColor's entry: 0 白色, 1 黑色, 2 深蓝色, 3 浅蓝色
    // The notice panel's own background colour (a drill whose scheme colours it).
    void setNoticeColour(const QColor& background);
    QWidget* settingsPanel() const;     // FraCs
    // The big title (labBt in most drills) in the drill's colour, on the background; finishLoad
    // places it.
    QLabel* addTitleLabel(const QString& objectName, const QString& text, const QColor& colour);

    SessionClock& sessionClock() { return machine_.clock(); }
    // Every keystroke the drill judged, with its verdict: the session's keystroke counts,
    // per key of the keypad. Start empties them.
    KeystrokeTally& keystrokes() { return keystrokes_; }
    double now() const;
    void setClockInterval(int ms);
    // The progress bar's share of its frame (clamped to 0..1).
    void setProgress(double fraction);
    void playCue();
    // Shown as far as this window goes (true for a shown control of a hidden window).
    bool shown(const QWidget* w) const { return w->isVisibleTo(this); }

    // Settings panel rows, for a drill that orders them itself.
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
    void leaveWindow();
    void firstActivation();
    void colourChosen(int index);
    void elapsedShown();
    // Show what the machine holds: the allowed commands, the command images, the notice.
    void showCommands();
    void showImages();
    void showNotice();
    void setCommandImage(int i, const QString& tag);
    Answer shownAnswer(int i) const { return machine_.shownAnswer(i); }
    void setAnswer(int i, Answer a);
    void setBackgroundEnabled(bool enabled);
    // An exam attempt's figures as they stand, and its progress sent to the live board.
    AttemptFigures examFigures() const;
    void reportExamProgress();

    QWidget* buildSettingsPanel();
    QWidget* buildNoticePanel();
    QWidget* buildStatusBar();
    void buildMenus();

    QPointer<QWidget> mainWindow_;
    KeyPreview* preview_ = nullptr;
    QTimer* timer_ = nullptr;   // Timer1, the session clock
    std::optional<ExamTake> exam_;
    std::optional<ExamProgress> examProgress_;
    SessionMachine machine_;
    KeystrokeTally keystrokes_;
    bool firstActivate_ = true;
    bool workShown_ = false;            // the working area shows (a session, or its review)
    bool settingsRemembered_ = false;
    bool leaving_ = false;
    bool checkingTimeBox_ = false;
    QPoint dragStart_;

    QLabel* PicBj = nullptr;            // background and drag handle
    QLabel* ImgKJ = nullptr;            // decorative frame behind the panels
    QWidget* FraCs = nullptr;           // settings panel
    QWidget* PicGg = nullptr;           // notice panel
    QWidget* FraZt = nullptr;           // status bar
    QLabel* LbGuan = nullptr;           // level (the range in the ledger)
    QLabel* LbTim = nullptr;            // clock
    QLabel* LbJdk = nullptr;            // progress frame
    QLabel* LbJdt = nullptr;            // progress bar
    QWidget* timeRow_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QLineEdit* TxtSj = nullptr;         // training time (minutes)
    QScrollBar* VSSj = nullptr;         // its spin bar
    QComboBox* ComYy = nullptr;         // music
    QCheckBox* ChkPlayYY = nullptr;     // music on/off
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
