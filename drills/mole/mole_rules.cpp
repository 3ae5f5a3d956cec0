/*
 * Implements the whack-a-mole rules without widgets: key codes become symbols, each range draws
 * mole symbols from MoleKeyGroups, and each symbol lands on a field cell by the keypad map or at
 * random. A MoleGame runs as start, then 500 ms ticks and judged keys, and the window answers a
 * tick's end with nextLevel, resume or stop. Each step clears the cue list first, so the window
 * plays only that step's waves before mirroring the captions, colours and status texts. Each point
 * won or lost moves both the session score and the level score; levelCheck compares the level
 * score with LevelTarget, and MoleStayTime shortens as it grows.
 */
#include "drills/mole/mole_rules.h"

#include <QStringBuilder>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/clock.h"
#include "core/counts.h"
#include "core/game_notices.h"
#include "core/keys.h"
#include "core/random.h"
#include "core/session_clock.h"
#include "core/session_state.h"
#include "core/text_format.h"

namespace {

// These characters must match what KeySymbol returns and what MoleKeyGroups holds, or a pressed
// key's symbol would never equal a mole's symbol.
constexpr char16_t kEnterSymbol = u'\u251B';   // ┛
constexpr char16_t kPlusSymbol = u'\uFF0B';    // ＋
constexpr char16_t kMinusSymbol = u'\uFF0D';   // －

// How a range draws a symbol: which groups, which positions in them.
enum Range { Everything, Columns, ZeroColumns, Rows, ZeroRows };

// Matches the panel's text exactly, so a name with any other spelling falls through to Everything
// and draws from all 16 symbols.
Range RangeOf(const QString& name)
{
    if (name == QStringView(u"垂直单指"))
        return Columns;
    if (name == QStringView(u"0+垂直单指"))
        return ZeroColumns;
    if (name == QStringView(u"水平"))
        return Rows;
    if (name == QStringView(u"0+水平"))
        return ZeroRows;
    return Everything;   // "随机", and any range this game has no groups for
}

QString SpawnCue() { return QStringLiteral("\\sound\\0.wav"); }
QString HitCue() { return QStringLiteral("\\sound\\chord.wav"); }
QString MissCue() { return QStringLiteral("\\sound\\1.wav"); }

QString Number(int value) { return QString::number(value); }

// Saturates rather than wraps: 40000 gives 32767 and -40000 gives -32768.
int16_t Clamp16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

}   // namespace

QString KeySymbol(int vk)
{
    // "num" is the only result longer than one character, which JudgeKey relies on so that Num
    // Lock can never hit a mole.
    switch (vk) {
    case Vk::Insert: case Vk::Digit0: case Vk::Numpad0: return QStringLiteral("0");
    case Vk::End: case Vk::Digit0 + 1: case Vk::Numpad0 + 1: return QStringLiteral("1");
    case Vk::Down: case Vk::Digit0 + 2: case Vk::Numpad0 + 2: return QStringLiteral("2");
    case Vk::Next: case Vk::Digit0 + 3: case Vk::Numpad0 + 3: return QStringLiteral("3");
    case Vk::Left: case Vk::Digit0 + 4: case Vk::Numpad0 + 4: return QStringLiteral("4");
    case Vk::Clear: case Vk::Digit0 + 5: case Vk::Numpad0 + 5: return QStringLiteral("5");
    case Vk::Right: case Vk::Digit0 + 6: case Vk::Numpad0 + 6: return QStringLiteral("6");
    case Vk::Home: case Vk::Digit0 + 7: case Vk::Numpad0 + 7: return QStringLiteral("7");
    case Vk::Up: case Vk::Digit0 + 8: case Vk::Numpad0 + 8: return QStringLiteral("8");
    case Vk::Prior: case Vk::Digit0 + 9: case Vk::Numpad0 + 9: return QStringLiteral("9");
    case Vk::Delete: case Vk::Decimal: case Vk::Oem3: return QStringLiteral(".");
    case Vk::Multiply: case Vk::Oem2: return QStringLiteral("*");
    case Vk::Divide: case 229: return QStringLiteral("/");   // 229: an input method's process key
    case Vk::Execute: case Vk::Add: return QStringLiteral("\uFF0B");
    case Vk::Subtract: case Vk::OemMinus: return QStringLiteral("\uFF0D");
    case Vk::Return: return QStringLiteral("\u251B");
    case Vk::NumLock: return QStringLiteral("num");
    default: return {};
    }
}

