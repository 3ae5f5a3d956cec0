#pragma once
// The voucher drill's rules, without widgets: reading a stored block of figures into books,
// dealing groups of 20 figures (one row of 20 consecutive pages of a book), judging each
// entry and each group's total, the score, the clock texts and the review of past groups.
//
// A book is 500 figures: figure j (1..500) stands in row (j - 1) \ 100 + 1 of page
// ((j - 1) mod 100) + 1, so the first 100 figures are row 1 of pages 1 to 100.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/counts.h"

class Random;

constexpr int kFiguresPerBook = 500;
constexpr int kRowsPerBook = 5;
constexpr int kPagesPerBook = 100;
constexpr int kCellsPerGroup = 20;
constexpr int kPageStep = 5;   // each group starts 5 pages after the one before
// Groups are kept for review however many a session deals; the count is 16-bit, so a
// session that deals this many ends (see EntryResult::sessionFull).
constexpr int kMaxGroups = 32767;

// The leading number of a text, as the time box and the settings are read: blanks anywhere
// ignored, the longest beginning that reads as a number taken, 0 when there is none
// ("12分" -> 12, "abc" -> 0, "1.5e1x" -> 15).
double LeadingNumber(const QString& text);

// The sheet form of a number: integer part grouped in threes with ",", no leading zeros (a
// value below 1 shows no digit before the point, 0 is the empty text); when the number's
// shortest decimal form has a point, the point and up to three decimals, rounded, without
// trailing zeros. 12345.67 -> "12,345.67", 1234567 -> "1,234,567", 0.5 -> ".5".
QString SheetForm(double value);
// A typed entry in sheet form: its leading number, with the point shown whenever the text
// has one. "12345.670" -> "12,345.67", "12." -> "12.", "" -> "".
QString EntrySheetForm(const QString& typed);

// "A" for book 1, "B" for book 2, … (the character with code 64 + book).
QString BookLetter(int book);

// The items of a block's text. Any run of blanks (line ends included) is one separator,
// so no empty item appears where two blanks stand together.
QStringList BlockItems(QStringView blockText);

// The figures of the book a session works from.
struct VoucherBook {
    int number = 0;   // 1, 2, …
    QString letter;   // "A", "B", …
    std::array<double, kFiguresPerBook> figures{};   // figure j at index j - 1
    double figure(int row, int page) const
    {
        return figures[static_cast<size_t>((row - 1) * kPagesPerBook + (page - 1))];
    }
};

// A session's book drawn from a block, or why the block cannot be used.
struct PreparedBook {
    std::optional<VoucherBook> book;
    QString problem;   // a message naming the block's title; empty when the book is there
};
// Checks the whole block (at least 500 figures, every item a decimal number such as
// "1234.56" or "-7"), draws a book b = Int(Rnd × books) + 1 and reads its figures. Nothing
// is drawn from `random` when the block cannot be used.
PreparedBook PrepareBook(const QString& title, QStringView blockText, Random& random);

// What a key typed into the entry box does.
enum class EntryBoxAction { Pass, Backspace, Enter, Plus, Drop };
// Digits, "." and Backspace go in; "-" acts as Backspace; Enter and "+" are judged; any
// other character is dropped.
EntryBoxAction EntryBoxKey(QChar c);

enum class Mark : uint8_t { None, Right, Wrong };
QString MarkText(Mark m);   // "√", "×", ""

// One group dealt: its address and its three tables. Index 1..20 are the cells in entry
// order, index 21 the totals and the group's mark; index 0 is unused.
struct VoucherGroup {
    int row = 1;         // 1..5
    int startPage = 1;   // 1..100
    std::array<double, kCellsPerGroup + 2> answers{};   // figures; [21] their sum
    std::array<double, kCellsPerGroup + 2> typed{};     // numeric values typed; [21] running sum
    std::array<Mark, kCellsPerGroup + 2> marks{};       // cell marks; [21] the group's mark
    int endPage() const;   // start + 19, wrapped past page 100
};

// The page of the cell `offset` places after `startPage` (0 is the start page itself),
// wrapped past page 100: 96 + 5 -> 1.
int PageAfter(int startPage, int offset);

// What an Enter or "+" in the entry box did.
struct EntryResult {
    bool boxEmptiedOnly = false;   // "+" after the 20th entry: only the box is emptied
    int cell = 0;                  // the cell just entered (1..20); 0 when none
    Mark mark = Mark::None;        // its mark
    bool groupEnded = false;       // the group was judged
    bool groupRight = false;
    bool newGroup = false;         // the next group was dealt (the sheet shows it now)
    bool sessionFull = false;      // no further group can be dealt: the window stops the session
};

