#pragma once
// The penguin elimination window FrmXxk (消消看): penguins carrying figures drift across the
// playfield and the student types a penguin's figure into the entry box to eliminate it.
// Levels, the clock, judging and the penguins' places live in PenguinGame (penguin_rules);
// this window moves the penguin widgets where the game says, shows its texts and passes
// keys, text changes and ticks in.
#include <QLineEdit>
#include <QPixmap>
#include <vector>

#include "drills/penguin/penguin_rules.h"
#include "ui/frame/session_frame.h"

class PenguinWindow;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;

// The entry box TxtSr: takes digits and the point, "-" deletes, Enter and the keypad's plus
// give up the entry as wrong, navigation keys type nothing.
class PenguinEntryBox : public QLineEdit {
    Q_OBJECT
public:
    PenguinEntryBox(PenguinWindow* window, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    PenguinWindow* window_;
};

class PenguinWindow : public SessionFrame, private DrillControls, private DrillSettings, private DrillSession, private DrillReview {
    Q_OBJECT
public:
    PenguinWindow(AppContext& ctx, QWidget* mainWindow, std::optional<ExamTake> exam = std::nullopt);
    ~PenguinWindow() override;

    const PenguinGame& game() const { return game_; }
    // Gives penguin i this figure and shows it (a replay, a test).
    void setFigure(int i, const QString& figure);

protected:
    void buildWork(QWidget* background) override;
    void loaded() override;
    void addSettingsRows(QGridLayout* grid, int& row) override;
    QWidget* workArea() const override;
    void rememberSettings() override;
    void restoreSettings() override;
    void applyExam(const ExamSettings& settings) override;
    void settingsAccepted() override;
    bool canStart() override;
    void startSession() override;
    SessionBeat beat(double seconds) override;
    void showTime(double seconds) override;
    void finishWork() override;
    void holdWork() override;
    void resumeWork() override;
    void startNextLevel() override;
    void retryLevel() override { game_.retry(); }
    void showKeyRecord(bool show);   // FraCk, remembered in keyRecordShown_
    void afterFarewell() override;
    SessionResult result() const override { return resultOf(game_.counts()); }
    SessionReview review() override;
    bool windowKey(QKeyEvent* event, int vk) override;
    Notice pauseNotice() const override;

private:
    friend class PenguinEntryBox;
    // The status slots, in the description's order.
    enum Slot { SlotLevel, SlotClock, SlotProgress, SlotScore, SlotRight, SlotWrong, SlotEscaped };

    // The entry box's judged keys.
    void wrongEntry(int vk);
    void numLockInBox();
    void entryChanged(const QString& text);
    void emptyEntryBox();
    void takeEntryFocus();

    PenguinPanel panel() const;
    void showPanel(const PenguinPanel& p);
    void buildPlayfield();
    void buildKeyRecord();
    void buildTexts();

    void makePenguinWidgets(int count);
    void placePenguin(int i);              // moves both widgets of penguin i
    void showFigure(int i);                // its text and colour
    void hidePenguins();
    void showStatus();
    void showNewRecordLines();

    PenguinGame game_;
    QComboBox* ComMs = nullptr;
    QComboBox* ComFw = nullptr;
    QComboBox* ComZs = nullptr;
    QComboBox* ComXs = nullptr;
    QComboBox* ComSL = nullptr;
    QComboBox* ComFx = nullptr;
    QGroupBox* FraCk = nullptr;
    bool keyRecordShown_ = false;
    QListWidget* List1 = nullptr;
    QWidget* FrSr = nullptr;
    PenguinEntryBox* TxtSr = nullptr;
    QLabel* labBt = nullptr;
    QLabel* LbTs = nullptr;
    // LbZm(i) and ImgQe(i), made when a game first needs them and kept for later games.
    std::vector<QLabel*> LbZm;
    std::vector<QWidget*> ImgQe;
    QPixmap penguinPicture_;
    qsizetype recordLinesShown_ = 0;
    QWidget* field_ = nullptr;      // the background the game plays on
    bool emptying_ = false;
};