// Each cell is 6 * row + column on the field, so '5' at 14 is row 2, column 2; the cells are those
// listed in kKeypadFieldCellIndexes.
int KeypadCell(QChar symbol)
{
    switch (symbol.unicode()) {
    case u'/': return 2;
    case u'*': return 3;
    case kMinusSymbol: return 4;
    case u'7': return 7;
    case u'8': return 8;
    case u'9': return 9;
    case u'4': return 13;
    case u'5': return 14;
    case u'6': return 15;
    case kPlusSymbol: return 16;
    case u'1': return 19;
    case u'2': return 20;
    case u'3': return 21;
    case u'0': return 25;
    case u'.': return 27;
    case kEnterSymbol: return 28;
    default: return -1;
    }
}

// Only cells 9, 15 and 26 are read, and no branch moves them, so calling this again with the same
// placement gives the same places; with kFieldCells, cell 25 goes to (5325, 6170) for the fixed
// field and (4185, 5970) for the random one.
void LayOutField(CellPlaces& cells, int placement)
{
    constexpr int kCellWidth = 570;
    if (placement == 1) {
        cells[10][1] = cells[9][1];
        cells[25] = {4185, cells[26][1]};
        // Cell 16 stays where the last layout put it.
    } else {
        // Cell 9's top is 2295 in kFieldCells, so the fixed field puts cell 10's top at 2195.
        cells[10][1] = cells[9][1] - 100;
        cells[25] = {cells[26][0] - kCellWidth, cells[26][1] + 200};
        cells[16][1] = cells[15][1] - 200;
    }
}

QString FieldPicture(int placement)
{
    return placement == 1 ? QStringLiteral("\\image\\MouseMap2.jpg") : QStringLiteral("\\image\\MouseMap1.jpg");
}

// A level below 1 counts as level 1, so level 0 asks for 20 and level 3 for 20 << 2 = 80.
int LevelTarget(int level)
{
    // Beyond level 26 the target no longer fits; no game gets near (levels stop at 10).
    return 20 << (std::clamp(level, 1, 26) - 1);
}

int MoleStayTime(int level, int moleCount, int levelScore)
{
    // Integer division truncates toward zero, so a level score of -19 takes nothing off; level 2
    // with three moles and a score of 45 gives 3000 - 220 + 640 - 2 = 3418.
    const int64_t ms = 3000 - 220 * int64_t(level - 1) + 320 * int64_t(moleCount - 1) - levelScore / 20;
    return Clamp16(ms);
}

// ---- the game ----

MoleGame::MoleGame(SessionState& state, Random& random, const Clock& clock)
    : s_(state), random_(random), clock_(clock)
{
}

QString MoleGame::cellCaption(int cell) const
{
    // Captions hold a null QChar where no mole stands, which becomes the empty string here.
    const QChar c = cellSymbol(cell);
    return c.isNull() ? QString() : QString(c);
}

CellPlace MoleGame::moleImagePlace(int slot) const
{
    // Cell 14 at (6105, 3495) puts the mole image at (6005, 3405), so the caption sits on the
    // picture.
    const CellPlace& cell = cells_[static_cast<size_t>(mole(slot).Cell)];
    return {cell[0] - 100, cell[1] - 90};
}

