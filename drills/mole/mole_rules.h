#pragma once
// The whack-a-mole game's rules, without widgets: the symbols the keys stand for, the field
// and where its cells lie, the moles (which symbol, which cell, which colour), the 500 ms
// tick (start delay, escapes, levels, notices, clock, progress, stay time) and the judging
// of one key. The window only mirrors this state and plays the cues it reports.
#include <QChar>
#include <QString>
#include <QStringView>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/counts.h"
#include "core/notice.h"
#include "drills/mole/field_cells.h"

struct SessionState;
class Random;
class Clock;

// The game's own key groups, 1..8 (index 0 is empty). A mole's symbol is the p-th
// character of one group. Private to this game: the figure generator's KeyGroups differ.
inline constexpr std::array<std::u16string_view, 9> MoleKeyGroups = {
    u"",
    u"0147.",
    u"0258/",
    u"0369.*",
    u"\u251B\uFF0B\uFF0D/*.",   // ┛＋－/*.
    u"0123\u251B",               // 0123┛
    u"0456\uFF0B",               // 0456＋
    u"0789\uFF0D",               // 0789－
    u"0123456789.\u251B\uFF0B\uFF0D*/",
};

// The symbol a key code stands for: "0".."9", ".", "*", "/", "＋", "－", "┛" (Enter), "num"
// (Num Lock), or "" for a key this game does not judge. Digits count alike on the keypad
// with Num Lock on (keypad 7 = 103) or off (Home = 36) and on the main keyboard (55).
QString KeySymbol(int vk);

// The keypad's cell on the field with fixed placement: "5" stands in cell 14, "0" in
// cell 25, Enter's "┛" in 28. -1 for a character that is no mole symbol.
int KeypadCell(QChar symbol);

// The field's cell places (twips) for a placement: 0 fixed (the keypad picture), 1 random
// (the open field). Only cells 10, 25 and 16 move; cell 16 is moved by the fixed layout
// only and keeps that place in a later random game, as a window's labels do.
void LayOutField(CellPlaces& cells, int placement);

// "\image\MouseMap1.jpg" (fixed) or "\image\MouseMap2.jpg" (random), beside the program.
// The folder is written as it lies on disk: "Image" would not be found where names differ
// by case.
QString FieldPicture(int placement);

// Points a level asks for: 20 × 2^(level − 1), so 20 at level 1 and 10240 at level 10.
int LevelTarget(int level);

// How long a mole may stand, in ms: 3000 − 220 × (level − 1) + 320 × (moles − 1) −
// (levelScore \ 20), with \ truncating toward zero, as 16-bit arithmetic gives it.
// Level 1 with one mole: 3000; with three: 3640; level 10, one mole: 1020, and 1010 once
// the level's score reaches 200.
int MoleStayTime(int level, int moleCount, int levelScore);

// The level a time-limit game stops rising at. Higher levels would give a stay time
// below nothing, and every mole would escape at every tick.
inline constexpr int kTopLevel = 10;

// The most moles a game has.
inline constexpr int kMaxMoles = 3;

// One mole slot. Until a game spawns into a slot it keeps the last game's values (an
// empty symbol and cell 0 in a new window), and those still count as taken.
struct MoleRecord {
    int16_t Cell = 0;     // 0..35
    QChar Symbol;         // null while the slot never held a mole
    double ShownAt = 0;   // steady clock reading when the mole appeared
};

// The colour a cell's caption was last given; None is the label's own colour.
enum class CellColour : uint8_t { None, Black, Red, Blue };

// The settings a game starts from, as the panel shows them.
struct MoleSettings {
    int mode = 0;                       // "训练模式": 0 通关模式 (levels), 1 限时模式 (time limit)
    QString rangeName;                  // "数字范围" text: "随机", "垂直单指", ...
    int rangePosition = 0;              // its list position
    QString minutesText = QStringLiteral("5");   // the minutes box
    QString countText = QStringLiteral("1");     // "地鼠数量": "1", "2", "3" or "0-随机"
    int placement = 0;                  // "出现位置": 0 固定, 1 随机
    int firstLevel = 1;                 // the level a game starts on (an exam may set a later one)
};

