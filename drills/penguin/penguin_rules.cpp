/*
 * Implements the rules of the penguin drill: penguins carrying digit strings drift across a field,
 * and typing a penguin's figure scores it. Free functions move the settings panel to and from
 * SessionState, derive the level thresholds and the tick speed, and classify entry-box characters
 * and keys. PenguinGame::start reads the panel into the shared SessionState s_, which later
 * formulas read back, and then makes the first penguins. After that, each tick moves the penguins,
 * checks the level score, updates the clock and progress, and returns the next interval. Entry
 * calls score only while judging() holds, and nextLevel or retry clear the notice a tick raised.
 */
#include "drills/penguin/penguin_rules.h"

#include <algorithm>
#include <limits>

#include "core/counts.h"
#include "core/digit_string.h"
#include "core/game_notices.h"
#include "core/keys.h"
#include "core/random.h"
#include "core/session_state.h"
#include "core/text_format.h"

using namespace PenguinField;

namespace {
// The blank after the marks of the running counters is the ideographic space.
const QString kRightMark = QStringLiteral("√　");
const QString kWrongMark = QStringLiteral("×　");
const QString kEscapedMark = QStringLiteral("↓　");

// An out-of-range position falls back to the first entry. An empty list yields an empty QString,
// because QStringList::value returns a default value when the index is out of range.
QString listText(const QStringList& list, int position)
{
    return list.value(position >= 0 && position < list.size() ? position : 0);
}

// Any invalid position, such as -1 or list.size(), becomes 0 rather than the nearest valid
// position.
int positionIn(const QStringList& list, int position)
{
    return position >= 0 && position < list.size() ? position : 0;
}

// For example, level 3 gives "第3关".
QString levelCaption(int level)
{
    return QStringLiteral("第") + ShortestDecimal(level) + QStringLiteral("关");
}

// Position 1 of PenguinLists::Modes is the time-limit mode, which PenguinStartRefusal also checks.
bool timeLimitMode(const SessionState& s)
{
    return s.gGameMode == 1;
}
}   // namespace

// ---- settings ----

void RememberPenguinPanel(SessionState& s, const PenguinPanel& panel)
{
    // Stores list positions, not the values they show. The range is kept twice: as its name, and
    // as a one-based number in RangeNames[0]. For example, range position 2 is stored as "3".
    s.gGameMode = static_cast<int16_t>(positionIn(PenguinLists::Modes, panel.mode));
    const int range = positionIn(PenguinLists::Ranges, panel.range);
    s.gRangeName = PenguinLists::Ranges[range];
    s.RangeNames[0] = ShortestDecimal(range + 1);
    s.gItemCount = static_cast<int16_t>(positionIn(PenguinLists::Counts, panel.count));
    s.gDecDigitsIndex = static_cast<int16_t>(positionIn(PenguinLists::DecDigits, panel.decDigits));
    s.gIntDigitsIndex = static_cast<int16_t>(positionIn(PenguinLists::IntDigits, panel.intDigits));
    s.gTrainMinutes = static_cast<float>(NumericValue(panel.minutes));
}

// Each field is taken from the state only when it is a valid list position; otherwise the current
// panel value is kept. Fields not read here, such as the direction, stay as they are in current.
PenguinPanel RestoredPenguinPanel(const SessionState& s, const PenguinPanel& current)
{
    const auto within = [](const QStringList& list, int position, int otherwise) {
        return position >= 0 && position < list.size() ? position : otherwise;
    };
    PenguinPanel p = current;
    p.mode = within(PenguinLists::Modes, s.gGameMode, current.mode);
    if (!s.RangeNames[0].isEmpty())
        p.range = within(PenguinLists::Ranges, WholeNumber16(s.RangeNames[0]) - 1, current.range);
    p.decDigits = within(PenguinLists::DecDigits, s.gDecDigitsIndex, current.decDigits);
    // Counts beyond the list come only from "0-随机", which draws up to 8 penguins.
    p.count = s.gItemCount >= PenguinLists::Counts.size() && s.gItemCount <= kMaxPenguins
                  ? 0
                  : within(PenguinLists::Counts, s.gItemCount, current.count);
    p.intDigits = within(PenguinLists::IntDigits, s.gIntDigitsIndex, current.intDigits);
    // The minutes are always replaced, with no fallback.
    p.minutes = ShortestDecimal(s.gTrainMinutes);
    return p;
}

