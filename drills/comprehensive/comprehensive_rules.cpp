#include "drills/comprehensive/comprehensive_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/clock.h"
#include "core/counts.h"
#include "core/digit_string.h"
#include "core/key_pairs.h"
#include "core/keys.h"
#include "core/random.h"
#include "core/session_result.h"
#include "core/session_state.h"
#include "core/text_format.h"

namespace {
constexpr char16_t kStar = u'*';
constexpr char16_t kCross = u'×';

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// More than one byte in the Chinese system code page: what an input method types. The
// pages themselves hold digits, "." and spaces only.
bool isDoubleByte(QChar c) { return c.unicode() > 0x7F || c.unicode() == 0; }

// What the pane takes at all: the page's own characters, and what an input method commits
// (judged wrong, as "×"). A surrogate pair counts once, by its first half.
bool typeable(QChar c)
{
    return c == u' ' || c == u'.' || isDigit(c) || (c.unicode() >= 0xA0 && !c.isLowSurrogate());
}

bool isMark(QChar c) { return c == kStar || c == kCross; }

// Each deleted character lowers its count once, and a count never goes below 0.
void lowerCount(int16_t& count)
{
    if (count > 0)
        AddToCount(count, -1);
}

// The score is worked out afresh on every beat, within the limits every score keeps.
void setScore(float& score, double value)
{
    score = 0;
    AddToScore(score, value);
}
}   // namespace

// ---- the page ----------------------------------------------------------------------------

QString PageFigures(const SessionState& s, Random& random)
{
    QString figures;
    figures.reserve(kPageCharacters + 16);
    while (figures.size() < kPageCharacters) {
        figures += MakeDigitString(s, random);
        figures += u' ';
    }
    figures.truncate(kPageCharacters);
    return figures;
}

QString LayOutPage(const QString& figures)
{
    QString page;
    page.reserve(kPageLines * (kLineCharacters + 1));
    for (int line = 0; line < kPageLines; ++line) {
        page += figures.mid(line * kLineCharacters, kLineCharacters);
        page += QChar(kLineBreak);
    }
    return page;
}

QString PageLine(int page, int pageCount)
{
    return QStringLiteral("第") + QString::number(page) + QStringLiteral("页，共") + QString::number(pageCount) +
           QStringLiteral("页");
}

QString WrongMark(QChar typed, QChar source)
{
    return QString(isDoubleByte(typed) || isDoubleByte(source) ? QChar(kCross) : QChar(kStar));
}

// ---- the sheet ---------------------------------------------------------------------------

ComprehensiveSheet::ComprehensiveSheet(SessionState& state, Random& random, const Clock& clock)
    : s_(state), random_(random), clock_(clock)
{
}

void ComprehensiveSheet::resetSession()
{
    counts_.right = 0;
    counts_.wrong = 0;
    counts_.score = 0;
    pages_.clear();
    running_ = true;
}

void ComprehensiveSheet::startSession()
{
    resetSession();
    makePage();
}

void ComprehensiveSheet::startSession(const QString& firstPage)
{
    resetSession();
    makePage(firstPage);
}

void ComprehensiveSheet::finishSession() { running_ = false; }

void ComprehensiveSheet::makePage()
{
    random_.seed(clock_.secondsSinceMidnight());
    makePage(LayOutPage(PageFigures(s_, random_)));
}

void ComprehensiveSheet::makePage(const QString& pageText)
{
    // The finished page stays in the list as it was typed; nothing is copied.
    pages_.push_back(Page{pageText, QString()});
    pages_.back().typed.reserve(pageText.size());
    verdicts_.assign(static_cast<size_t>(pageText.size()), Verdict::Plain);
}

const QString& ComprehensiveSheet::source() const
{
    static const QString none;
    return pages_.empty() ? none : pages_.back().source;
}

const QString& ComprehensiveSheet::entry() const
{
    static const QString none;
    return pages_.empty() ? none : pages_.back().typed;
}

EntryChange ComprehensiveSheet::key(const EntryKey& k)
{
    if (k.vk == Vk::F4) {
        EntryChange stop;
        stop.kind = EntryChange::Kind::Stop;
        return stop;
    }
    // Copy, find, paste, cut, undo and every other shortcut: only what is typed reaches the page.
    if (k.ctrl || k.alt)
        return {};
    if (k.vk == Vk::Back || k.character == QChar(8) || k.character == u'-')
        return backspace();
    QChar c = k.character;
    if (k.vk == Vk::Return || c == u'\r' || c == u'\n' || c == u'+')
        c = u' ';
    else if (k.vk == Vk::Decimal)   // a keypad that sends "," for its decimal key
        c = u'.';
    return type(c);
}

