#pragma once
// The whack-a-mole window frmDis: up to three moles on a field of 36 cells, each showing a
// keypad symbol; the student presses its key before the mole escapes. The game itself lives
// in mole_rules (MoleGame); this window turns keys and timer beats into calls on it, plays
// the cues it asks for and mirrors its state onto widgets made once, so that a mole only
// moves and changes its caption (nothing is rebuilt while a game runs).
#include <QPalette>
#include <QPixmap>
#include <array>

#include "drills/mole/mole_rules.h"
#include "ui/frame/session_frame.h"

class ImageButton;
class QComboBox;
class QLabel;
class QListWidget;

class MoleWindow : public SessionFrame, private DrillControls, private DrillSettings, private DrillSession, private DrillReview {
    Q_OBJECT
public:
    MoleWindow(AppContext& ctx, QWidget* mainWindow, std::optional<ExamTake> exam = std::nullopt);
    ~MoleWindow() override;

    const MoleGame& game() const { return game_; }

protected:
    void buildWork(QWidget* background) override;
    void addSettingsRows(QGridLayout* grid, int& row) override;
    void rememberSettings() override;
    void restoreSettings() override;
    void applyExam(const ExamSettings& settings) override;
    void settingsAccepted() override;
    void startSession() override;
    SessionBeat beat(double seconds) override;
    void showTime(double seconds) override;
    void finishWork() override;
    void clockHeldFor(double seconds) override;
    void startNextLevel() override;
    void afterFarewell() override;
    SessionResult result() const override { return resultOf(game_.counts()); }
    SessionReview review() override;
    bool windowKey(QKeyEvent* event, int vk) override;

private:
    // The status slots, in the description's order.
    enum Slot { SlotLevel, SlotClock, SlotProgress, SlotScore, SlotRight, SlotWrong, SlotEscaped };

    // What the settings panel showed when it was last opened; cancel puts it back.
    struct PanelValues {
        int mode = 0;
        int range = 0;
        int placement = 0;
        QString count = QStringLiteral("1");
        QString minutes = QStringLiteral("5");
    };

    void buildField(QWidget* field);
    void buildTexts(QWidget* background);
    void buildKeyRecord(QWidget* background);
    PanelValues panelValues() const;
    void showFieldPicture(int placement);
    void playCues();
    void showGame();        // the field and the status bar as the game has them now
    void showField();
    void showStatus();
    void showKeyRecord(bool show);
    const QPalette& cellPalette(CellColour c) const;

    MoleGame game_;
    PanelValues remembered_;

    QComboBox* ComMs = nullptr;
    QComboBox* ComFw = nullptr;
    QComboBox* ComSL = nullptr;
    QComboBox* ComWz = nullptr;
    QLabel* labBt = nullptr;
    QWidget* FraCk = nullptr;
    bool keyRecordShown_ = false;   // FraCk shows
    QListWidget* List1 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QLabel*, 36> LbZ{};
    std::array<QLabel*, kMaxMoles> ImgDs{};
    std::array<QLabel*, 2> ImgDs0{};
    std::array<QPixmap, 2> fieldPictures_;   // loaded when first shown
    std::array<QPalette, 4> cellPalettes_;   // by CellColour

    // What the widgets show, so that a beat touches only what changed.
    std::array<QChar, 36> shownCaption_{};
    std::array<CellColour, 36> shownColour_{};
    std::array<CellPlace, kMaxMoles> shownMolePlace_{};
    std::array<int, kMaxMoles> shownMolePicture_{-1, -1, -1};
    int shownMoles_ = 0;
    int shownPlacement_ = -1;
    int recordLinesShown_ = 0;   // lines of the game's key record already in List1
};
