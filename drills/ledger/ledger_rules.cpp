/*
 * Formats ledger figures into grouped captions, sorts the characters and navigation keys typed in
 * a ledger cell, and keeps the sheet of cells that are judged as the student leaves them.
 * LedgerSheet::startSession clears the counts and kept pages, and makePage fills every cell with a
 * new figure and appends a page to pages_. leaveCell judges the cell or cells passed over and,
 * when wrapPending_ is set, makes the next page. enterCell first takes back a cell's earlier
 * verdict, so each cell counts once however often it is revisited. judge writes each verdict into
 * the counts, judgedTyping_ and the newest kept page.
 */
#include "drills/ledger/ledger_rules.h"

#include <algorithm>

#include "core/clock.h"
#include "core/counts.h"
#include "core/digit_string.h"
#include "core/keys.h"
#include "core/random.h"
#include "core/session_state.h"
#include "core/text_format.h"

namespace {
const QString kRight = QStringLiteral("√");
const QString kWrong = QStringLiteral("×");

// Adds one to a string of decimal digits, growing it on a carry out of the front.
QString incrementDigits(QString digits)
{
    // Runs from the last digit: each '9' becomes '0' and carries on, so "199" gives "200", and
    // "99" runs off the front and gives "100".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

// The digits 0 to 9 of a text. Other scripts' digits (Arabic-Indic, full-width) are left out
// with everything else: the rounding below counts on '0' to '9', and a caption shows only them.
QString digitsOnly(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}
}   // namespace

QString FormatFigure(const QString& figure)
{
    const qsizetype point = figure.indexOf(QLatin1Char('.'));
    const bool hasPoint = point >= 0;
    QString whole = digitsOnly(hasPoint ? figure.left(point) : figure);
    QString decimals = hasPoint ? digitsOnly(figure.mid(point + 1)) : QString();

    // Three decimal places at most, rounded; a carry runs into the whole part.
    if (decimals.size() > 3) {
        // Rounds half up on the fourth decimal: "23456" keeps "234", sees '5' and gives "235";
        // ".9995" gives "1000", whose last three digits stay and whose carry makes the whole part
        // "1".
        const bool up = decimals[3] >= QLatin1Char('5');
        decimals.truncate(3);
        if (up) {
            const QString bumped = incrementDigits(decimals);
            if (bumped.size() > 3) {   // .9995 -> 1.
                decimals = bumped.right(3);
                whole = incrementDigits(whole.isEmpty() ? QStringLiteral("0") : whole);
            } else {
                decimals = bumped;
            }
        }
    }
    // Trailing zeros go, so "2.50" shows "2.5" and "3.000" shows "3.", the point kept because the
    // figure had one.
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);

    // Leading zeros go too: "0.5" shows ".5" and "007" shows "7".
    qsizetype firstNonZero = 0;
    while (firstNonZero < whole.size() && whole[firstNonZero] == QLatin1Char('0'))
        ++firstNonZero;
    whole = whole.mid(firstNonZero);

    QString grouped;
    // A comma falls wherever a multiple of three digits remains: "1234567" gets them before i = 1
    // and i = 4, giving "1,234,567".
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += whole[i];
    }
    if (hasPoint)
        grouped += QLatin1Char('.') + decimals;
    return grouped;
}

QString ExpectedEntry(const QString& caption)
{
    // The student types the caption without its commas, so "1,234.5" expects "1234.5", the rounded
    // and trimmed form rather than the raw figure.
    QString s = caption;
    s.remove(QLatin1Char(','));
    return s;
}

CellKeyAction FilterCellCharacter(QChar c)
{
    // QChar(8) is the backspace character, passed through with the digits and the point.
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QChar(8))
        return CellKeyAction::Pass;
    if (c == QLatin1Char('-'))
        return CellKeyAction::Backspace;
    return CellKeyAction::Drop;   // "+", Enter's character and everything else
}

CellMove NavigateCell(int cell, int vk, bool caretAtStart, bool caretAtEnd)
{
    const int last = kCellsPerPage - 1;
    CellMove move;
    switch (vk) {
    case Vk::Return:
    case Vk::Down:
    case Vk::Add:
    case Vk::Execute:
        // Forward keys from the last cell wrap to cell 0 and ask the caller for a new page.
        if (cell < last)
            move.target = cell + 1;
        else {
            move.target = 0;
            move.wrapToNewPage = true;
        }
        break;
    case Vk::Up:
        if (cell >= 1)
            move.target = cell - 1;
        break;
    case Vk::Left:
        // Left and Right leave the cell only when the caret already sits at that edge of its text.
        if (cell >= 1 && caretAtStart)
            move.target = cell - 1;
        break;
    case Vk::Right:
        if (cell < last && caretAtEnd)
            move.target = cell + 1;
        break;
    default:
        break;
    }
    return move;
}

