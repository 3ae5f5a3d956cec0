#pragma once
// The comprehensive drill's rules, without widgets: making a page of figures, what each key
// does in the entry pane, judging every typed character against the page the moment it is
// typed, the automatic line and page breaks, Backspace, the pages kept for review, and the
// texts the session clock shows.
//
// Typing is modelled here, not read back from the pane: each keystroke returns the one edit
// to make at the end of the entry pane and the one source character to recolour, so the
// window never re-reads or re-colours a whole page, and a keystroke costs the same on the
// last line of a page as on the first.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "core/counts.h"
#include "core/notice.h"

struct SessionResult;
struct SessionState;
class Random;
class Clock;

// ---- the page ------------------------------------------------------------------------

inline constexpr int kPageCharacters = 560;
inline constexpr int kLineCharacters = 80;
inline constexpr int kPageLines = 7;
// A line break is one character, so that entry position p faces source position p exactly
// as a QTextDocument counts positions.
inline constexpr char16_t kLineBreak = u'\n';

// The figures of one page: MakeDigitString() followed by one space, again and again until
// there are at least 560 characters; the first 560 of them.
QString PageFigures(const SessionState& s, Random& random);

// Figures as both panes show them: 7 lines of 80 characters, each line followed by a line
// break (567 characters). "1234 ..." -> "<80 chars>\n<80 chars>\n ... <80 chars>\n".
QString LayOutPage(const QString& figures);

// The page line: PageLine(2, 3) is "第2页，共3页".
QString PageLine(int page, int pageCount);

// ---- the entry pane ------------------------------------------------------------------

// The colour a source character shows: TextColour, RightColour or WrongColour.
enum class Verdict : uint8_t { Plain, Right, Wrong };

// A key that went down in the entry pane, as the window reads it from its key event.
struct EntryKey {
    int vk = 0;          // VirtualKeyCode(key, modifiers); 0 when the key has none
    QChar character;     // the character the key types; QChar() when it types none
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

// What one keystroke did. The entry pane changes only at its end: remove `removed`
// characters at `position`, then insert `inserted` there. At most one source character
// changes colour.
struct EntryChange {
    enum class Kind {
        Nothing,   // the key was discarded (or no session runs): change nothing
        Stop,      // F4 in the entry pane: run the Stop command
        Typed,     // a character was judged and entered (a wrong one as its mark)
        Deleted,   // Backspace, or "-"
        NewPage,   // the last character of the page was judged: show the next page
                   // (source(), an empty entry pane, pageLine()) instead of an edit
    };
    Kind kind = Kind::Nothing;
    int position = 0;
    int removed = 0;
    QString inserted;
    int sourceIndex = -1;               // -1: no source character changes colour
    Verdict verdict = Verdict::Plain;   // the colour it takes
    bool countsChanged = false;         // refresh RightCountText / WrongCountText / AccuracyText
};

// The wrong marks put in place of a wrong character: "×" when the typed or the source
// character is not a single-byte one (typed through an input method), "*" otherwise.
QString WrongMark(QChar typed, QChar source);

// One session of the drill: the page on screen, its judging, and every page made so far.
// The entry pane only mirrors entry(): the window lets no key, paste, drop or undo edit it
// directly, hands every key to key() and applies the returned edit, with the insertion
// point kept at the end.
class ComprehensiveSheet {
public:
    // The sheet draws pages with `random`, reseeded from `clock` for every page.
    ComprehensiveSheet(SessionState& state, Random& random, const Clock& clock);

    // Start: counts and score to 0, every kept page dropped, page 1 made; judging runs.
    void startSession();
    // The same with a first page already laid out (LayOutPage), for tests and benchmarks.
    void startSession(const QString& firstPage);
    // Stop: judging stops. The page on screen is kept as it stands, for review.
    void finishSession();
    bool running() const { return running_; }
    // The session's counts, score and time (the clock's beat sets the score and the time;
    // a test may set any of them).
    const SessionCounts& counts() const { return counts_; }
    SessionCounts& counts() { return counts_; }

    // The next page: the generator is reseeded from the time of day, and the page just
    // finished stays kept as it was typed.
    void makePage();
    // The next page from text already laid out (LayOutPage: lines that each end with a line
    // break), for tests and benchmarks.
    void makePage(const QString& pageText);

    // A key in the entry pane, with the pane's key-down and key-press rules: F4 stops; a key
    // with Ctrl or Alt held types nothing (no copy, find, paste or cut); Enter and "+" type a
    // space; the keypad's decimal key types "." whatever its layout sends; "-" and Backspace
    // delete; space, ".", digits and input-method characters are judged; the rest is
    // discarded.
    EntryChange key(const EntryKey& k);
    // A character that reached the pane (a key's, or one of an input method's committed
    // text), judged against the source character it faces:
    //  - right: entered as typed, RightColour, the right count + 1;
    //  - wrong: WrongMark entered instead, WrongColour, the wrong count + 1.
    // After the 80th character of a line a line break is added, never judged. After the
    // last character of the page the next page is made. Where a line break was taken back,
    // the line break is put back first, so the character faces the next line's first one.
    EntryChange type(QChar c);
    // Backspace: a line break alone goes (no count changes); otherwise the last character
    // goes, a mark lowering the wrong count and a right character the right count (never below 0),
    // and its source character returns to TextColour. Nothing typed: nothing happens.
    EntryChange backspace();

