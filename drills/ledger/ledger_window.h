#pragma once
// The ledger entry window frmTz: pages of 40 figures, each copied into the entry cell
// beside it; a cell is judged when the student leaves it and un-judged when they come
// back. The judging itself lives in ledger_rules.
#include <QLineEdit>
#include <array>

#include "drills/ledger/ledger_rules.h"
#include "ui/frame/session_frame.h"

class LedgerWindow;
class QComboBox;
class PageBar;
class QLabel;

// One entry cell TxtSr(i): takes only what a figure is made of and moves the focus on
// Enter, the keypad's plus and the arrows.
class LedgerCell : public QLineEdit {
    Q_OBJECT
public:
    LedgerCell(LedgerWindow* window, int index, QWidget* parent);
    int index() const { return index_; }
    // The window is going away: focus changes while it is torn down judge nothing.
    void detach() { window_ = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    LedgerWindow* window_;
    int index_;
};

class LedgerWindow : public SessionFrame, private DrillControls, private DrillSettings, private DrillSession, private DrillReview {
    Q_OBJECT
public:
    LedgerWindow(AppContext& ctx, QWidget* mainWindow, std::optional<ExamTake> exam = std::nullopt);
    ~LedgerWindow() override;

    const LedgerSheet& sheet() const { return sheet_; }

protected:
    void buildWork(QWidget* background) override;
    void loaded() override;
    void addSettingsRows(QGridLayout* grid, int& row) override;
    QWidget* workArea() const override;
    void rememberSettings() override;
    void restoreSettings() override;
    void applyExam(const ExamSettings& settings) override;
    void readSettings() override;
    void startSession() override;
    void holdWork() override;
    void finishWork() override;
    void resumeWork() override;
    SessionResult result() const override { return resultOf(sheet_.counts()); }
    SessionReview review() override;
    void applyColours(const QColor& background, const QColor& text) override;
    void timeBoxLeft() override;

private:
    // The status slots, in the description's order.
    enum Slot { SlotRange, SlotClock, SlotProgress, SlotCounts, SlotScore, SlotFocus };
    friend class LedgerCell;
    void cellKey(int from, int vk, const CellMove& move);
    void cellEntered(int i);
    void cellLeft(int i);
    // `atEnd`: typed at the end of the entry (not a correction inside it).
    void cellTyped(int i, const QString& typed, bool atEnd);
    void cellEdited();   // characters were deleted: the typing chain breaks
    void buildGrid(QWidget* background);
    void buildTexts(QWidget* background);
    void showSheet();        // the page being typed
    QString showPage(int page); // a kept page, in review; returns its page line
    void showStatus();
    int focusedCell() const;

    LedgerSheet sheet_;
    QWidget* PicTm = nullptr;
    std::array<QLabel*, kCellsPerPage> LbYp{};
    std::array<LedgerCell*, kCellsPerPage> TxtSr{};
    std::array<QLabel*, kCellsPerPage> LbDc{};
    QComboBox* ComFw = nullptr;
    QComboBox* ComZs = nullptr;
    QComboBox* ComXs = nullptr;
    QComboBox* ComCk = nullptr;
    PageBar* FraFy = nullptr;   // the review page bar
    QLabel* labBt = nullptr;
    QLabel* LbTs = nullptr;
    // While the session is held (paused, settings open, stopped) focus changes that Qt
    // makes on its own judge nothing; heldCell_ is where the student was typing.
    bool held_ = true;
    int heldCell_ = -1;
};