// An empty string means the game may start. The negated comparison refuses every value that does
// not compare greater than zero, including zero itself.
QString PenguinStartRefusal(const PenguinPanel& panel)
{
    if (positionIn(PenguinLists::Modes, panel.mode) == 1 && !(NumericValue(panel.minutes) > 0))
        return QStringLiteral("限时模式的训练时间必须大于0分钟，请按F1在参数设置中填写训练分钟数。");
    return {};
}

// ---- speed and levels ----

int LevelThreshold(int level)
{
    // The threshold doubles with each level. Level 1 needs 20, level 2 needs 40, and level 3 needs
    // 80.
    const int l = std::clamp(level, 1, 30);
    return 20 * (1 << (l - 1));
}

int TickIntervalMs(const SessionState& s, int levelScore)
{
    // An integer-digit setting of 0 is priced as 6 digits, and a decimal setting of 9 as 1 digit.
    // For example, level 2 with 3 and 2 digits, 4 penguins and a level score of 45 gives 450 + 25
    // + 150 - 2 = 623 ms. A negative level score slows the ticks: -25 adds 1 ms.
    const int intDigits = s.gIntDigits == 0 ? 6 : s.gIntDigits;
    const int decDigits = s.gDecDigits == 9 ? 1 : s.gDecDigits;
    const int interval = (550 - 50 * s.gLevel) + 5 * (intDigits + decDigits) + 50 * (s.gItemCount - 1)
                         - levelScore / 20;   // C++ division truncates toward zero, as "\" does
    return std::max(interval, kFastestTickMs);
}

Notice PenguinPauseNotice() { return PauseNotice(QStringLiteral("回车继续，ESC结束")); }

// ---- the entry box ----