int LedgerClockInterval(const SessionState& s)
{
    // With gItemCount 5 and gLevel 2 this gives 550 + 250 - 100 = 700 ms; it never drops below 100
    // ms.
    const int ms = 550 + 50 * s.gItemCount - 50 * s.gLevel;
    return std::max(ms, 100);
}

QString CountsText(const SessionCounts& counts)
{
    return QStringLiteral("√ ") + ShortestDecimal(int(counts.right)) + QStringLiteral("  × ") +
           ShortestDecimal(int(counts.wrong));
}

QString ScoreText(const SessionCounts& counts) { return QStringLiteral("分数：") + ShortestDecimal(counts.score); }

void LedgerSheet::startSession()
{
    counts_.right = 0;
    counts_.wrong = 0;
    counts_.score = 0;
    pages_.clear();
    pageCount_ = 0;
    wrapPending_ = false;
    cells_ = {};
}

void LedgerSheet::makePage(Random& random, const Clock& clock)
{
    // Reseeds from the clock before every page, so the figures follow the second the page is made.
    random.seed(clock.secondsSinceMidnight());
    std::array<QString, kCellsPerPage> figures;
    for (QString& f : figures)
        f = MakeDigitString(s_, random);
    makePage(figures);
}

void LedgerSheet::makePage(const std::array<QString, kCellsPerPage>& figures)
{
    ++pageCount_;
    pages_.emplace_back();
    auto& page = pages_.back();
    for (int i = 0; i < kCellsPerPage; ++i) {
        Cell& c = cells_[static_cast<size_t>(i)];
        c.figure = figures[static_cast<size_t>(i)];
        c.caption = FormatFigure(c.figure);
        c.entry.clear();
        c.mark.clear();
        c.typed.clear();
        // The kept page holds the raw figure until judge replaces it with the caption.
        page[static_cast<size_t>(i)].figure = c.figure;
    }
}

void LedgerSheet::enterCell(int i)
{
    Cell& c = cells_[static_cast<size_t>(i)];
    // Undoes exactly what judge added: a right mark's point and count, or a wrong mark's count and
    // penalty.
    if (c.mark == kRight) {
        AddToScore(counts_.score, -1);
        AddToCount(counts_.right, -1);
    } else if (c.mark == kWrong) {
        AddToCount(counts_.wrong, -1);
        AddToScore(counts_.score, s_.gPenalty);
    }
    c.mark.clear();
}

bool LedgerSheet::leaveCell(int i, Random& random, const Clock& clock)
{
    judgedTyping_.clear();
    // Moving forward judges every still-unmarked cell from just after the last one left up to i
    // (from cell 2 to 5 that is 3, 4 and 5); any other move judges only i.
    if (lastCell_ < i) {
        for (int k = lastCell_ + 1; k <= i; ++k)
            if (cells_[static_cast<size_t>(k)].mark.isEmpty())
                judge(k);
    } else {
        judge(i);
    }
    bool newPage = false;
    if (wrapPending_) {
        wrapPending_ = false;
        makePage(random, clock);
        newPage = true;
    }
    lastCell_ = i;
    return newPage;
}

void LedgerSheet::judge(int k)
{
    Cell& c = cells_[static_cast<size_t>(k)];
    if (c.entry == ExpectedEntry(c.caption)) {
        c.mark = kRight;
        AddToScore(counts_.score, 1);
        AddToCount(counts_.right, 1);
    } else {
        c.mark = kWrong;
        AddToCount(counts_.wrong, 1);
        AddToScore(counts_.score, -s_.gPenalty);
    }
    // judgedTyping_ is cleared at the top of leaveCell, so it holds only this leave's judgements,
    // in cell order.
    judgedTyping_.push_back({c.typed, c.mark == kRight});
    c.typed.clear();
    if (pageCount_ >= 1) {
        StoredCell& kept = pages_[static_cast<size_t>(pageCount_ - 1)][static_cast<size_t>(k)];
        kept.mark = c.mark;
        kept.entry = c.entry;
        kept.figure = c.caption;
    }
}

const LedgerSheet::StoredCell& LedgerSheet::stored(int page, int i) const
{
    static const StoredCell none;
    // Pages are numbered from 1; anything out of range gets one shared empty cell.
    if (page < 1 || page > pageCount_ || i < 0 || i >= kCellsPerPage)
        return none;
    return pages_[static_cast<size_t>(page - 1)][static_cast<size_t>(i)];
}
