/*
 * Implements the voucher rules. ItemReader walks a block text item by item, and PrepareBook checks
 * the whole block and converts only one randomly drawn book. VoucherSession deals groups of 20
 * cells from that book, judges each Enter or "+" entry, and keeps marks, running sums and counts.
 * It also renders the sheet, status and review texts. Totals are judged by comparing their
 * SheetForm texts rather than raw doubles, so sums that differ only in binary rounding still
 * match.
 */
#include "drills/voucher/voucher_rules.h"

#include <climits>
#include <cmath>

#include "core/counts.h"
#include "core/random.h"
#include "core/session_state.h"
#include "core/text_format.h"
#include "drills/ledger/ledger_rules.h"

namespace {

QString number(qsizetype n) { return QString::number(n); }

// Sheet form of a non-negative number written in decimal: grouped, rounded to three places.
QString groupedMagnitude(double magnitude, bool withPoint)
{
    // Rounded as a double, halves to even: a whole-number type would stop at 9e18, and a
    // figure or a total of 1e20 would be shown as 9,000,000,000,000,000,000.
    if (!withPoint)
        magnitude = std::nearbyint(magnitude);
    // The shortest decimal text is grouped by FormatFigure. When withPoint is set but that text
    // has no point, a bare point is appended, so a typed "12." keeps showing "12.".
    QString s = FormatFigure(ShortestDecimal(magnitude));
    if (withPoint && !s.contains(QLatin1Char('.')))
        s += QLatin1Char('.');
    return s;
}

QString signedSheetForm(double value, bool withPoint)
{
    // Infinity and NaN show as the empty text.
    if (!std::isfinite(value))
        return {};
    const QString s = groupedMagnitude(std::fabs(value), withPoint);
    // The sign is added only when the text shows a digit, so a negative value whose sheet form is
    // empty or only a point never shows as a lone "-".
    const bool hasDigit = std::any_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
    return value < 0 && hasDigit ? QLatin1Char('-') + s : s;
}

// A decimal numeral as the store writes figures: an optional sign, digits with at most one
// point, at least one digit ("1234.56", "-7", ".5").
bool isDecimalNumeral(QStringView item)
{
    // An optional leading sign, then only digits and at most one point. A second point, a second
    // sign, an exponent or any other character rejects the item. A lone sign or point is rejected
    // because no digit was seen.
    qsizetype i = 0;
    if (i < item.size() && (item[i] == QLatin1Char('+') || item[i] == QLatin1Char('-')))
        ++i;
    bool digits = false, point = false;
    for (; i < item.size(); ++i) {
        const QChar c = item[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

// Walks the items of a block text: any run of blanks separates two items.
class ItemReader {
public:
    // The reader holds a view, so the text must outlive it. `from` lets it resume at an item start
    // recorded earlier.
    explicit ItemReader(QStringView text, qsizetype from = 0) : text_(text), pos_(from) {}
    // The next item and where it starts; false past the last one.
    bool next(QStringView& item, qsizetype& start)
    {
        const qsizetype n = text_.size();
        const QChar* d = text_.data();
        // Blanks are skipped first, then the run of non-blanks is taken. pos_ is left just past
        // the item, so repeated calls cross the text only once in total.
        while (pos_ < n && d[pos_].isSpace())
            ++pos_;
        if (pos_ >= n)
            return false;
        start = pos_;
        while (pos_ < n && !d[pos_].isSpace())
            ++pos_;
        item = text_.mid(start, pos_ - start);
        return true;
    }

private:
    QStringView text_;
    qsizetype pos_;
};

QString quotedItem(QStringView item)
{
    // Items longer than 20 characters are cut to 20 in messages and get an ellipsis.
    constexpr qsizetype shown = 20;
    return item.size() <= shown ? item.toString() : item.left(shown).toString() + QStringLiteral("…");
}

}   // namespace

double LeadingNumber(const QString& text) { return NumericValue(text); }

QString SheetForm(double value)
{
    // The point is shown exactly when the value's shortest decimal text has one, so a whole value
    // shows none.
    return signedSheetForm(value, ShortestDecimal(value).contains(QLatin1Char('.')));
}

QString EntrySheetForm(const QString& typed)
{
    // The point follows the typed text rather than the value, so "12." keeps its point although 12
    // is whole.
    return signedSheetForm(LeadingNumber(typed), typed.contains(QLatin1Char('.')));
}

// Book 1 gives code 65, 'A'; book 2 gives 'B'.
QString BookLetter(int book) { return QString(QChar(64 + book)); }

QStringList BlockItems(QStringView blockText)
{
    QStringList items;
    ItemReader reader(blockText);
    QStringView item;
    qsizetype start = 0;
    while (reader.next(item, start))
        items << item.toString();
    return items;
}

PreparedBook PrepareBook(const QString& title, QStringView blockText, Random& random)
{
    PreparedBook prepared;
    // One pass over the whole block: every item must be a number, and the place where each
    // book begins is kept, so only the drawn book's 500 items are converted.
    std::vector<qsizetype> bookStarts;
    qsizetype count = 0;
    ItemReader reader(blockText);
    QStringView item;
    qsizetype start = 0;
    while (reader.next(item, start)) {
        // Starts are recorded at items 0, 500, 1000, …, so bookStarts[k] is where book k + 1
        // begins. With 1200 items the starts are 0, 500 and 1000, but only 2 books exist, so the
        // trailing partial one is never drawn.
        if (count % kFiguresPerBook == 0)
            bookStarts.push_back(start);
        ++count;
        // The check stops at the first non-number. count already includes that item, so the
        // message gives its 1-based position.
        if (!isDecimalNumeral(item)) {
            prepared.problem = QStringLiteral("数据块“") + title + QStringLiteral("”的第") + number(count) +
                               QStringLiteral("个数据“") + quotedItem(item) +
                               QStringLiteral("”不是数字，不能开始练习。请选择其他项目，或者重新导入这个数据块。");
            return prepared;
        }
    }
    // Items beyond the last whole book are ignored: 1234 items make 2 books.
    const qsizetype books = count / kFiguresPerBook;
    if (books == 0) {
        prepared.problem = QStringLiteral("数据块“") + title + QStringLiteral("”只有") + number(count) +
                           QStringLiteral("个数据，不够一本传票（500个），不能开始练习。"
                                          "请选择其他项目，或者产生、导入新的数据块。");
        return prepared;
    }

    VoucherBook book;
    // The drawn number is shifted to 1-based. The book count is clamped to INT_MAX to fit the int
    // argument.
    book.number = RandomBelow(random, static_cast<int>(std::min<qsizetype>(books, INT_MAX))) + 1;
    book.letter = BookLetter(book.number);
    ItemReader bookReader(blockText, bookStarts[static_cast<size_t>(book.number - 1)]);
    for (double& figure : book.figures) {
        bookReader.next(item, start);
        figure = item.toDouble();
    }
    prepared.book = book;
    return prepared;
}

EntryBoxAction EntryBoxKey(QChar c)
{
    // QChar(8) is Backspace and passes through, so the box deletes as usual.
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QChar(8))
        return EntryBoxAction::Pass;
    if (c == QLatin1Char('-'))
        return EntryBoxAction::Backspace;
    // Both carriage return and line feed count as Enter.
    if (c == QChar(13) || c == QChar(10))
        return EntryBoxAction::Enter;
    if (c == QLatin1Char('+'))
        return EntryBoxAction::Plus;
    return EntryBoxAction::Drop;
}

QString MarkText(Mark m)
{
    switch (m) {
    case Mark::Right: return QStringLiteral("√");
    case Mark::Wrong: return QStringLiteral("×");
    case Mark::None: break;
    }
    return {};
}

// Pages are 1-based, so the start is shifted to 0-based before the modulus: PageAfter(96, 5) = (95
// + 5) % 100 + 1 = 1.
int PageAfter(int startPage, int offset) { return (startPage - 1 + offset) % kPagesPerBook + 1; }

// The 20th cell is 19 pages on: a group starting at page 90 ends at page 9.
int VoucherGroup::endPage() const { return PageAfter(startPage, kCellsPerGroup - 1); }

void VoucherSession::start(const VoucherBook& book, Random& random)
{
    book_ = book;
    letter_ = book.letter;
    groups_.clear();
    entries_ = {};
    cellCount_ = 0;
    rightGroups_ = 0;
    wrongGroups_ = 0;
    unfinishedScored_ = false;
    counts_.right = 0;
    counts_.wrong = 0;
    counts_.score = 0;
    // The first group is dealt at once, so a started session always has a current group.
    dealGroup(random);
}

bool VoucherSession::dealGroup(Random& random)
{
    if (groupCount() >= kMaxGroups)
        return false;
    VoucherGroup g;
    g.row = RandomBelow(random, kRowsPerBook) + 1;
    // The first start page is RandomBelow(5) × 20 + 1. Each later group starts 5 pages after the
    // previous start and wraps, for example 86, 91, 96, then 1.
    g.startPage = groups_.empty() ? RandomBelow(random, 5) * 20 + 1 : PageAfter(groups_.back().startPage, kPageStep);
    for (int i = 1; i <= kCellsPerGroup; ++i) {
        // Cell i takes the figure on page start + i − 1 of the chosen row. Index 21 accumulates
        // their sum, starting from 0 because the array is value-initialised.
        g.answers[static_cast<size_t>(i)] = book_.figure(g.row, PageAfter(g.startPage, i - 1));
        g.answers[kCellsPerGroup + 1] += g.answers[static_cast<size_t>(i)];
    }
    groups_.push_back(g);
    // Dealing clears the entry texts and the cell count, and the hint points at cell 1 on the
    // start page.
    cellCount_ = 0;
    entries_ = {};
    hint_ = number(g.startPage) + QStringLiteral("页") + letter_ + QStringLiteral("篇") + number(g.row) +
            QStringLiteral("行数") + number(1);
    return true;
}

void VoucherSession::dealNext(EntryResult& result, Random& random)
{
    if (dealGroup(random))
        result.newGroup = true;
    else
        result.sessionFull = true;
}

EntryResult VoucherSession::enter(const QString& typed, bool plus, Random& random)
{
    EntryResult result;
    if (groups_.empty())
        return result;
    // A judged group takes no more entries: "+" only empties the box, Enter deals the next.
    if (cellCount_ >= kCellsPerGroup || totalsShown()) {
        if (plus)
            result.boxEmptiedOnly = true;
        else
            dealNext(result, random);
        return result;
    }

    VoucherGroup& g = groups_.back();
    const int c = cellCount_ + 1;
    const size_t ci = static_cast<size_t>(c);
    const double value = LeadingNumber(typed);
    // The running sum at [21] grows by the typed value whether or not the cell is right; the
    // group's total is later judged from that sum.
    g.typed[kCellsPerGroup + 1] += value;
    entries_[ci] = EntrySheetForm(typed);
    // Judged by the text the student typed against the figure as the sheet writes it.
    const bool right = ExpectedEntry(figureText(c)) == typed;
    g.marks[ci] = right ? Mark::Right : Mark::Wrong;
    AddToCount(right ? counts_.right : counts_.wrong, 1);
    g.typed[ci] = value;
    cellCount_ = c;
    result.cell = c;
    result.mark = g.marks[ci];

    // Enter judges the group after any number of cells and deals the next one. "+" judges only
    // when the 20th cell is filled, and then leaves the judged group on the sheet until the next
    // Enter. For example, an Enter on cell 5 compares a 5-cell sum with the 20-figure total.
    if (!plus || c == kCellsPerGroup) {
        judgeGroup(g);
        result.groupEnded = true;
        result.groupRight = g.marks[kCellsPerGroup + 1] == Mark::Right;
        if (!plus)
            dealNext(result, random);
    } else {
        hint_ = nextCellHint();
    }
    return result;
}

void VoucherSession::judgeGroup(VoucherGroup& g)
{
    // The totals are compared as the sheet shows them, not as binary sums.
    const bool right = SheetForm(g.typed[kCellsPerGroup + 1]) == SheetForm(g.answers[kCellsPerGroup + 1]);
    g.marks[kCellsPerGroup + 1] = right ? Mark::Right : Mark::Wrong;
    if (right) {
        AddToCount(rightGroups_, 1);
        // A right group is worth 20 points; a wrong one adds nothing. Only groups_.back() is ever
        // judged, so groupCount() is this group's number.
        AddToScore(counts_.score, 20);
    } else {
        AddToCount(wrongGroups_, 1);
    }
    hint_ = letter_ + QStringLiteral("篇") + number(g.row) + QStringLiteral("行") + number(groupCount()) +
            (right ? QStringLiteral("组正确") : QStringLiteral("组错误"));
}

QString VoucherSession::nextCellHint() const
{
    const VoucherGroup& g = currentGroup();
    // cellCount_ cells are filled, so the next cell is cellCount_ + 1, on page start + cellCount_.
    return number(PageAfter(g.startPage, cellCount_)) + QStringLiteral("页") + letter_ + QStringLiteral("篇") +
           number(g.row) + QStringLiteral("行数") + number(cellCount_ + 1);
}

bool VoucherSession::scoreUnfinishedGroup()
{
    if (groups_.empty())
        return false;
    const VoucherGroup& g = currentGroup();
    const int n = cellCount_;
    // A group already judged (its 20th entry made with "+") has had its score; its entries
    // are not paid for a second time.
    if (!unfinishedScored_ && n > 0 && g.marks[kCellsPerGroup + 1] == Mark::None) {
        // Marks 1..n are the entered cells. The group pays 1 point per cell only when none is
        // wrong. unfinishedScored_ is set even when nothing was paid, so a second call pays
        // nothing.
        const bool anyWrong = std::any_of(g.marks.begin() + 1, g.marks.begin() + 1 + n,
                                          [](Mark m) { return m == Mark::Wrong; });
        if (!anyWrong)
            AddToScore(counts_.score, n);
    }
    unfinishedScored_ = true;
    return n > 0;
}

QString VoucherSession::groupNumberText() const
{
    return QStringLiteral("第") + number(groupCount()) + QStringLiteral("组");
}

QString VoucherSession::addressText() const
{
    if (groups_.empty())
        return {};
    const VoucherGroup& g = currentGroup();
    return letter_ + QStringLiteral("篇[") + number(g.startPage) + QLatin1Char('~') + number(g.endPage()) +
           QStringLiteral("]页") + number(g.row) + QStringLiteral("行");
}

QString VoucherSession::figureText(int cell) const
{
    if (groups_.empty() || cell < 1 || cell > kCellsPerGroup)
        return {};
    return SheetForm(currentGroup().answers[static_cast<size_t>(cell)]);
}

QString VoucherSession::entryText(int cell) const
{
    if (cell < 1 || cell > kCellsPerGroup)
        return {};
    return entries_[static_cast<size_t>(cell)];
}

QString VoucherSession::markText(int cell) const
{
    if (groups_.empty() || cell < 1 || cell > kCellsPerGroup + 1)
        return {};
    return MarkText(currentGroup().marks[static_cast<size_t>(cell)]);
}

QString VoucherSession::runningTotalText() const
{
    // cellCount_ is above 0 only after an entry, which needs a dealt group.
    return cellCount_ > 0 ? SheetForm(currentGroup().typed[kCellsPerGroup + 1]) : QString();
}

QString VoucherSession::trueTotalText() const
{
    return totalsShown() ? SheetForm(currentGroup().answers[kCellsPerGroup + 1]) : QString();
}

bool VoucherSession::totalsShown() const
{
    // A group counts as judged once its mark at [21] is set, which only judgeGroup does.
    return !groups_.empty() && currentGroup().marks[kCellsPerGroup + 1] != Mark::None;
}

QString VoucherSession::rightGroupsText() const { return QStringLiteral("√") + number(rightGroups_); }
QString VoucherSession::wrongGroupsText() const { return QStringLiteral("×") + number(wrongGroups_); }

QString VoucherSession::accuracyText() const
{
    const int judged = rightGroups_ + wrongGroups_;
    if (judged == 0)
        return QStringLiteral("正确率：");
    // Percent to one decimal, rounding halves up. With 2 right of 3 judged, floor(666.67 + 0.5) =
    // 667 tenths, shown as 66.7.
    const double tenths = std::floor(double(rightGroups_) / judged * 1000.0 + 0.5);
    return QStringLiteral("正确率") + ShortestDecimal(tenths / 10.0);
}

QString VoucherSession::scoreText() const { return ShortestDecimal(counts_.score); }

ReviewPage VoucherSession::reviewPage(int p) const
{
    ReviewPage page;
    // A page number outside 1..groupCount() gives an empty page.
    if (p < 1 || p > groupCount())
        return page;
    const VoucherGroup& g = group(p);
    page.groupNumber = QStringLiteral("第") + number(p) + QStringLiteral("组");
    page.address = letter_ + QStringLiteral("篇") + number(g.row) + QStringLiteral("行[") + number(g.startPage) +
                   QLatin1Char('~') + number(g.endPage()) + QStringLiteral("]页");
    page.pageLine = QStringLiteral("第") + number(p) + QStringLiteral("页，共") + number(groupCount()) +
                    QStringLiteral("页");
    for (int c = 1; c <= kCellsPerGroup + 1; ++c) {
        const size_t i = static_cast<size_t>(c);
        // Cell c lands at index c − 1, so the group's totals and its mark fill the last slot,
        // [20].
        page.figures[i - 1] = ShortestDecimal(g.answers[i]);
        page.entries[i - 1] = g.typed[i] > 0 ? ShortestDecimal(g.typed[i]) : QString();
        page.marks[i - 1] = MarkText(g.marks[i]);
    }
    return page;
}

// A NaN or infinite training time also falls back to 5 minutes.
float SessionTrainMinutes(float minutes) { return minutes > 0 && std::isfinite(minutes) ? minutes : 5.0f; }

QString TotalTimeText(float minutes) { return QStringLiteral("/ ") + ShortestDecimal(minutes); }

VoucherTick VoucherClockTick(double elapsed, float trainMinutes)
{
    VoucherTick tick;
    // Elapsed time is rounded to whole seconds first, and both the clock text and the progress use
    // that value. With 5 minutes (300 s), 150 s gives progress 0.5. At 300 s the total is no
    // longer above s, so timeUp is set and progress stays 0.
    const int64_t s = RoundHalfEven(elapsed);
    tick.clock = DurationText(s);
    const double total = double(trainMinutes) * 60.0;
    if (total > double(s))
        tick.progress = s > 0 ? double(s) / total : 0.0;
    else
        tick.timeUp = true;
    return tick;
}