EntryChange ComprehensiveSheet::type(QChar c)
{
    if (!running_ || pages_.empty() || !typeable(c))
        return {};
    Page& page = pages_.back();
    const QString& source = page.source;
    EntryChange change;
    change.kind = EntryChange::Kind::Typed;
    change.position = int(page.typed.size());
    int at = change.position;
    // A line break taken back with Backspace goes back before the next character: the
    // student carries on with the next line, and entry position p keeps facing source p.
    if (at < source.size() && source[at] == kLineBreak) {
        change.inserted += QChar(kLineBreak);
        ++at;
    }
    if (at >= source.size())
        return {};

    const QChar expected = source[at];
    Verdict verdict = Verdict::Right;
    if (c == expected) {
        AddToCount(counts_.right, 1);
        change.inserted += c;
    } else {
        verdict = Verdict::Wrong;
        AddToCount(counts_.wrong, 1);
        change.inserted += WrongMark(c, expected);
    }
    verdicts_[static_cast<size_t>(at)] = verdict;
    change.sourceIndex = at;
    change.verdict = verdict;
    change.countsChanged = true;

    // Line end: the entry breaks where the source does. Line breaks are never judged.
    const qsizetype n = at + 1;
    if (n >= source.size() || source[n] == kLineBreak)
        change.inserted += QChar(kLineBreak);
    page.typed += change.inserted;

    // Page end: the last character of the last line has been judged.
    if (n >= source.size() - 1) {
        makePage();
        EntryChange next;
        next.kind = EntryChange::Kind::NewPage;
        next.countsChanged = true;
        return next;
    }
    return change;
}

EntryChange ComprehensiveSheet::backspace()
{
    if (!running_ || pages_.empty() || pages_.back().typed.isEmpty())
        return {};
    QString& typed = pages_.back().typed;
    const int at = int(typed.size()) - 1;
    const QChar last = typed[at];
    typed.chop(1);

    EntryChange change;
    change.kind = EntryChange::Kind::Deleted;
    change.position = at;
    change.removed = 1;
    if (last == kLineBreak)   // the line break alone; no count changes
        return change;

    lowerCount(isMark(last) ? counts_.wrong : counts_.right);
    verdicts_[static_cast<size_t>(at)] = Verdict::Plain;
    change.sourceIndex = at;
    change.verdict = Verdict::Plain;
    change.countsChanged = true;
    return change;
}

Verdict ComprehensiveSheet::verdict(int sourceIndex) const
{
    if (sourceIndex < 0 || static_cast<size_t>(sourceIndex) >= verdicts_.size())
        return Verdict::Plain;
    return verdicts_[static_cast<size_t>(sourceIndex)];
}

QString ComprehensiveSheet::sourcePage(int page) const
{
    if (page < 1 || page > pageCount())
        return {};
    return pages_[static_cast<size_t>(page - 1)].source;
}

QString ComprehensiveSheet::typedPage(int page) const
{
    if (page < 1 || page > pageCount())
        return {};
    return pages_[static_cast<size_t>(page - 1)].typed;
}

// ---- labels and the session clock ------------------------------------------------------

QString RightCountText(const SessionCounts& c) { return QStringLiteral("√") + QString::number(c.right); }

QString WrongCountText(const SessionCounts& c) { return QStringLiteral("×") + QString::number(c.wrong); }

QString AccuracyText(const SessionCounts& c)
{
    const int counted = int(c.right) + int(c.wrong);
    if (counted < 1)
        return {};
    const double percent = std::floor(double(c.right) / counted * 1000 + 0.5) / 10;
    return QStringLiteral("准确率:") + ShortestDecimal(percent) + QStringLiteral("%");
}