// The wave cues a call asked for, in the order they are to be played ("\sound\chord.wav",
// "\sound\0.wav", ...; paths below the program folder). Kept without allocating.
class MoleCues {
public:
    static constexpr int kCapacity = 4;   // a hit (2), or a tick or start with 3 spawns
    const QString* begin() const { return waves_.data(); }
    const QString* end() const { return waves_.data() + count_; }
    int size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    QStringList toList() const { return QStringList(begin(), end()); }
    void clear() { count_ = 0; }
    void add(const QString& wave)
    {
        if (count_ < kCapacity)
            waves_[static_cast<size_t>(count_++)] = wave;
    }

private:
    std::array<QString, kCapacity> waves_;
    int count_ = 0;
};

// What a tick ended in. Every end but None stops the tick: the window disables its timer,
// holds the session clock and shows the notice.
enum class TickEnd {
    None,           // the game goes on
    LevelCleared,   // "过关通告": 下一关 / 不玩了
    LevelFailed,    // "失败通告": 重新来 / 不玩了
    AllClear,       // "通关公告", the tenth level cleared: the game has ended
    GameOver,       // score below −10: the game has ended
    TimeUp,         // the time limit reached: the game has ended
};

struct TickResult {
    TickEnd end = TickEnd::None;
    Notice notice;   // filled for every end but None
    // The session clock starts at this steady reading (the fourth beat of a game); the
    // frame that owns the clock starts it.
    std::optional<double> clockStartsAt;
    // The game is over (the menu takes its ended state; only 再见 answers).
    bool gameEnded() const { return end == TickEnd::AllClear || end == TickEnd::GameOver || end == TickEnd::TimeUp; }
};

// What a judged key did. Num Lock is always a Miss, and the window must swallow the key
// so that nothing else sees it.
enum class KeyVerdict { NotJudged, Hit, Miss };

// One window's game: the field, the mole slots, the key record and the state of the game
// being played. Lives as long as the window; each Start begins a new game on it.
class MoleGame {
public:
    // The session clock is the frame's: the game asks for it to start on its fourth beat
    // (TickResult::clockStartsAt) and reads it through each beat's argument.
    MoleGame(SessionState& state, Random& random, const Clock& clock);

    // ---- the game's steps (each reads the clock once and reports its cues in cues()) ----

    // Start: the settings into the session record (a count of 0 draws 1..3 moles), the
    // field laid out, counts and status texts reset, every mole spawned, the stay time of
    // level 1, and the start delay of three idle ticks. The key record is kept.
    void start(const MoleSettings& settings);
    // One 500 ms beat, in order: start delay, escapes, level check, clock, progress, stay time.
    // `sessionSeconds` is the session clock's reading at this beat.
    TickResult tick(double sessionSeconds);
    // One key of the game (only while the tick runs, the window decides that).
    KeyVerdict JudgeKey(int vk);
    // "下一关": every mole anew, the next level with its score from 0.
    void nextLevel();
    // "继续玩" and "重新来": the game goes on after being held for `heldSeconds` (a pause
    // or a notice). The moles stood still meanwhile, so that time does not count toward
    // their escape. (The frame releases the session clock itself.)
    void resume(double heldSeconds);
    // A mole in `slot` (1..MoleCount) gets a new symbol and cell.
    void SpawnMole(int slot);
    // Stop: the game is over; the moles stay where they stood, and neither a beat nor a key
    // changes anything until the next start.
    void stop();

    // ---- what the window mirrors ----
    const MoleCues& cues() const { return cues_; }