void MoleGame::start(const MoleSettings& settings)
{
    cues_.clear();

    // The settings into the session record; "0-随机" draws the count here, before any mole.
    s_.gGameMode = settings.mode == 1 ? 1 : 0;
    s_.gRangeName = settings.rangeName;
    s_.RangeNames[0] = Number(settings.rangePosition + 1);
    s_.gTrainMinutes = static_cast<float>(NumericValue(settings.minutesText));
    // A count that reads as 0 draws a number from 1 to kMaxMoles; any other is clamped, so 5
    // becomes 3 and a negative count becomes 1.
    int count = WholeNumber16(settings.countText);
    if (count == 0)
        count = RandomBelow(random_, kMaxMoles) + 1;
    count = std::clamp(count, 1, kMaxMoles);
    s_.gItemCount = static_cast<int16_t>(count);
    s_.gDecDigitsIndex = static_cast<int16_t>(settings.placement);

    moleCount_ = static_cast<int16_t>(count);
    range_ = RangeOf(settings.rangeName);
    // Any placement other than 1 counts as the fixed keypad field.
    placement_ = settings.placement == 1 ? 1 : 0;
    LayOutField(cells_, placement_);
    // Clears every caption from the last game before any spawn, since spawn clears only the cell
    // its own slot last stood on.
    captions_.fill(QChar());

    levelScore_ = 0;
    counts_.score = 0;
    s_.gLevel = static_cast<int16_t>(std::clamp(settings.firstLevel, 1, kTopLevel));
    counts_.right = 0;
    counts_.wrong = 0;
    escapedCount_ = 0;

    setLevelCaption();
    labZq_ = QStringLiteral("√0");
    labCw_ = QStringLiteral("×0");
    labPao_ = QStringLiteral("↓ 0");
    lbFs_ = QStringLiteral("0分");
    // The clock reads from nothing until it starts, so a game that ends at the first
    // clock reading shows and records its own time, not the last game's.
    elapsed_ = 0;
    levelStartElapsed_ = 0;
    progress_ = 0;
    clockSeconds_ = 0;
    counts_.duration = DurationText(0);
    lbTim_ = counts_.duration + QStringLiteral(" / ") + ShortestDecimal(s_.gTrainMinutes);

    // One reading for every spawn, so all moles of a new game share their ShownAt.
    const double now = clock_.steadySeconds();
    for (int slot = 1; slot <= moleCount_; ++slot)
        spawn(slot, now);

    stayTime_ = MoleStayTime(s_.gLevel, moleCount_, 0);
    // tick counts up from -4 to give the start delay.
    tickCount_ = -4;
    inGame_ = true;
}

void MoleGame::SpawnMole(int slot)
{
    cues_.clear();
    // Slots past the game's mole count are ignored, so a stale slot from a larger earlier game
    // never comes back.
    if (slot < 1 || slot > moleCount_)
        return;
    spawn(slot, clock_.steadySeconds());
}

bool MoleGame::symbolTaken(QChar symbol) const
{
    // Checks this slot's own current symbol as well, so a respawned mole always changes symbol.
    for (int i = 0; i < moleCount_; ++i)
        if (moles_[static_cast<size_t>(i)].Symbol == symbol)
            return true;
    return false;
}

bool MoleGame::cellTaken(int slot, int cell) const
{
    // The slot's own cell is skipped, so a mole may reappear where it stood.
    for (int i = 0; i < moleCount_; ++i)
        if (i != slot - 1 && moles_[static_cast<size_t>(i)].Cell == cell)
            return true;
    return false;
}

QChar MoleGame::drawSymbol()
{
    // These defaults are what Everything and any unknown range use: group 8, all 16 symbols.
    int group = 8;
    int position = 1;
    switch (range_) {
    case Columns:
        group = RandomBelow(random_, 3) + 1;
        position = RandomBelow(random_, 4) + 2;
        break;
    case ZeroColumns:
        group = RandomBelow(random_, 4) + 1;
        position = RandomBelow(random_, 5) + 1;
        break;
    case Rows:
        group = RandomBelow(random_, 3) + 5;
        position = RandomBelow(random_, 3) + 2;
        break;
    case ZeroRows:
        group = RandomBelow(random_, 4) + 4;
        position = RandomBelow(random_, 5) + 1;
        break;
    default:
        position = RandomBelow(random_, 16) + 1;
        break;
    }
    // Each range keeps position within its groups: Rows draws groups 5 to 7 at positions 2 to 4,
    // giving 1 to 9 with no 0 or operator; a group draw of 1 and a position draw of 0 give group
    // 6, position 2, so '4'.
    const std::u16string_view text = MoleKeyGroups[static_cast<size_t>(group)];
    return QChar(text[static_cast<size_t>(position - 1)]);
}

