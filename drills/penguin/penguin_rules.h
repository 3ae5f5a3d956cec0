#pragma once
// The penguin game's rules, without widgets: the settings a game starts from, the penguins
// with their figures, places and colours, the tick that moves them, judging the entry box,
// levels, the clock and the end of a game. The window shows what PenguinGame holds and
// passes key presses, text changes and ticks in; it decides nothing itself.
//
// Places and sizes are in twips (15 twips = 1 pixel), as the window is laid out.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

#include "core/counts.h"
#include "core/notice.h"

struct SessionState;
class Random;

namespace PenguinField {
constexpr int kWidthTw = 15390;        // the window: penguins moving right escape past it
constexpr int kTopTw = 585;            // below the status bar FraZt: where penguins moving down start
constexpr int kBottomTw = 9510;        // the entry holder FrSr's top: penguins moving down escape past it
constexpr int kFigureWidthTw = 1425;   // LbZm(i)
constexpr int kFigureHeightTw = 285;
constexpr int kPictureWidthTw = 1800;  // ImgQe(i), placed up and left of its figure
constexpr int kPictureHeightTw = 1845;
constexpr int kPictureLeftOffsetTw = 195;
constexpr int kPictureTopOffsetTw = 255;
constexpr int kLeftStartTw = kWidthTw - 200;   // a penguin moving left shows 200 twips at first
constexpr int kProgressFrameWidthTw = 5040;    // LbJdk
constexpr int kEntryHolderLeftTw = 5025;       // FrSr
constexpr int kEntryHolderWidthTw = 2115;
constexpr int kEntryHolderHeightTw = 450;
constexpr int kMaxPenguins = 8;
constexpr int kTopLevel = 10;
// The fastest tick the game runs at. The speed rule falls to 85 ms at level 10 with one
// penguin and keeps falling as that level's score grows; below this a penguin would cross
// the field in a few seconds, and at 0 the timer would not tick at all.
constexpr int kFastestTickMs = 50;
}   // namespace PenguinField

// The settings panel's lists, in their order (the window fills its drop-down lists from these).
namespace PenguinLists {
inline const QStringList Modes{QStringLiteral("通关模式"), QStringLiteral("限时模式")};               // ComMs
inline const QStringList Ranges{QStringLiteral("随机"), QStringLiteral("垂直单指"), QStringLiteral("0+垂直单指"),
                                QStringLiteral("水平"), QStringLiteral("0+水平")};                      // ComFw
inline const QStringList IntDigits{QStringLiteral("0-随机"), QStringLiteral("7"), QStringLiteral("6"),
                                   QStringLiteral("5"),      QStringLiteral("4"), QStringLiteral("3"),
                                   QStringLiteral("2"),      QStringLiteral("1")};                      // ComZs
inline const QStringList DecDigits{QStringLiteral("9-随机"), QStringLiteral("2"), QStringLiteral("1"),
                                   QStringLiteral("0")};                                                // ComXs
inline const QStringList Counts{QStringLiteral("0-随机"), QStringLiteral("1"), QStringLiteral("2"),
                                QStringLiteral("3"),      QStringLiteral("4"), QStringLiteral("5")};    // ComSL
inline const QStringList Directions{QStringLiteral("随机"), QStringLiteral("往下"), QStringLiteral("往右"),
                                    QStringLiteral("往左")};                                            // ComFx
}   // namespace PenguinLists

// What the settings panel shows: list positions (into PenguinLists) and the minutes box.
// A position outside its list counts as entry 0.
struct PenguinPanel {
    int mode = 0;        // ComMs: 0 level mode, 1 time-limit mode
    int range = 0;       // ComFw
    int intDigits = 0;   // ComZs
    int decDigits = 0;   // ComXs
    int count = 0;       // ComSL
    int direction = 0;   // ComFx: 0 random, 1 down, 2 right, 3 left
    QString minutes = QStringLiteral("5");   // txtSj
    int firstLevel = 1;  // the level a game starts on (an exam may set a later one)
};