EntryCharacter FilterEntryCharacter(QChar c)
{
    // Backspace, the dot and the digits pass. A minus sign acts as backspace, and every other
    // character is dropped.
    if (c == QChar(8) || c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
        return EntryCharacter::Pass;
    if (c == QLatin1Char('-'))
        return EntryCharacter::Backspace;
    return EntryCharacter::Drop;
}

PenguinEntryKey PenguinEntryKeyDown(int vk)
{
    using A = PenguinEntryKey::Action;
    // Return and the keypad plus count as a wrong entry. The navigation keys, which the keypad
    // sends with Num Lock off, are replaced by the digit keys at the same keypad places, for
    // example Home by 7 and PageDown by 3.
    switch (vk) {
    case Vk::Return:
    case Vk::Add: return {A::WrongEntry, vk};
    case Vk::NumLock: return {A::NumLockPenalty, vk};
    case Vk::Prior: return {A::Replaced, Vk::Numpad0 + 9};
    case Vk::Next: return {A::Replaced, Vk::Numpad0 + 3};
    case Vk::End: return {A::Replaced, Vk::Numpad0 + 1};
    case Vk::Home: return {A::Replaced, Vk::Numpad0 + 7};
    case Vk::Left: return {A::Replaced, Vk::Numpad0 + 4};
    case Vk::Up: return {A::Replaced, Vk::Numpad0 + 8};
    case Vk::Right: return {A::Replaced, Vk::Numpad0 + 6};
    case Vk::Down: return {A::Replaced, Vk::Numpad0 + 2};
    case Vk::Insert: return {A::Replaced, Vk::Numpad0};
    default: return {A::None, vk};
    }
}

// ---- the game ----

PenguinGame::PenguinGame(SessionState& state, Random& random)
    : s_(state), random_(random)
{
}

void PenguinGame::start(const PenguinPanel& panel)
{
    // The settings, in the order the panel is read.
    s_.gGameMode = static_cast<int16_t>(positionIn(PenguinLists::Modes, panel.mode));
    const int range = positionIn(PenguinLists::Ranges, panel.range);
    s_.gRangeName = PenguinLists::Ranges[range];
    s_.RangeNames[0] = ShortestDecimal(range + 1);
    s_.gTrainMinutes = static_cast<float>(NumericValue(panel.minutes));
    s_.gIntDigits = WholeNumber16(listText(PenguinLists::IntDigits, panel.intDigits));
    s_.gDecDigits = WholeNumber16(listText(PenguinLists::DecDigits, panel.decDigits));
    s_.gDecDigitsIndex = static_cast<int16_t>(positionIn(PenguinLists::DecDigits, panel.decDigits));
    s_.gIntDigitsIndex = static_cast<int16_t>(positionIn(PenguinLists::IntDigits, panel.intDigits));
    directionSetting_ = positionIn(PenguinLists::Directions, panel.direction);
    // A count of 0 from the list means a random count.
    int count = WholeNumber16(listText(PenguinLists::Counts, panel.count));
    if (count == 0)
        count = RandomBelow(random_, 8) + 1;   // 1 to 8, more than the list offers
    s_.gItemCount = static_cast<int16_t>(std::clamp(count, 1, kMaxPenguins));

    // Counters, key record, the first level.
    levelStartElapsed_ = 0;
    elapsed_ = 0;
    levelScore_ = 0;
    counts_.score = 0;
    counts_.right = 0;
    counts_.wrong = 0;
    escaped_ = 0;
    record_.clear();
    // firstLevel is clamped so the caption, threshold and speed formulas see a level from 1 to
    // kTopLevel.
    s_.gLevel = static_cast<int16_t>(std::clamp(panel.firstLevel, 1, kTopLevel));
    status_.level = levelCaption(s_.gLevel);
    // The key record of each game opens with the caption of its first level.
    record_ << status_.level;
    status_.score = QStringLiteral("0分");
    status_.right = QStringLiteral("√ 0");
    status_.wrong = QStringLiteral("× 0");
    status_.escaped = QStringLiteral("↓ 0");
    status_.progress = 0;
    status_.progressWidthTw = 1;
    // The clock starts from nothing, so a game ended before its first tick does not show or
    // record the previous game's time.
    shownSecond_ = -1;
    updateClock(0);

    // This must follow the settings above, because TickIntervalMs reads gLevel, gItemCount and the
    // digit counts from s_.
    interval_ = TickIntervalMs(s_, levelScore_);

    // The vector is sized to the count before makePenguin indexes into it.
    penguins_.assign(static_cast<size_t>(s_.gItemCount), Penguin{});
    for (int i = 0; i < s_.gItemCount; ++i)
        makePenguin(i);

    inGame_ = true;
    held_ = false;
    lastNotice_ = PenguinTickEnd::GoesOn;
}

void PenguinGame::makePenguin(int i)
{
    Penguin& p = penguins_[static_cast<size_t>(i)];
    // A direction setting of 0 draws a random heading from 1 to 3.
    p.heading = static_cast<Heading>(directionSetting_ != 0 ? directionSetting_ : RandomBelow(random_, 3) + 1);
    switch (p.heading) {
    case Heading::Down:
        p.top = kTopTw;
        p.left = RandomBelow(random_, kWidthTw - kFigureWidthTw);
        break;
    case Heading::Right:
    case Heading::Left:
        // Sideways penguins start at an edge, at a random height that keeps them at least 400
        // twips above kBottomTw.
        p.left = p.heading == Heading::Right ? 0 : kLeftStartTw;
        p.top = RandomBelow(random_, kBottomTw - kTopTw - 400) + kTopTw;
        break;
    }
    p.figure = MakeDigitString(s_, random_);
    p.colour.red = RandomBelow(random_, 156);
    p.colour.green = RandomBelow(random_, 155);
    p.colour.blue = RandomBelow(random_, 155);
}

void PenguinGame::setFigure(int i, const QString& figure)
{
    // Out-of-range indexes are ignored.
    if (i >= 0 && i < penguinCount())
        penguins_[static_cast<size_t>(i)].figure = figure;
}

// Each penguin moves 50 to 99 twips. A penguin escapes once it passes the bottom or right edge, or
// once its whole figure is past the left edge. Each escape costs one point of score and one of
// level score. The result has bit i set for each penguin remade; for example, escapes of penguins
// 0 and 2 give 5.
uint32_t PenguinGame::moveStep()
{
    uint32_t remade = 0;
    const int n = penguinCount();
    for (int i = 0; i < n; ++i) {
        Penguin& p = penguins_[static_cast<size_t>(i)];
        const int step = RandomBelow(random_, 50) + 50;
        bool escaped = false;
        switch (p.heading) {
        case Heading::Down:
            p.top += step;
            escaped = p.top > kBottomTw;
            break;
        case Heading::Right:
            p.left += step;
            escaped = p.left > kWidthTw;
            break;
        case Heading::Left:
            p.left -= step;
            escaped = p.left < -kFigureWidthTw;
            break;
        }
        if (!escaped)
            continue;
        // The escape counter stops at the int32 maximum instead of wrapping.
        if (escaped_ < std::numeric_limits<int32_t>::max())
            ++escaped_;
        AddToScore(counts_.score, -1);
        AddToCount(levelScore_, -1);
        // The escaped figure goes into the record before its new one replaces it.
        record_ << kEscapedMark + QStringLiteral(" -1 ") + p.figure;
        showScore();
        status_.escaped = kEscapedMark + ShortestDecimal(escaped_);
        makePenguin(i);
        remade |= 1u << i;
    }
    return remade;
}

// The interval is returned even when no game runs, so the caller always has a timer length. The
// order is: move, then the level check, then the clock, then progress.
PenguinTickResult PenguinGame::tick(double sessionSeconds)
{
    PenguinTickResult r;
    r.intervalMs = interval_;
    if (!inGame_)
        return r;
    lastNotice_ = PenguinTickEnd::GoesOn;
    r.remade = moveStep();

    const int threshold = LevelThreshold(s_.gLevel);
    // A notice returns before updateClock, so elapsed_ still holds the previous tick's time.
    // levelPassedNotice relies on this.
    if (levelScore_ >= threshold) {
        if (!timeLimitMode(s_)) {
            if (s_.gLevel >= kTopLevel) {
                r.end = PenguinTickEnd::AllLevelsPassed;
                r.notice.title = QStringLiteral("通关公告");
                r.notice.lines = {QStringLiteral("您太厉害了。"), QStringLiteral("居然全部通关了。"), QString(), QString()};
                r.notice.answers = {Answer::None, Answer::Quit};
            } else {
                r.end = PenguinTickEnd::LevelPassed;
                r.notice = levelPassedNotice();
                levelStartElapsed_ = elapsed_;
            }
            lastNotice_ = r.end;
            return r;
        }
        // Time-limit mode climbs on without a notice; past the top level a level starts
        // again at the top, where the speed rule and the 16-bit level score still hold.
        levelScore_ = 0;
        if (s_.gLevel < kTopLevel)
            ++s_.gLevel;
        showLevel();
    } else if (levelScore_ < -4 && s_.gLevel > 1) {
        if (!timeLimitMode(s_)) {
            r.end = PenguinTickEnd::LevelFailed;
            r.notice = levelFailedNotice();
            lastNotice_ = r.end;
            levelScore_ = 0;
            if (counts_.score < 0)
                counts_.score = 0;
            showScore();
            return r;
        }
        // Fall back one level, keeping the shortfall against that level's full threshold.
        AddToCount(levelScore_, LevelThreshold(s_.gLevel - 1));
        --s_.gLevel;
        showLevel();
        if (counts_.score < 0)
            counts_.score = 0;
        showScore();
    } else if (counts_.score < -10) {
        return gameOver(r);
    }

    updateClock(sessionSeconds);

    double p = 0;
    // Outside time-limit mode, progress is the share of the threshold, for example 30 of 80 is
    // 0.375. In time-limit mode it is the share of the training time, for example 90 s of 5
    // minutes is 0.3. A share of 1 or more ends the game.
    if (!timeLimitMode(s_)) {
        p = double(levelScore_) / threshold;
    } else if (s_.gTrainMinutes > 0) {
        p = elapsed_ / (double(s_.gTrainMinutes) * 60.0);
        if (p >= 1)
            return gameOver(r);
    }
    status_.progress = std::clamp(p, 0.0, 1.0);
    // The bar width follows the clamped progress, so a negative level score shows an empty bar.
    status_.progressWidthTw = static_cast<int>(RoundHalfEven(kProgressFrameWidthTw * status_.progress));

    interval_ = TickIntervalMs(s_, levelScore_);
    r.intervalMs = interval_;
    return r;
}

// Seconds are rounded half-to-even, and negative values become 0. The texts are rebuilt only when
// the whole second changes; start sets shownSecond_ to -1 so the first call always writes them.
void PenguinGame::updateClock(double sessionSeconds)
{
    elapsed_ = sessionSeconds;
    const int64_t t = std::max<int64_t>(RoundHalfEven(elapsed_), 0);
    if (t == shownSecond_)
        return;
    shownSecond_ = t;
    counts_.duration = DurationText(t);
    status_.clock = counts_.duration + QStringLiteral(" / ") + ShortestDecimal(s_.gTrainMinutes);
}

PenguinTickResult PenguinGame::gameOver(PenguinTickResult r)
{
    // Clearing inGame_ makes later ticks return at once and stops judging().
    inGame_ = false;
    lastNotice_ = PenguinTickEnd::GameOver;
    r.end = PenguinTickEnd::GameOver;
    r.notice = GameOverNotice(levelCaption(s_.gLevel), ShortestDecimal(counts_.score),
                              kRightMark + ShortestDecimal(counts_.right) + kWrongMark +
                                  ShortestDecimal(counts_.wrong) + kEscapedMark + ShortestDecimal(escaped_),
                              status_.clock);
    return r;
}

Notice PenguinGame::levelPassedNotice() const
{
    // Time in this level, up to the clock step of the tick before.
    const int64_t u = std::max<int64_t>(RoundHalfEven(elapsed_ - levelStartElapsed_), 0);
    return LevelPassedNotice(levelCaption(s_.gLevel),
                             {LevelTimeLine(u), LevelScoreLine(ShortestDecimal(int(levelScore_)))});
}

Notice PenguinGame::levelFailedNotice() const { return LevelFailedNotice(levelCaption(s_.gLevel)); }

void PenguinGame::stop()
{
    inGame_ = false;
}

bool PenguinGame::judging() const
{
    // A level notice the last beat raised stands until its answer.
    return inGame_ && lastNotice_ == PenguinTickEnd::GoesOn && !held_;
}

// The trimmed box text is compared with each figure, and the first exact match wins. It returns
// the index of the penguin remade, or -1. A partial entry matches nothing and costs nothing; only
// wrongEntry penalises.
int PenguinGame::textChanged(QStringView boxText)
{
    if (!judging())
        return -1;
    const QStringView s = boxText.trimmed();
    // An emptied box is no entry, even against a figure the generator left empty.
    if (s.isEmpty())
        return -1;
    const int n = penguinCount();
    for (int i = 0; i < n; ++i) {
        if (penguins_[static_cast<size_t>(i)].figure != s)
            continue;
        AddToScore(counts_.score, 1);
        AddToCount(counts_.right, 1);
        AddToCount(levelScore_, 1);
        // The record keeps the box text untrimmed.
        record_ << QStringLiteral("√ +1 ") + boxText.toString();
        showScore();
        status_.right = kRightMark + ShortestDecimal(int(counts_.right));
        makePenguin(i);
        return i;
    }
    return -1;
}

bool PenguinGame::wrongEntry(const QString& boxText)
{
    if (!judging())
        return false;
    record_ << QStringLiteral("× -1 ") + boxText;
    AddToScore(counts_.score, -1);
    AddToCount(counts_.wrong, 1);
    AddToCount(levelScore_, -1);
    showScore();
    status_.wrong = kWrongMark + ShortestDecimal(int(counts_.wrong));
    return true;
}

bool PenguinGame::numLockInBox()
{
    if (!judging())
        return false;
    // Num Lock costs 20 points of score but only one point of level score.
    AddToScore(counts_.score, -20);
    record_ << QStringLiteral("× -20 Num Lock ");
    AddToCount(counts_.wrong, 1);
    AddToCount(levelScore_, -1);
    showScore();
    status_.wrong = kWrongMark + ShortestDecimal(int(counts_.wrong));
    return true;
}

// This runs without the judging() check and touches only the score. It adds no record line and no
// wrong count.
QString PenguinGame::numLockAtWindow()
{
    AddToScore(counts_.score, -20);
    // The score shown follows every change of the score.
    showScore();
    return kNumLockMessage;
}

bool PenguinGame::nextLevel()
{
    // This is accepted only as the answer to a LevelPassed notice.
    if (!inGame_ || lastNotice_ != PenguinTickEnd::LevelPassed)
        return false;
    // Penguins from index 1 onward get new figures and places, while penguin 0 keeps its own.
    for (int i = 1; i < penguinCount(); ++i)
        makePenguin(i);
    lastNotice_ = PenguinTickEnd::GoesOn;
    levelScore_ = 0;
    // The level stops at kTopLevel. The level score is still reset, so the top level starts over.
    if (s_.gLevel < kTopLevel)
        ++s_.gLevel;
    showLevel();
    return true;
}

bool PenguinGame::retry()
{
    // Only the notice is cleared. tick has already zeroed the level score and lifted a negative
    // score to 0.
    if (!inGame_ || lastNotice_ != PenguinTickEnd::LevelFailed)
        return false;
    lastNotice_ = PenguinTickEnd::GoesOn;
    return true;
}

void PenguinGame::showScore()
{
    status_.score = ShortestDecimal(counts_.score) + QStringLiteral("分");
}

void PenguinGame::showLevel()
{
    status_.level = levelCaption(s_.gLevel);
}