int MoleGame::drawCell(int slot)
{
    // On the keypad field the cell follows the symbol, and symbols are distinct, so cells are
    // distinct too.
    if (placement_ != 1)
        return KeypadCell(mole(slot).Symbol);
    // The mole may come up where it stood, never on another mole.
    int cell = 0;
    do
        cell = RandomBelow(random_, 36);
    while (cellTaken(slot, cell));
    return cell;
}

void MoleGame::spawn(int slot, double now)
{
    // slot is 1-based; moles_ is indexed from 0.
    MoleRecord& m = moles_[static_cast<size_t>(slot - 1)];
    captions_[static_cast<size_t>(m.Cell)] = QChar();

    // Every range offers more symbols than there are moles, so the draw ends.
    QChar symbol;
    do
        symbol = drawSymbol();
    while (symbolTaken(symbol));
    m.Symbol = symbol;

    // drawCell runs after the new symbol is stored, because the keypad field reads it back through
    // mole(slot).
    m.Cell = static_cast<int16_t>(drawCell(slot));
    captions_[static_cast<size_t>(m.Cell)] = symbol;
    cues_.add(SpawnCue());
    m.ShownAt = now;
    colourHint();
}

// The oldest mole escapes first, so its symbol is red; the newest is black, a third blue.
void MoleGame::colourHint()
{
    if (moleCount_ < 2)
        return;
    // Comparisons are strict, so ties keep the lowest slot: when all moles share one reading, slot
    // 1 counts as both newest and oldest and its cell ends Red.
    int newest = 0;
    int oldest = 0;
    for (int i = 1; i < moleCount_; ++i) {
        const double shown = moles_[static_cast<size_t>(i)].ShownAt;
        if (shown > moles_[static_cast<size_t>(newest)].ShownAt)
            newest = i;
        if (shown < moles_[static_cast<size_t>(oldest)].ShownAt)
            oldest = i;
    }
    colours_[static_cast<size_t>(moles_[static_cast<size_t>(newest)].Cell)] = CellColour::Black;
    colours_[static_cast<size_t>(moles_[static_cast<size_t>(oldest)].Cell)] = CellColour::Red;
    // Only with three moles is there a middle one to mark Blue.
    if (moleCount_ == 3) {
        for (int i = 0; i < 3; ++i) {
            if (i != newest && i != oldest) {
                colours_[static_cast<size_t>(moles_[static_cast<size_t>(i)].Cell)] = CellColour::Blue;
                break;
            }
        }
    }
}

QString MoleGame::levelCaption() const { return u'第' % Number(s_.gLevel) % u'关'; }

void MoleGame::setLevelCaption() { lbGuan_ = levelCaption(); }

void MoleGame::setScoreCaption() { lbFs_ = ShortestDecimal(counts_.score) % u'分'; }

TickResult MoleGame::tick(double sessionSeconds)
{
    TickResult result;
    cues_.clear();
    if (!inGame_)
        return result;
    const double now = clock_.steadySeconds();

    // Three idle ticks, then the clock starts on the fourth; the fifth idles once more.
    if (tickCount_ < 1) {
        const int16_t before = tickCount_++;
        // tickCount_ reads -4, -3, -2 on the idle beats, -1 on the beat that starts the clock,
        // then 0 on one more idle beat, after which it stays at 1 and this block is skipped.
        if (before != -1)
            return result;
        result.clockStartsAt = now;
        sessionSeconds = 0;   // the clock starts from nothing at this beat
        levelStartElapsed_ = 0;
    }

    for (int slot = 1; slot <= moleCount_; ++slot) {
        const MoleRecord& m = mole(slot);
        // Slots that never held a mole have a null symbol and never escape.
        if (!m.Symbol.isNull() && SessionClock::Between(m.ShownAt, now) * 1000.0 >= stayTime_)
            escape(slot, now);
    }

    // Runs after the escapes, so a mole escaping this beat can push the level score below -3 and
    // fail the level on the same beat.
    if (levelCheck(result)) {
        if (result.gameEnded())
            inGame_ = false;
        return result;
    }

    updateClockTexts(sessionSeconds);
    if (updateProgress(result)) {
        inGame_ = false;
        return result;
    }

    // Recomputed every beat so that the next beat's escapes use the current level and score.
    stayTime_ = MoleStayTime(s_.gLevel, moleCount_, levelScore_);
    return result;
}