ClockReading ClockTick(SessionCounts& c, float trainMinutes, double elapsed)
{
    ClockReading r;
    // Rounded before it is split, so 119.6 s reads 2:0 and not 1:0. Set at every reading, so
    // a session stopped before its first second records its own time, not the last one's.
    c.duration = DurationText(RoundHalfEven(std::max(elapsed, 0.0)));
    if (elapsed > 0) {
        const double minutes = elapsed / 60;
        const int counted = int(c.right) + int(c.wrong);
        if (minutes != 0) {
            const double tenths = std::floor(counted / minutes * 10 + 0.5);   // S
            r.speed = QStringLiteral("速度 ") + ShortestDecimal(tenths / 10);
            // Nothing counted (every character deleted again) scores nothing.
            const double score =
                counted > 0 ? std::floor(tenths / 10 * c.right / counted * 10 + 0.5) / 10 : 0.0;
            setScore(c.score, score);
        } else {
            r.speed = QStringLiteral("速度 0");
        }
        r.score = QStringLiteral("分数 ") + ShortestDecimal(c.score);
        r.time = QStringLiteral("时间 ") + c.duration + QStringLiteral("|") + ShortestDecimal(trainMinutes);
        r.textsChanged = true;
    }
    const double total = double(trainMinutes) * 60;
    const double progress = total > 0 ? elapsed / total : 1.0;   // no training time: over at once
    r.timeUp = progress >= 1;
    r.progress = std::clamp(progress, 0.0, 1.0);
    return r;
}

// ---- Start -------------------------------------------------------------------------------

TimeCheck CheckTrainingTime(SessionState& s, const QString& timeBoxText)
{
    constexpr double most = std::numeric_limits<float>::max();
    const auto minutes = static_cast<float>(std::clamp(NumericValue(timeBoxText), -most, most));
    if (!(minutes >= 1))
        return {false, QStringLiteral("请设置好时间"), QStringLiteral("错误"), QStringLiteral("5")};
    s.gTrainMinutes = minutes;
    return {true, {}, {}, {}};
}

void ReadFigureSettings(SessionState& s, const QString& rangeText, const QString& intDigitsText, int intIndex,
                        const QString& decDigitsText, int decIndex)
{
    s.gDecDigits = WholeNumber16(decDigitsText);
    s.gIntDigits = WholeNumber16(intDigitsText);
    s.gDecDigitsIndex = static_cast<int16_t>(decIndex);
    s.gIntDigitsIndex = static_cast<int16_t>(intIndex);
    s.gRangeName = rangeText;
}

QStringList RangeEntries(bool teacherFocus)
{
    QStringList entries{QStringLiteral("随机"), QStringLiteral("垂直单指"), QStringLiteral("0+垂直单指"),
                        QStringLiteral("水平"), QStringLiteral("0+水平"), kFocusRangeName};
    if (teacherFocus)
        entries << kTeacherRangeName;
    return entries;
}

QStringList IntDigitEntries()
{
    return {QStringLiteral("0-随机"), QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("5"),
            QStringLiteral("4"),      QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")};
}

QStringList DecDigitEntries()
{
    return {QStringLiteral("9-随机"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")};
}

QString OpeningText()
{
    return TextInPieces(
        QStringLiteral("能来本系统的朋友，肯定身手不凡，按照上面显示的内容，录入对应数据，打错打对，都会有提示，"
                       "如果想修改，可以按退格键←，数字之间的空格可以用回车或空格来解决，系统为你计时，提供实时速度，"
                       "进步条显示你所用时间情况，时间到了，训练自动结束，如果不想完了，按F4也能结束，成绩写进历史记录，"
                       "祝您越打越起劲。"),
        35);
}

// ---- colours -------------------------------------------------------------------------------

const std::array<ColourScheme, 4>& ColourSchemes()
{
    constexpr uint32_t white = 0xFFFFFF, black = 0x000000, right = 0xC0C000, wrong = 0xFF0000;
    static const std::array<ColourScheme, 4> schemes{{
        {QStringLiteral("白色"), white, false, black, right, wrong},
        {QStringLiteral("黑色"), black, false, white, right, wrong},
        {QStringLiteral("深蓝色"), 0, true, white, right, wrong},
        {QStringLiteral("浅蓝色"), 0x80BBF8, false, black, right, wrong},
    }};
    return schemes;
}

// ---- end panel -------------------------------------------------------------------------------

Notice EndNotice(const SessionResult& r, const QString& clockCaption)
{
    Notice n;
    n.title = QStringLiteral("游戏结束");
    n.lines = {QStringLiteral(" 范围：") + r.rangeName,
               QStringLiteral("得分： ") + ShortestDecimal(r.score) + QStringLiteral("分。"),
               QStringLiteral("√　") + QString::number(r.rightCount) + QStringLiteral("×　") +
                   QString::number(r.wrongCount),
               QStringLiteral("用时：") + clockCaption};
    n.answers = {Answer::None, Answer::Farewell};
    return n;
}