    int MoleCount() const { return moleCount_; }
    const MoleRecord& mole(int slot) const { return moles_[static_cast<size_t>(slot - 1)]; }
    int placement() const { return placement_; }
    const CellPlaces& cells() const { return cells_; }
    QChar cellSymbol(int cell) const { return captions_[static_cast<size_t>(cell)]; }
    QString cellCaption(int cell) const;   // the symbol, or "" when no mole stands there
    CellColour cellColour(int cell) const { return colours_[static_cast<size_t>(cell)]; }
    // The mole image of a slot: (cell left − 100, cell top − 90), and which of the two mole
    // pictures it takes (0 for an even cell, 1 for an odd one).
    CellPlace moleImagePlace(int slot) const;
    int molePicture(int slot) const { return mole(slot).Cell % 2; }

    // The key record ("√ +1 7", "× -1 7", "× -100 num", "7× -1 ↓ "): every game since the
    // window opened, oldest first; lines are only ever added at the end.
    const QStringList& keyRecord() const { return List1_; }

    // Status bar captions as last set.
    const QString& LbGuan() const { return lbGuan_; }   // "第1关"
    const QString& LbFs() const { return lbFs_; }       // "12分"
    const QString& LabZq() const { return labZq_; }     // "√0" at start, "√ 3" after a hit
    const QString& LabCw() const { return labCw_; }     // "×0" at start, "× 1" after a miss
    const QString& LabPao() const { return labPao_; }   // "↓ 0" at start, "2 ↓" after an escape
    const QString& LbTim() const { return lbTim_; }     // "1:5 / 5"
    // The progress bar's share of its frame, 0..1.
    double progress() const { return progress_; }

    // The game's counts, score and time (a test or a benchmark may set them).
    const SessionCounts& counts() const { return counts_; }
    SessionCounts& counts() { return counts_; }
    int TickCount() const { return tickCount_; }
    int StayTime() const { return stayTime_; }
    int LevelScore() const { return levelScore_; }
    int EscapedCount() const { return escapedCount_; }
    double Elapsed() const { return elapsed_; }
    double LevelStartElapsed() const { return levelStartElapsed_; }

private:
    void spawn(int slot, double now);
    QChar drawSymbol();
    int drawCell(int slot);
    void colourHint();
    void escape(int slot, double now);
    void hit(int slot, const QString& symbol, double now);
    void miss(int vk, const QString& symbol);
    // "第3关": the level played, as the status bar and the notices name it.
    QString levelCaption() const;
    void setLevelCaption();
    void setScoreCaption();
    bool levelCheck(TickResult& result);
    void updateClockTexts(double sessionSeconds);
    bool updateProgress(TickResult& result);
    bool symbolTaken(QChar symbol) const;
    bool cellTaken(int slot, int cell) const;
    Notice gameOverNotice() const;
    Notice timeUpNotice() const;
    static Notice allClearNotice();
    Notice levelClearedNotice() const;
    Notice levelFailedNotice() const;

    SessionState& s_;
    Random& random_;
    const Clock& clock_;
    SessionCounts counts_;

    CellPlaces cells_ = kFieldCells;
    std::array<QChar, 36> captions_{};
    std::array<CellColour, 36> colours_{};
    std::array<MoleRecord, kMaxMoles> moles_{};
    MoleCues cues_;
    QStringList List1_;

    bool inGame_ = false;   // from start until a notice that ends the game
    int range_ = 0;         // the range's way of drawing a symbol, fixed for a game
    int placement_ = 0;
    int16_t moleCount_ = 0;
    int16_t tickCount_ = 0;
    int32_t stayTime_ = 0;
    int16_t levelScore_ = 0;
    int32_t escapedCount_ = 0;
    double elapsed_ = 0;
    double levelStartElapsed_ = 0;
    int64_t clockSeconds_ = -1;   // the whole seconds LbTim shows, so it is rebuilt once a second
    double progress_ = 0;

    QString lbGuan_, lbFs_, labZq_, labCw_, labPao_, lbTim_;
};