    // The page on screen ("" before the first page). References stay valid until the next
    // page is made.
    const QString& source() const;
    const QString& entry() const;
    // Entry positions judged so far: every character typed is judged at once, so all of them.
    int judgedLength() const { return int(entry().size()); }
    // The colour of source character i on the page on screen (for a repaint, say after a
    // new colour scheme); Plain for a line break or outside the page.
    Verdict verdict(int sourceIndex) const;

    // Pages made in this session; the page on screen is the last of them.
    int pageCount() const { return int(pages_.size()); }
    // "第n页，共n页" for the page on screen.
    QString pageLine() const { return PageLine(pageCount(), pageCount()); }

    // Review: page n (1..pageCount()) as it was shown and typed, as plain text (wrong marks
    // and line breaks kept). Every page the session made is kept, however many; "" outside.
    QString sourcePage(int page) const;
    QString typedPage(int page) const;

private:
    struct Page {
        QString source;
        QString typed;   // the entry pane's text, line breaks included
    };
    void resetSession();

    SessionState& s_;
    Random& random_;
    const Clock& clock_;
    SessionCounts counts_;
    // Every page made in this session, in order; the last one is on screen.
    std::vector<Page> pages_;
    std::vector<Verdict> verdicts_;   // per source character of the page on screen
    bool running_ = false;
};

// ---- labels and the session clock ----------------------------------------------------

// lbZq, LbCw, LbZQL: "√12", "×3", "准确率:80%" (one decimal at most). The accuracy is ""
// while nothing is counted, as at Start, rather than a figure left from deleted characters.
QString RightCountText(const SessionCounts& counts);
QString WrongCountText(const SessionCounts& counts);
QString AccuracyText(const SessionCounts& counts);

// What one beat of the 1000 ms session clock shows.
struct ClockReading {
    bool textsChanged = false;   // false at 0 s: the three texts stay as they are
    QString speed;               // LbSd "速度 52.5"
    QString score;               // LbFs "分数 47.3"
    QString time;                // LbTim "时间 1:5|5"
    double progress = 0;         // share of the training time used, 0 to 1: LbJdt's width
    bool timeUp = false;         // the training time is used up: run Stop
};

// A clock beat `elapsedSeconds` into the session. Speed is characters per minute and the
// score the right characters' share of it, both to one decimal:
//   speed  = Int((right + wrong) / minutes × 10 + 0.5) / 10
//   score = Int(S / 10 × right / (right + wrong) × 10 + 0.5) / 10, S = Int(speed × 10 + 0.5)
// The score is 0 while nothing is counted; the counts' time becomes the clock's "m:s", the
// elapsed time rounded to whole seconds (halves to even) before it is split into m and s, at
// every reading (0:0 at none). `trainMinutes` is the training time.
ClockReading ClockTick(SessionCounts& counts, float trainMinutes, double elapsedSeconds);

// ---- Start ---------------------------------------------------------------------------

// Start's time check on the time box: at least 1 minute, or Start is refused with a message
// box and the box is set back to "5".
struct TimeCheck {
    bool accepted = false;
    QString message;   // "请设置好时间" when refused
    QString title;     // "错误", with an error icon
    QString timeBox;   // "5": the box's new text when refused
};
// Sets gTrainMinutes when accepted; a refused Start changes nothing in the session record.
TimeCheck CheckTrainingTime(SessionState& s, const QString& timeBoxText);

// Start's figure settings from the lists' texts and positions: gRangeName, gIntDigits
// ("0-随机" gives 0), gDecDigits ("9-随机" gives 9) and both positions.
void ReadFigureSettings(SessionState& s, const QString& rangeText, const QString& intDigitsText, int intIndex,
                        const QString& decDigitsText, int decIndex);

// The settings lists: ComFw (the five key ranges, then 针对练习, and 教师指定 when the teacher
// chose pairs for the student's class), ComZs, ComXs.
QStringList RangeEntries(bool teacherFocus = false);
QStringList IntDigitEntries();
QStringList DecDigitEntries();

// LbTs: the opening text in pieces of 35 characters, each followed by an empty line.
QString OpeningText();

// ---- colours ---------------------------------------------------------------------------

// A colour scheme of ComBackColor, colours as 0xRRGGBB (QColor(QRgb) takes them as they are).
struct ColourScheme {
    QString name;
    uint32_t back = 0;             // BackColour: both panes and the notice panel
    bool backIsTitleBar = false;   // BackColour is the system's active-title-bar colour instead
    uint32_t text = 0;             // TextColour: untyped source characters, typed text
    uint32_t right = 0;            // RightColour
    uint32_t wrong = 0;            // WrongColour
};
// "白色", "黑色", "深蓝色", "浅蓝色", in the list's order.
const std::array<ColourScheme, 4>& ColourSchemes();
// The window opens with "黑色".
inline constexpr int kOpeningColourScheme = 1;

// ---- end panel -------------------------------------------------------------------------

// Stop's panel: "游戏结束", " 范围：…", "得分： …分。", "√　12×　3", "用时：" + the clock's
// caption; the answers none and "再见".
Notice EndNotice(const SessionResult& result, const QString& clockCaption);