void MoleGame::escape(int slot, double now)
{
    const QChar symbol = mole(slot).Symbol;
    AddToScore(counts_.score, -1);
    AddToCount(levelScore_, -1);
    // Stops at the int32 maximum rather than overflowing.
    if (escapedCount_ < std::numeric_limits<int32_t>::max())
        ++escapedCount_;
    setScoreCaption();
    List1_.append(symbol % QStringLiteral("× -1 ↓ "));
    labPao_ = Number(escapedCount_) % QStringLiteral(" ↓");
    spawn(slot, now);
}

// The level's target reached, or missed by too much, or the whole game lost. True when
// the tick ends here with a notice.
bool MoleGame::levelCheck(TickResult& result)
{
    const int level = s_.gLevel;
    // For example, level 2 is cleared once the level score reaches 40.
    if (levelScore_ >= LevelTarget(level)) {
        if (s_.gGameMode == 0) {
            if (level >= kTopLevel) {
                result.end = TickEnd::AllClear;
                result.notice = allClearNotice();
            } else {
                result.end = TickEnd::LevelCleared;
                result.notice = levelClearedNotice();
                // elapsed_ still holds the previous beat's reading, since the clock texts are
                // updated after this check.
                levelStartElapsed_ = elapsed_;
            }
            return true;
        }
        // Time limit: up a level without a word; the top level starts over at its own target.
        levelScore_ = 0;
        if (level < kTopLevel)
            s_.gLevel = static_cast<int16_t>(level + 1);
        setLevelCaption();
        return false;
    }
    // Level 1 is never failed; there only a total score below -10 ends the game.
    if (levelScore_ < -3 && level > 1) {
        if (s_.gGameMode == 0) {
            result.end = TickEnd::LevelFailed;
            result.notice = levelFailedNotice();
            levelScore_ = 0;
        } else {
            // Down a level, starting half way to its target less what was lost here.
            s_.gLevel = static_cast<int16_t>(level - 1);
            // Twenty times 2^(level - 3) is half of the lower level's target: failing level 3 with
            // -4 leaves level 2 at 20 - 4 = 16, out of 40.
            levelScore_ = Clamp16(RoundHalfEven(20.0 * std::ldexp(1.0, level - 3) + levelScore_));
        }
        setLevelCaption();
        // A failed level also drops a negative total score back to 0, which keeps the game-over
        // test below from being met on that beat.
        if (counts_.score < 0) {
            counts_.score = 0;
            setScoreCaption();
        }
        return result.end != TickEnd::None;
    }
    // Uses the total score, not the level score.
    if (counts_.score < -10) {
        result.end = TickEnd::GameOver;
        result.notice = gameOverNotice();
        return true;
    }
    return false;
}

void MoleGame::updateClockTexts(double sessionSeconds)
{
    elapsed_ = sessionSeconds;
    // Whole seconds, so the texts change only when the rounded reading moves.
    const int64_t t = RoundHalfEven(elapsed_);
    if (t == clockSeconds_)
        return;   // the texts change once a second, the tick comes twice
    clockSeconds_ = t;
    counts_.duration = DurationText(t);
    lbTim_ = counts_.duration % QStringLiteral(" / ") % ShortestDecimal(s_.gTrainMinutes);
}

// True when the time limit has been reached.
bool MoleGame::updateProgress(TickResult& result)
{
    double f = 0;
    if (s_.gGameMode == 1) {
        const double limit = double(s_.gTrainMinutes) * 60.0;
        // A limit of no time at all is up at the first reading of the clock.
        f = limit > 0 ? elapsed_ / limit : 1.0;
        if (f >= 1) {
            result.end = TickEnd::TimeUp;
            result.notice = timeUpNotice();
            return true;
        }
    } else {
        // A negative level score clamps to an empty bar.
        f = double(levelScore_) / LevelTarget(s_.gLevel);
    }
    progress_ = std::clamp(f, 0.0, 1.0);
    return false;
}

