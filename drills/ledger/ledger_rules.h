#pragma once
// The ledger drill's rules, without widgets: how a figure is captioned, which keys a cell
// takes and where they move the focus, the page stores, and judging a cell when it is
// left (and un-judging it when the student comes back to it).
#include <QString>
#include <array>
#include <vector>

#include "core/counts.h"

struct SessionState;
class Random;
class Clock;

// The caption shown for a figure: integer part grouped in threes with ",", leading zeros
// dropped (nothing at all for 0); when the figure has a ".", the point and its decimals
// rounded to three places without trailing zeros ("10.00" -> "10.", "00.00" -> ".").
QString FormatFigure(const QString& figure);

// What the student must type for a caption: the caption without its commas.
QString ExpectedEntry(const QString& caption);

// What a typed character does in an entry cell.
enum class CellKeyAction { Pass, Drop, Backspace };
CellKeyAction FilterCellCharacter(QChar c);

// Where a key pressed in cell `cell` sends the focus. `vk` is the virtual-key code;
// `caretAtStart` / `caretAtEnd` tell where the insertion point is in the cell's text.
struct CellMove {
    int target = -1;          // cell to focus, -1 when the key stays in the cell
    bool wrapToNewPage = false; // the last cell was left forward: a new page follows
};
CellMove NavigateCell(int cell, int vk, bool caretAtStart, bool caretAtEnd);

// Clock interval of a session in milliseconds: 550 + 50 × gItemCount − 50 × gLevel,
// read from what the last game left. Never below 100 ms: a high game level would
// otherwise give a timer that never ticks and a session that never ends.
int LedgerClockInterval(const SessionState& s);

// "√ 3  × 1" and "分数：-2".
QString CountsText(const SessionCounts& counts);
QString ScoreText(const SessionCounts& counts);

constexpr int kCellsPerPage = 40;

// Everything a session types: the page on screen and every page kept for review.
class LedgerSheet {
public:
    struct Cell {
        QString figure;   // unformatted, as drawn
        QString caption;  // FormatFigure(figure)
        QString entry;    // what the cell holds now
        QString mark;     // "√", "×" or empty
        QString typed;    // characters typed into it since it was last judged
    };
    // What a page keeps for review: mark and entry at its last judging, and the figure
    // (unformatted until the cell is judged, then its caption).
    struct StoredCell {
        QString mark, entry, figure;
    };

    explicit LedgerSheet(SessionState& state) : s_(state) {}

    // The session's counts and score (a test or a replay may set them).
    const SessionCounts& counts() const { return counts_; }
    SessionCounts& counts() { return counts_; }

    // A new session: counts to 0, stores emptied, no pages. LastCell is kept.
    void startSession();
    // Makes the next page (reseeding the generator from the time of day first).
    void makePage(Random& random, const Clock& clock);
    // Makes the next page from figures already drawn.
    void makePage(const std::array<QString, kCellsPerPage>& figures);

    int pageCount() const { return pageCount_; }
    int lastCell() const { return lastCell_; }
    bool wrapPending() const { return wrapPending_; }
    void setWrapPending() { wrapPending_ = true; }

    const Cell& cell(int i) const { return cells_[static_cast<size_t>(i)]; }
    void setEntry(int i, const QString& text) { cells_[static_cast<size_t>(i)].entry = text; }

    // The focus came into cell i: its judgement is taken back.
    void enterCell(int i);
    // The focus left cell i: judges it (and any unmarked cells skipped since the last
    // one judged), then makes the next page when the last cell was left forward.
    // Returns true when a new page was made.
    bool leaveCell(int i, Random& random, const Clock& clock);

    // The student typed these characters into cell i. Keystrokes count once, when typed,
    // with the verdict of the cell's next judging: a cell judged again without a change
    // counts nothing more.
    void typedInto(int i, QStringView typed) { cells_[static_cast<size_t>(i)].typed += typed; }
    // What the last leaveCell judged, for the keystroke counts: per cell judged, the
    // characters typed into it since it was last judged, and the verdict.
    struct JudgedTyping {
        QString typed;
        bool right = false;
    };
    const std::vector<JudgedTyping>& judgedTyping() const { return judgedTyping_; }

    // Pages 1..pageCount() kept for review.
    const StoredCell& stored(int page, int i) const;

private:
    void judge(int k);

    SessionState& s_;
    SessionCounts counts_;
    std::array<Cell, kCellsPerPage> cells_{};
    // One entry per page made; index 0 is page 1. Pages are kept as long as the
    // session lasts, so review can reach every page however many were made.
    std::vector<std::array<StoredCell, kCellsPerPage>> pages_;
    int pageCount_ = 0;
    int lastCell_ = 0;
    bool wrapPending_ = false;
    std::vector<JudgedTyping> judgedTyping_;
};