// Settings (F1): the panel as it is now, remembered in the session record for a later cancel.
void RememberPenguinPanel(SessionState& s, const PenguinPanel& panel);
// Cancel: the panel as it was remembered (a window that has remembered nothing yet keeps its
// panel as it is). A penguin count of 6 to 8 (left by a game with
// "0-随机", which draws up to 8) selects "0-随机"; any other position outside its list, and
// the range when nothing was remembered, keep what `current` shows.
PenguinPanel RestoredPenguinPanel(const SessionState& s, const PenguinPanel& current);

// Why Start cannot begin this game, or "" when it can: a time-limit game needs a training
// time above 0 minutes, or it would never end.
QString PenguinStartRefusal(const PenguinPanel& panel);

// The level score that passes level L: 20 × 2^(L − 1) (20, 40, 80 ... 10240 at level 10).
int LevelThreshold(int level);

// The speed rule: interval of the next tick in ms,
//   (550 − 50 × gLevel) + 5 × (I + D) + 50 × (gItemCount − 1) − (levelScore \ 20)
// with I = 6 for random integer digits (gIntDigits 0), D = 1 for random decimals (gDecDigits 9),
// "\" truncating toward zero. Never below PenguinField::kFastestTickMs.
// Level 1, one penguin, random digits, level score 0: 500 + 35 = 535; level score −25: 536.
int TickIntervalMs(const SessionState& s, int levelScore);

// ---- the entry box ----

// What a typed character does in the entry box: digits, "." and Backspace pass, "-" deletes
// the character before the caret, everything else ("+" and Enter among them) is dropped.
enum class EntryCharacter { Pass, Drop, Backspace };
EntryCharacter FilterEntryCharacter(QChar c);

// What a key pressed in the entry box does, by virtual-key code. Navigation keys are handed
// on as the keypad digit on the same key (Page Up → keypad 9 = 105 ...); they type nothing.
struct PenguinEntryKey {
    enum class Action { None, WrongEntry, NumLockPenalty, Replaced };
    Action action = Action::None;
    int vk = 0;   // the key code the box goes on with (the replacement for Replaced)
};
PenguinEntryKey PenguinEntryKeyDown(int vk);

// ---- the penguins ----

enum class Heading : int16_t { Down = 1, Right = 2, Left = 3 };

struct FigureColour {
    int red = 0, green = 0, blue = 0;
};

struct Penguin {
    QString figure;     // LbZm(i): the text to type
    int left = 0;       // LbZm(i)'s top-left corner, twips
    int top = 0;
    Heading heading = Heading::Down;
    FigureColour colour;
    int pictureLeft() const { return left - PenguinField::kPictureLeftOffsetTw; }   // ImgQe(i)
    int pictureTop() const { return top - PenguinField::kPictureTopOffsetTw; }
};

// The texts of the status bar as the window shows them.
struct PenguinStatus {
    QString score = QStringLiteral("0分");     // LbFs
    QString right = QStringLiteral("√:");      // LabZq
    QString wrong = QStringLiteral("×:");      // LabCw
    QString escaped = QStringLiteral("↓:");    // LabPao
    QString level = QStringLiteral("第1关");   // LbGuan
    QString clock;                             // LbTim
    double progress = 0;                       // LbJdt's share of LbJdk, 0..1
    int progressWidthTw = 15;                  // LbJdt's width
};

// How a tick ended.
enum class PenguinTickEnd {
    GoesOn,            // the game runs on at `intervalMs`
    LevelPassed,       // level mode, levels 1..9: "过关通告" (the window holds the clock, hides ImgCmd(2))
    AllLevelsPassed,   // level mode, level 10: "通关公告" (the window holds the clock, hides ImgCmd(2))
    LevelFailed,       // level mode: "失败通告" (the window holds the clock)
    GameOver,          // "游戏结束": the commands take the state Stop gives them
};

struct PenguinTickResult {
    PenguinTickEnd end = PenguinTickEnd::GoesOn;
    Notice notice;        // to show unless the game goes on
    uint32_t remade = 0;  // bit i: penguin i escaped this tick and was made anew
    int intervalMs = 0;   // the timer's interval from now on
};

// The pause notice of this game ("暂停公告").
Notice PenguinPauseNotice();

// The message Num Lock shows at window level.
inline const QString kNumLockMessage = QStringLiteral("您按了Num Lock键，炸死了。");

