#pragma once
// The training-session frame every drill window is built on: borderless chrome dragged by
// its background, the hidden operations menu with its six commands on F1..F6, command
// images whose tags name the key they perform, the settings panel (time, music, colours),
// the status bar with clock and progress bar, the pause notice and end panel, and the
// recording of a finished session. A drill describes how it differs in a DrillDescription
// and fills in the virtual steps; everything else is shared.
#include <QColor>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>

struct AppContext;
class ImageButton;
class KeyPreview;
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

struct DrillDescription {
    enum class Border { None, FixedNoTitle, FixedDialog };

    QString formName;            // objectName of the window, e.g. "frmTz"
    QString title;               // window title text
    int widthTw = 15360;
    int heightTw = 10890;
    QString background;          // e.g. "\\image\\背景\\台帐录入.jpg"
    Border border = Border::None;
    bool backgroundEnabledAtOpen = true;   // PicBj usable before the settings panel closes
    bool answersAsImages = false;          // ImgGg(0..1) by tag instead of CmdGg(0..1) by caption
    std::array<QString, 6> menuCaptions{
        QStringLiteral("参数设置(&A)"), QStringLiteral("开始练习(&B)"), QStringLiteral("暂停练习(&C)"),
        QStringLiteral("停止(&D)"),     QStringLiteral("查看(&E)"),     QStringLiteral("返回(&F)")};
    QString operationsCaption = QStringLiteral("操作(&C)");
    QString runningPauseTag = QStringLiteral("F3暂停");
    QString timeSpinName = QStringLiteral("VSSj");
    int clockIntervalMs = 1000;
    QString cue = QStringLiteral("\\sound\\2.wav");
};

class SessionFrame : public QWidget {
    Q_OBJECT
public:
    enum Command { Settings = 0, Start = 1, Pause = 2, Stop = 3, View = 4, Return = 5 };

    SessionFrame(AppContext& ctx, DrillDescription description, QWidget* mainWindow, QWidget* parent = nullptr);
    ~SessionFrame() override;

    // One beat of the session clock (the timer calls it; tests call it directly).
    void tick();
    // Runs a command the way its function key does: only when its menu item is enabled.
    void runCommand(Command c);
    // Performs what a command image with this tag does.
    void performTag(const QString& tag);
    // Answers the notice / end panel with the answer that carries this caption or tag.
    void answer(const QString& text);

    bool clockRunning() const { return timer_->isActive(); }
    double startTime() const { return startTime_; }
    const DrillDescription& description() const { return desc_; }

signals:
    // The window was left (it hides itself, shows the main window and is deleted later).
    void left();

protected:
    // Builds the shared controls; a drill calls it once from its constructor, after
    // which it adds its own controls and calls finishLoad().
    void buildFrame();
    // The frame's load steps that come after the drill's own (music list, first
    // activation, colour scheme).
    void finishLoad();

    // ---- the drill's steps ----
    // Its rows of the settings panel (range, digits ...), added at `row` onward.
    virtual void addSettingsRows(QGridLayout* grid, int& row) { (void)grid; (void)row; }
    // Its labels of the status bar, placed from `leftTw` (twips) on.
    virtual void addStatusItems(QWidget* bar, int leftTw) { (void)bar; (void)leftTw; }
    // The working area shown while a session runs (may be null).
    virtual QWidget* workArea() const { return nullptr; }
    // Settings opened: remember the drill's lists for a later cancel; cancel: put them back.
    virtual void rememberSettings() {}
    virtual void restoreSettings() {}
    // Start may be refused by the drill (for example a time it does not accept); it then
    // tells the user itself and nothing starts.
    virtual bool canStart() { return true; }
    // Start: read the settings into the session record (before the frame's steps) ...
    virtual void readSettings() {}
    // ... then reset counts, build the first page; the clock starts afterwards.
    virtual void startSession() {}
    virtual int clockInterval() const { return desc_.clockIntervalMs; }
    // After the frame's clock steps of each tick, before the time check.
    virtual void onTick(double elapsedSeconds) { (void)elapsedSeconds; }
    // The working area is about to be disabled while the session only pauses (Pause,
    // Settings): keep what the student is typing as it is.
    virtual void holdWork() {}
    // The session is stopping: settle what the student typed last.
    virtual void finishWork() {}
    // The session goes on (Resume, or the settings panel closed while the clock runs).
    virtual void resumeWork() {}
    // View: show or hide the finished session for review.
    virtual void viewSession();
    // Left / Right arrows at window level; true when the drill used the key.
    virtual bool pageKey(int vk) { (void)vk; return false; }
    virtual void applyColours(const QColor& background, const QColor& text) { (void)background; (void)text; }
    // Answers the frame does not know ("下一关" ...).
    virtual void otherAnswer(const QString& text) { (void)text; }
    // The time box was left by the user.
    virtual void timeBoxLeft() {}

