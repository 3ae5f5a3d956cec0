#pragma once
// The comprehensive drill window frmWl: the upper pane Rtx shows a page of 7 lines of 80
// figures, the student retypes it in the lower pane Rtx2, and every character is judged
// the moment it is typed. The judging lives in comprehensive_rules; this window turns keys
// into calls on the sheet and applies the one edit and the one recolouring each returns,
// so a keystroke costs the same at the end of a page as at its start.
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextEdit>
#include <array>

#include "drills/comprehensive/comprehensive_rules.h"
#include "ui/frame/session_frame.h"

class ComprehensiveWindow;
class ImageButton;
class QComboBox;
class PageBar;
class QLabel;

// The source pane Rtx: shows the page and nothing more. It never takes the focus, a key or
// a selection; a click on it hands the focus to the entry pane.
class SourcePane : public QTextEdit {
    Q_OBJECT
public:
    SourcePane(ComprehensiveWindow* window, QWidget* parent);
    void detach() { window_ = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ComprehensiveWindow* window_;
};

// The entry pane Rtx2: a mirror of what the sheet accepted. It edits nothing by itself:
// every key goes to the sheet, committed input-method text goes to it character by
// character, and paste, drop, the context menu, undo and mouse selections do nothing. The
// insertion point stays at the end of the text.
class EntryPane : public QTextEdit {
    Q_OBJECT
public:
    EntryPane(ComprehensiveWindow* window, QWidget* parent);
    void detach() { window_ = nullptr; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    ComprehensiveWindow* window_;
};

class ComprehensiveWindow : public SessionFrame, private DrillControls, private DrillSettings, private DrillSession, private DrillReview {
    Q_OBJECT
public:
    ComprehensiveWindow(AppContext& ctx, QWidget* mainWindow, std::optional<ExamTake> exam = std::nullopt);
    ~ComprehensiveWindow() override;

    const ComprehensiveSheet& sheet() const { return sheet_; }

protected:
    void buildWork(QWidget* background) override;
    void loaded() override;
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
    void finishWork() override;
    void resumeWork() override;
    SessionReview review() override;
    bool windowKey(QKeyEvent* event, int vk) override;
    void applyColours(const QColor& background, const QColor& text) override;
    SessionResult result() const override { return resultOf(sheet_.counts()); }
    Notice endNotice(const SessionResult& result, const QString& clockText) const override;
    bool event(QEvent* event) override;

private:
    // The status slots, in the description's order.
    enum Slot { SlotClock, SlotProgress, SlotRight, SlotWrong, SlotAccuracy, SlotSpeed, SlotScore, SlotFocus };
    friend class EntryPane;
    friend class SourcePane;
    // A key that reached the entry pane, and one character an input method committed.
    void entryKey(QKeyEvent* event);
    void entryText(QChar c);
    void focusEntry();
    void apply(const EntryChange& change, PadKey key);
    // A judged character, for the student's key and pair timing.
    void timeKeystroke(const EntryChange& change);
    void editEntry(const EntryChange& change);
    void colourSource(int index, Verdict verdict);
    void showCurrentPage();
    QString showPage(int page);   // a kept page, in review; returns its page line
    void showCounts();
    void showReading(const ClockReading& reading);
    void fillPane(QTextEdit* pane, const QString& text);
    const QTextCharFormat& formatFor(Verdict verdict) const;

    void buildTexts(QWidget* background);
    void buildPanes(QWidget* background);

    ComprehensiveSheet sheet_;

    QWidget* FraTm = nullptr;
    SourcePane* Rtx = nullptr;
    EntryPane* Rtx2 = nullptr;
    QComboBox* ComFw = nullptr;
    QComboBox* ComZs = nullptr;
    QComboBox* ComXs = nullptr;
    PageBar* FraFy = nullptr;   // the page line, and paging in review
    QLabel* labBt = nullptr;
    QLabel* LbTs = nullptr;

    // What each character of the panes looks like: the page's own font, in the scheme's
    // text, right and wrong colours; every line exactly 540 twips high.
    QTextBlockFormat lineFormat_;
    QTextCharFormat plainFormat_;
    QTextCharFormat rightFormat_;
    QTextCharFormat wrongFormat_;

    int rememberedRange_ = 0;
};