// One game, from Start to its end, and the state the window shows between games. The
// session clock belongs to the window's frame: it alone holds the clock, for a pause and for
// a level notice this game's tick raises, and releases it on the answer that goes on, so held
// time is skipped exactly once. The game gets its reading with every beat, and is told when
// the session holds and goes on (nothing is judged meanwhile).
class PenguinGame {
public:
    PenguinGame(SessionState& state, Random& random);

    // Start: the panel's settings into the session record, counts and the key record
    // emptied, level 1, the first interval, every penguin made; the session clock starts
    // from nothing.
    void start(const PenguinPanel& panel);
    // One tick of Timer1: the penguins move, escapes are charged, then levels, clock and
    // progress; an end of level or game stops the timer and returns the notice. Does nothing
    // once the game has ended. A tick under a passed level's notice (the notice was paused
    // over and then answered "继续玩") plays on, so the notice comes back while the level
    // score still passes.
    // `sessionSeconds` is the session clock's reading at this beat.
    PenguinTickResult tick(double sessionSeconds);
    // Stop (F4, "不玩了"): nothing more is judged.
    void stop();
    // The session holds (a pause, a notice, the settings panel) and goes on: nothing is
    // judged in between.
    void hold() { held_ = true; }
    void release() { held_ = false; }

    // The text of the entry box changed: the first penguin whose figure equals the trimmed
    // text is hit. Returns its number, or -1. On a hit the window empties the box and shows
    // the penguin anew. Judges only while the game runs and the clock is not held.
    int textChanged(QStringView boxText);
    // Enter or keypad "+": the box's text is a wrong entry (also when empty). Returns true
    // when it was judged; the window then empties the box.
    bool wrongEntry(const QString& boxText);
    // Num Lock pressed in the entry box (after the window-level part): 20 more points off.
    bool numLockInBox();
    // Num Lock at window level, in every state: 20 points off. Returns the message to show.
    QString numLockAtWindow();

    // Notice answers, once the clock goes on. Each returns false, doing nothing, when the
    // last notice did not offer it.
    bool nextLevel();   // "下一关": penguins 1.. made anew, level + 1
    bool retry();       // "重新来": the same level goes on

    // The game was started and has not ended (a level notice does not end it).
    bool inGame() const { return inGame_; }
    // Entries are judged and Num Lock in the box is charged only now.
    bool judging() const;
    int penguinCount() const { return static_cast<int>(penguins_.size()); }
    const Penguin& penguin(int i) const { return penguins_[static_cast<size_t>(i)]; }
    // Gives penguin i this figure, keeping its place and colour (a replay, a test).
    void setFigure(int i, const QString& figure);
    const QStringList& keyRecord() const { return record_; }   // List1
    const PenguinStatus& status() const { return status_; }
    // The game's counts, score and time (a test or a benchmark may set them).
    const SessionCounts& counts() const { return counts_; }
    SessionCounts& counts() { return counts_; }
    int intervalMs() const { return interval_; }
    int levelScore() const { return levelScore_; }
    int32_t escapedCount() const { return escaped_; }
    int directionSetting() const { return directionSetting_; }
    double elapsed() const { return elapsed_; }
    double levelStartElapsed() const { return levelStartElapsed_; }

private:
    void makePenguin(int i);   // CsZf(i)
    uint32_t moveStep();
    void updateClock(double sessionSeconds);
    PenguinTickResult gameOver(PenguinTickResult r);
    Notice levelPassedNotice() const;
    Notice levelFailedNotice() const;
    void showScore();
    void showLevel();

    SessionState& s_;
    Random& random_;
    SessionCounts counts_;
    bool inGame_ = false;
    bool held_ = false;
    PenguinTickEnd lastNotice_ = PenguinTickEnd::GoesOn;
    std::vector<Penguin> penguins_;
    QStringList record_;
    PenguinStatus status_;
    int16_t levelScore_ = 0;
    int32_t escaped_ = 0;
    int directionSetting_ = 0;
    double elapsed_ = 0;
    double levelStartElapsed_ = 0;
    int64_t shownSecond_ = -1;   // the whole second LbTim shows, so a tick rebuilds it only when it changes
    int interval_ = 0;
};