    // ---- shared pieces for the drill ----
    AppContext& ctx_;
    DrillDescription desc_;
    QLabel* PicBj = nullptr;
    QWidget* FraCs = nullptr;
    QLabel* ImgKJ = nullptr;
    QWidget* PicGg = nullptr;
    QWidget* FraZt = nullptr;
    QLabel* LbGuan = nullptr;
    QLabel* LbTim = nullptr;
    QLabel* LbJdk = nullptr;
    QLabel* LbJdt = nullptr;
    QLineEdit* TxtSj = nullptr;
    QScrollBar* VSSj = nullptr;
    QComboBox* ComYy = nullptr;
    QCheckBox* ChkPlayYY = nullptr;
    QComboBox* ComBackColor = nullptr;
    std::array<ImageButton*, 4> ImgCmd{};
    std::array<ImageButton*, 2> ImgCs{};
    std::array<QLabel*, 8> LabGg{};
    std::array<QAction*, 6> cz{};
    QMenu* caozuo = nullptr;

    // The panel's answers as the frame performs them, for a drill that adds its own
    // steps around them ("重新来" in the games).
    void resume();
    void farewell();
    // Timer1, for a drill whose clock interval changes as it runs.
    QTimer* sessionTimer() const { return timer_; }

    bool commandEnabled(Command c) const;
    void playCue();
    void setCommandImage(int i, const QString& tag);
    // The panel's answers: captions of CmdGg(0..1), or tags (and pictures) of ImgGg(0..1).
    QString answerText(int i) const;
    void setAnswer(int i, const QString& text);
    void setAnswerVisible(int i, bool visible);
    // Shown as far as this window goes (true for a shown control of a hidden window).
    bool shown(const QWidget* w) const { return w->isVisibleTo(this); }
    // Places a child at twips coordinates.
    static void place(QWidget* w, int leftTw, int topTw, int widthTw, int heightTw);

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool previewKey(QKeyEvent* event);
    void settingsCommand();
    void startCommand();
    void pauseCommand();
    void stopCommand();
    void viewCommand();
    void returnCommand();
    void settingsOk();
    void settingsCancel();
    void closeSettingsPanel();
    void answerButton(int i);
    void leaveWindow();
    void firstActivation();
    void colourChosen(int index);
    void musicToggled(bool on);
    void updateClock(double now);

    QWidget* buildSettingsPanel();
    QWidget* buildNoticePanel();
    QWidget* buildStatusBar();

    QPointer<QWidget> mainWindow_;
    KeyPreview* preview_ = nullptr;
    QTimer* timer_ = nullptr;   // Timer1, the session clock
    std::array<QPushButton*, 2> CmdGg{};
    std::array<ImageButton*, 2> ImgGg{};
    QLabel* LabCz = nullptr;
    std::array<QLabel*, 2> LabKz{};
    double startTime_ = 0;
    double pauseTime_ = 0;
    bool paused_ = false;
    bool firstActivate_ = true;
    bool settingsRemembered_ = false;
    bool leaving_ = false;
    bool checkingTimeBox_ = false;
    QPoint dragStart_;
};
