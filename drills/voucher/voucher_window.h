#pragma once
// The voucher entry window frmCp: the student is told a book, a row and a run of 20 pages of
// a voucher book, enters the 20 figures found there one by one and the total is compared
// with the true total. The figures come from a stored data block (table 数据块); with
// 详细信息 on, the window shows the group's figures itself on a voucher sheet. Dealing,
// judging, the score and the review live in voucher_rules; the blocks in data_block_store.
#include <QLineEdit>
#include <array>

#include "drills/voucher/voucher_rules.h"
#include "ui/frame/session_frame.h"

class ImageButton;
class QComboBox;
class QFrame;
class PageBar;
class QLabel;
class VoucherWindow;

// The entry box TxtSr: digits, "." and Backspace go in, "-" takes one back, Enter and "+"
// enter the box's text as the next cell; anything else typed is dropped.
class VoucherEntryBox : public QLineEdit {
    Q_OBJECT
public:
    VoucherEntryBox(VoucherWindow* window, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    VoucherWindow* window_;
};

class VoucherWindow : public SessionFrame, private DrillControls, private DrillSettings, private DrillSession, private DrillReview {
    Q_OBJECT
public:
    VoucherWindow(AppContext& ctx, QWidget* mainWindow, std::optional<ExamTake> exam = std::nullopt);

    const VoucherSession& session() const { return session_; }

protected:
    void buildWork(QWidget* background) override;
    void addSettingsRows(QGridLayout* grid, int& row) override;
    QWidget* workArea() const override;
    void rememberSettings() override;
    void restoreSettings() override;
    void applyExam(const ExamSettings& settings) override;
    bool canStart() override;
    void readSettings() override;
    void startSession() override;
    SessionBeat beat(double seconds) override;
    void showTime(double seconds) override;
    void holdWork() override;
    void finishWork() override;
    void resumeWork() override;
    void afterFarewell() override;
    SessionResult result() const override { return resultOf(session_.counts()); }
    SessionReview review() override;
    bool windowKey(QKeyEvent* event, int vk) override;
    void applyColours(const QColor& background, const QColor& text) override;
    void fileCommand(int item) override;
    void showEvent(QShowEvent* event) override;

private:
    // The status slots, in the description's order.
    enum Slot { SlotAccuracy, SlotRight, SlotWrong, SlotScore, SlotClock, SlotTotalTime, SlotProgress };
    friend class VoucherEntryBox;
    // A key typed into TxtSr; true when it was handled here and must not reach the box.
    bool entryKey(QKeyEvent* event);
    void enterCell(bool plus);

    void buildInputStrip(QWidget* background);
    void buildSheet(QWidget* background);
    void buildInstructions(QWidget* background);
    // The titles of 数据块 into ComFw; the title shown before stays selected when it is
    // still listed.
    void listTitles();
    // An empty table: the user is told, and a block is generated and listed.
    void fillEmptyTable();
    void showWholeGroup();          // the current group: every cell, the totals, the texts
    void showCell(int cell);        // one entered cell, the running total and the texts
    void showGroupTexts();          // LabZS, LabFw, LblTs, the totals and the pointer
    void showStatus();
    void showTick(const VoucherTick& tick);   // the clock, the duration and the progress
    void movePointer(int cell);
    QString showReviewGroup(int group);   // a group in review; returns its page line
    bool sheetWanted() const;
    void showSheet(bool show);      // FraTm, remembered in sheetShown_       // 详细信息 on, and the block is not one a teacher reads out

    VoucherSession session_;
    VoucherBook book_;              // the book canStart prepared for the session about to begin
    QString bookTitle_;             // the title of the block it came from
    bool tableEmpty_ = false;       // 数据块 had no row when the titles were last listed
    bool shownOnce_ = false;

    QComboBox* ComFw = nullptr;     // block titles
    QComboBox* ComXs = nullptr;     // 详细信息
    QLabel* Label3_1 = nullptr;     // big title "传票录入"
    QLabel* LbTs = nullptr;

    QWidget* FrSr = nullptr;        // input strip
    VoucherEntryBox* TxtSr = nullptr;
    QLabel* LblTs = nullptr;        // hint: page, book, row and cell

    QFrame* FraTm = nullptr;        // voucher sheet
    bool sheetShown_ = false;
    std::array<QLabel*, kCellsPerGroup + 1> LbDc{};     // marks; [20] the group's
    std::array<QLabel*, kCellsPerGroup + 1> Lby{};      // figures; [20] the true total
    std::array<QLabel*, kCellsPerGroup + 1> Label1{};   // entries; [20] the typed total
    QLabel* LbZz = nullptr;         // pointer under the cell being entered

    QFrame* Frame1 = nullptr;       // instructions and the sum group
    QWidget* PicZong = nullptr;     // sum group
    QLabel* LabZS = nullptr;        // group number
    QLabel* LabFw = nullptr;        // group address
    std::array<QLabel*, 3> Label12{};   // "答案", "结果", "判断"

    PageBar* FraFy = nullptr;       // review page line and paging

};