KeyVerdict MoleGame::JudgeKey(int vk)
{
    cues_.clear();
    if (!inGame_)
        return KeyVerdict::NotJudged;
    const QString symbol = KeySymbol(vk);
    if (symbol.isEmpty())
        return KeyVerdict::NotJudged;
    // Only single-character symbols can match a mole; "num" goes straight to miss.
    if (symbol.size() == 1) {
        for (int slot = 1; slot <= moleCount_; ++slot) {
            // Symbols are distinct across slots, so at most one slot can match.
            if (mole(slot).Symbol == symbol.front()) {
                hit(slot, symbol, clock_.steadySeconds());
                return KeyVerdict::Hit;
            }
        }
    }
    // Keys with a symbol that no mole shows also land here, costing 1.
    miss(vk, symbol);
    return KeyVerdict::Miss;
}

void MoleGame::hit(int slot, const QString& symbol, double now)
{
    AddToScore(counts_.score, 1);
    AddToCount(levelScore_, 1);
    setScoreCaption();
    AddToCount(counts_.right, 1);
    labZq_ = QStringLiteral("√ ") % Number(counts_.right);
    List1_.append(QStringLiteral("√ +1 ") % symbol);
    cues_.add(HitCue());
    spawn(slot, now);
}

void MoleGame::miss(int vk, const QString& symbol)
{
    // Num Lock would turn the keypad's digits into arrows: it costs a hundred.
    const int penalty = vk == Vk::NumLock ? 100 : 1;
    AddToCount(counts_.wrong, 1);
    labCw_ = QStringLiteral("× ") % Number(counts_.wrong);
    AddToScore(counts_.score, -penalty);
    AddToCount(levelScore_, -penalty);
    setScoreCaption();
    List1_.append(QStringLiteral("× ") % Number(-penalty) % u' ' % symbol);
    cues_.add(MissCue());
}

void MoleGame::nextLevel()
{
    cues_.clear();
    // All moles respawn from one reading, as at start; stayTime_ is brought up to date by the next
    // tick.
    const double now = clock_.steadySeconds();
    for (int slot = 1; slot <= moleCount_; ++slot)
        spawn(slot, now);
    levelScore_ = 0;
    // Capped at kTopLevel, so a next level after the top repeats it.
    s_.gLevel = static_cast<int16_t>(std::min<int>(s_.gLevel + 1, kTopLevel));
    setLevelCaption();
}

void MoleGame::stop()
{
    cues_.clear();
    inGame_ = false;
}

void MoleGame::resume(double heldSeconds)
{
    cues_.clear();
    // Zero, negative or NaN durations leave the moles as they are.
    if (!(heldSeconds > 0))
        return;
    for (MoleRecord& m : moles_)
        m.ShownAt += heldSeconds;
}

// ---- notices ----

Notice MoleGame::levelClearedNotice() const
{
    // The level's time runs to the clock reading of the tick before.
    const int64_t t = RoundHalfEven(elapsed_ - levelStartElapsed_);
    return LevelPassedNotice(levelCaption(), {LevelScoreLine(Number(levelScore_)), LevelTimeLine(t)});
}

Notice MoleGame::allClearNotice() { return AllLevelsPassedNotice(); }

Notice MoleGame::levelFailedNotice() const { return LevelFailedNotice(levelCaption()); }

Notice MoleGame::gameOverNotice() const
{
    // Reuses the status bar's clock text as last set, so it shows the last whole second rounded.
    return GameOverNotice(levelCaption(), ShortestDecimal(counts_.score),
                          QStringLiteral("√ ") + Number(counts_.right) + QStringLiteral("× ") +
                              Number(counts_.wrong) + QStringLiteral("↓") + Number(escapedCount_),
                          lbTim_);
}

Notice MoleGame::timeUpNotice() const
{
    // The counts are spaced otherwise than at a game over.
    return GameOverNotice(levelCaption(), ShortestDecimal(counts_.score),
                          QStringLiteral("√ ") + Number(counts_.right) + QStringLiteral(" ×") +
                              Number(counts_.wrong) + QStringLiteral(" ↓") + Number(escapedCount_),
                          lbTim_);
}