// A review page: one stored group as the sheet shows it after the session.
struct ReviewPage {
    QString groupNumber;   // LabZS: "第2组"
    QString address;       // LabFw: "A篇3行[21~40]页"
    QString pageLine;      // LabTs3: "第2页，共3页"
    // Index c - 1 for cell c = 1..21 (21: the totals and the group's mark). Figures and
    // entries in their shortest decimal form; an entry of 0 or below shows empty.
    std::array<QString, kCellsPerGroup + 1> figures, entries, marks;
};

// One session's groups, judging and review. Its counts of entries and its score are the
// session's result; the group counts go only to the status bar.
class VoucherSession {
public:
    // A new session on `book`: tables emptied, counts and score 0, group 1 dealt.
    void start(const VoucherBook& book, Random& random);
    // Deals the next group: a random row; start page Int(Rnd × 5) × 20 + 1 for the first
    // group, the previous start + 5 (wrapped) after that. False when kMaxGroups are dealt.
    bool dealGroup(Random& random);
    // Enter (`plus` false) or "+" (`plus` true) with `typed` in the entry box.
    EntryResult enter(const QString& typed, bool plus, Random& random);
    // At Stop: the current group, when not yet judged and none of its n entries is wrong,
    // earns n points. True when the group has at least one entry (the score is shown then).
    bool scoreUnfinishedGroup();

    bool started() const { return !groups_.empty(); }
    // The session's counts, score and time (the window's clock sets the time; a test may set
    // any of them).
    const SessionCounts& counts() const { return counts_; }
    SessionCounts& counts() { return counts_; }
    int groupCount() const { return static_cast<int>(groups_.size()); }
    int cellCount() const { return cellCount_; }
    const QString& bookLetter() const { return letter_; }
    const VoucherGroup& group(int g) const { return groups_[static_cast<size_t>(g - 1)]; }
    const VoucherGroup& currentGroup() const { return groups_.back(); }

    // --- The current group as the sheet and the sum group show it ---
    QString groupNumberText() const;        // LabZS: "第1组"
    QString addressText() const;            // LabFw: "A篇[21~40]页3行"
    QString hintText() const { return hint_; }   // LblTs
    QString figureText(int cell) const;     // Lby(cell - 1), 1..20: sheet form
    QString entryText(int cell) const;      // Label1(cell - 1), 1..20: what was typed, in sheet form
    QString markText(int cell) const;       // LbDc(cell - 1), 1..21
    QString runningTotalText() const;       // Label1(20): empty until the first entry
    QString trueTotalText() const;          // Lby(20): empty until the group is judged
    bool totalsShown() const;               // "答案" and "判断" are shown once the group is judged
    int pointerCell() const { return std::min(cellCount_, kCellsPerGroup - 1); }   // under Label1(i)

    // --- Status bar ---
    int rightGroups() const { return rightGroups_; }
    int wrongGroups() const { return wrongGroups_; }
    QString rightGroupsText() const;   // lbZq: "√2"
    QString wrongGroupsText() const;   // LbCw: "×1"
    QString accuracyText() const;      // LbZQL: "正确率66.7"; "正确率：" before any group is judged
    QString scoreText() const;         // LbFs: the score, e.g. "40"

    // --- Review after the session ---
    ReviewPage reviewPage(int g) const;

private:
    QString nextCellHint() const;
    void judgeGroup(VoucherGroup& g);
    void dealNext(EntryResult& result, Random& random);

    SessionCounts counts_;
    VoucherBook book_;
    QString letter_;
    std::vector<VoucherGroup> groups_;
    std::array<QString, kCellsPerGroup + 1> entries_{};   // the current group's typed texts, sheet form
    int cellCount_ = 0;
    int16_t rightGroups_ = 0;
    int16_t wrongGroups_ = 0;
    bool unfinishedScored_ = false;
    QString hint_;
};

// --- The session clock (the frame keeps the readings; these are the voucher's texts) ---

// A training time that is not above 0 becomes 5 minutes.
float SessionTrainMinutes(float minutes);
// LbTimZ: "/ 5".
QString TotalTimeText(float minutes);

struct VoucherTick {
    QString clock;            // LbTim and the session's time: "3:7" after 187 s
    double progress = 0;      // share of LbJdk's width for LbJdt (0..1)
    bool timeUp = false;      // the training time is over: Stop
};
// One tick: `elapsed` seconds of session time, rounded to whole seconds (halves to even).
VoucherTick VoucherClockTick(double elapsed, float trainMinutes);
