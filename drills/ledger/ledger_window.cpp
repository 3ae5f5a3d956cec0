#include "drills/ledger/ledger_window.h"
#include "store/store_links.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

#include "core/app_context.h"
#include "core/key_pairs.h"
#include "core/dialogs.h"
#include "core/keys.h"
#include "core/session_state.h"
#include "store/key_measures_store.h"
#include "core/text_format.h"
#include "core/twips.h"
#include "ui/common/entry_guard.h"
#include "ui/common/picture.h"
#include "ui/common/placement.h"
#include "ui/frame/page_bar.h"

namespace {
DrillDescription ledgerDescription()
{
    DrillDescription d = DrillDescription::Typing();
    d.chrome.formName = QStringLiteral("frmTz");
    d.chrome.title = QStringLiteral("台账录入");
    d.chrome.widthTw = 15360;
    d.chrome.heightTw = 10890;
    d.chrome.background = QStringLiteral("\\image\\背景\\台帐录入.jpg");
    // From the operations label to the window's control labels, so that the focus of 针对练习
    // has room at the end: the range (in the level slot), the clock, the progress bar, the
    // counts, the score and the focus pairs (or that there were too few samples for them).
    d.chrome.statusLeftTw = 1500;
    d.chrome.statusWidthTw = 12900;
    using K = StatusSlot::Kind;
    d.chrome.statusSlots = {{K::Level, QStringLiteral("LbGuan"), QStringLiteral("第1关"), 1200, 60},
                            StatusSlot::Clock(1200),
                            StatusSlot::Progress(),
                            {K::Text, QStringLiteral("Lbduic"), QStringLiteral("√： 0  ×： 0 "), 1500, 60},
                            {K::Text, QStringLiteral("LbFs"), QStringLiteral("分数：0"), 1350},
                            {K::Text, QStringLiteral("LbZd"), QString(), 2520, 60}};
    return d;
}

const QString kExplanation = QStringLiteral(
    "在Excel中录入数据，不能及时知道对错，无法自动统计结果，本系统可不一样，录入数据，敲回车就能实时显示对错情况，"
    "并自动进入下一格，一页打完，如果时间还没到，则自动切换到下一页。进度条显示您所用时间情况。如果想设置各类参数，"
    "按F1，开始游戏按F2，结束游戏按F4，祝您玩得开心。");

// The first row of the grid, in twips inside PicTm; the other rows are placed from it.
constexpr int kFigureLeft = 300, kFigureWidth = 1700, kColumnStep = 3720;
constexpr int kEntryOffset = 1750, kEntryWidth = 1550;
constexpr int kMarkOffset = 3350, kMarkWidth = 330;
constexpr int kFirstRowTop = 300, kRowHeight = 390, kRowGap = 400;

// Focus that moves because a window or popup came and went is not the student moving.
bool studentMoved(const QFocusEvent* e)
{
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}
}   // namespace

// ---- the entry cell ----

LedgerCell::LedgerCell(LedgerWindow* window, int index, QWidget* parent)
    : QLineEdit(parent), window_(window), index_(index)
{
    setObjectName(QStringLiteral("TxtSr(%1)").arg(index));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Nothing reaches a cell past the key filter: no paste, no drop, and input-method
    // text goes through the filter as typed keys.
    EntryGuard::install(this);
}

void LedgerCell::keyPressEvent(QKeyEvent* e)
{
    const int vk = VirtualKeyCode(e->key(), e->modifiers());
    const CellMove move = NavigateCell(index_, vk, cursorPosition() == 0, cursorPosition() >= text().size());
    if (move.target >= 0 && window_) {
        window_->cellKey(index_, vk, move);
        return;
    }
    const QString typed = e->text();
    // Enter and Delete carry a control code as their text but type nothing: Enter's is
    // dropped below, Delete edits as in any box (also the keypad's point with Num Lock off).
    if (!typed.isEmpty() && vk != Vk::Return && vk != Vk::Delete) {
        switch (FilterCellCharacter(typed.at(0))) {
        case CellKeyAction::Drop:
            return;
        case CellKeyAction::Backspace:
            backspace();
            if (window_)
                window_->cellEdited();
            return;
        case CellKeyAction::Pass:
            break;
        }
    }
    if (vk == Vk::Return)
        return;   // Enter's own character never reaches the text
    const QString before = text();
    const bool atEnd = cursorPosition() >= before.size() && !hasSelectedText();
    QLineEdit::keyPressEvent(e);
    if (window_ && !typed.isEmpty() && typed.at(0).isPrint() && text() != before)
        window_->cellTyped(index_, typed, atEnd);
    else if (window_ && text() != before)
        window_->cellEdited();
}

void LedgerCell::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (window_ && studentMoved(e))
        window_->cellEntered(index_);
}

void LedgerCell::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (window_ && studentMoved(e))
        window_->cellLeft(index_);
}

// ---- the window ----

LedgerWindow::LedgerWindow(AppContext& ctx, QWidget* mainWindow, std::optional<ExamTake> exam)
    : SessionFrame(ctx, ledgerDescription(), mainWindow, std::move(exam)), sheet_(ctx.state)
{
    load({.controls = this, .settings = this, .session = this, .review = this});
}

void LedgerWindow::buildWork(QWidget* background)
{
    // The lists start on their first entries.
    ComFw->setCurrentIndex(0);
    ComZs->setCurrentIndex(0);
    ComXs->setCurrentIndex(0);
    ComCk->setCurrentIndex(0);

    buildTexts(background);
    buildGrid(background);
    FraFy = new PageBar(background, ctx_, 5835, 9045, true);
}

void LedgerWindow::loaded()
{
    LbTs->adjustSize();
    LbTs->move((width() - LbTs->width()) / 2, labBt->geometry().bottom() + Tw(150));
}

LedgerWindow::~LedgerWindow()
{
    for (LedgerCell* c : TxtSr)
        c->detach();
}

void LedgerWindow::addSettingsRows(QGridLayout* grid, int& row)
{
    QWidget* panel = grid->parentWidget();
    auto addList = [&](const QString& name, const QString& label, const QStringList& items) {
        auto* box = new QComboBox(panel);
        box->setObjectName(name);
        box->addItems(items);
        grid->addWidget(new QLabel(label, panel), row, 0);
        grid->addWidget(box, row++, 1, 1, 2);
        return box;
    };
    QStringList ranges{QStringLiteral("随机"), QStringLiteral("垂直单指"), QStringLiteral("0+垂直单指"),
                       QStringLiteral("水平"), QStringLiteral("0+水平"), kFocusRangeName};
    // The teacher's pairs for the class, where the teacher chose some.
    if (ClassHasFocus(ctx_.store.gConn, ctx_.state.gUserClass))
        ranges << kTeacherRangeName;
    ComFw = addList(QStringLiteral("ComFw"), QStringLiteral("范  围"), ranges);
    ComZs = addList(QStringLiteral("ComZs"), QStringLiteral("整数位数"),
                    {QStringLiteral("0-随机"), QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("5"),
                     QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")});
    ComXs = addList(QStringLiteral("ComXs"), QStringLiteral("小数位数"),
                    {QStringLiteral("9-随机"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")});
    ComCk = addList(QStringLiteral("ComCk"), QStringLiteral("错1扣"),
                    {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
}

void LedgerWindow::buildTexts(QWidget* background)
{
    labBt = addTitleLabel(QStringLiteral("labBt"), QStringLiteral("台账录入"), QColor(120, 40, 20));

    // The explanation in pieces of 35 characters, each followed by an empty line.
    LbTs = new QLabel(background);
    LbTs->setObjectName(QStringLiteral("LbTs"));
    LbTs->setFont(QFont(QStringLiteral("微软雅黑"), 12));
    LbTs->setText(TextInPieces(kExplanation, 35));

    static const char* const hints[3] = {"说明：", "1. “+”或回车键，切换到下一格", "2. 一页打完可以自动切换到下一页"};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromUtf8(hints[i]), background);
        l->setObjectName(QStringLiteral("Label3(%1)").arg(i));
        l->setFont(QFont(QStringLiteral("微软雅黑"), 10));
        l->adjustSize();
        Place(l, 300 + (i == 0 ? 0 : 300), 9780 + i * 330, 4800, 330);
    }
}

void LedgerWindow::buildGrid(QWidget* background)
{
    PicTm = new QWidget(background);
    PicTm->setObjectName(QStringLiteral("PicTm"));
    PicTm->setAutoFillBackground(true);
    Place(PicTm, 75, 630, 15180, 9045);

    const QFont figureFont(QStringLiteral("幼圆"), 12, QFont::Bold);
    const QFont markFont(QStringLiteral("微软雅黑"), 12, QFont::Bold);
    std::array<int, kCellsPerPage> figureLeft{}, figureTop{};
    for (int i = 0; i < kCellsPerPage; ++i) {
        const int c = i % 4;
        // Row one is drawn; each later row sits 790 twips below the one above it, its
        // figures 50 twips further left than the first row's.
        figureLeft[i] = i < 4 ? kFigureLeft + c * kColumnStep : figureLeft[c] - 50;
        figureTop[i] = i < 4 ? kFirstRowTop : figureTop[i - 4] + kRowHeight + kRowGap;
        const int entryLeft = kFigureLeft + c * kColumnStep + kEntryOffset;
        const int markLeft = kFigureLeft + c * kColumnStep + kMarkOffset;

        LbYp[i] = new QLabel(PicTm);
        LbYp[i]->setObjectName(QStringLiteral("LbYp(%1)").arg(i));
        LbYp[i]->setFont(figureFont);
        LbYp[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Place(LbYp[i], figureLeft[i], figureTop[i], kFigureWidth, kRowHeight);

        TxtSr[i] = new LedgerCell(this, i, PicTm);
        TxtSr[i]->setFont(figureFont);
        Place(TxtSr[i], entryLeft, figureTop[i] - 20, kEntryWidth, kRowHeight);

        LbDc[i] = new QLabel(PicTm);
        LbDc[i]->setObjectName(QStringLiteral("LbDc(%1)").arg(i));
        LbDc[i]->setFont(markFont);
        LbDc[i]->setAlignment(Qt::AlignCenter);
        Place(LbDc[i], markLeft, figureTop[i], kMarkWidth, kRowHeight);
    }
    // Tab follows the cell numbers, like Enter.
    for (int i = 1; i < kCellsPerPage; ++i)
        setTabOrder(TxtSr[i - 1], TxtSr[i]);
    PicTm->hide();
}

QWidget* LedgerWindow::workArea() const { return PicTm; }

// ---- settings ----

void LedgerWindow::rememberSettings()
{
    SessionState& s = ctx_.state;
    s.gRangeName = ComFw->currentText();
    s.RangeNames[0] = QString::number(ComFw->currentIndex() + 1);
    setStatus(SlotRange, ComFw->currentText());
    s.gDecDigitsIndex = static_cast<int16_t>(ComXs->currentIndex());
    s.gIntDigitsIndex = static_cast<int16_t>(ComZs->currentIndex());
}

// An exam fixes the figures' range and digits.
void LedgerWindow::applyExam(const ExamSettings& settings)
{
    ChooseExamEntry(ComFw, settings.rangeName);
    ChooseExamNumber(ComZs, settings.intDigits);
    ChooseExamNumber(ComXs, settings.decDigits);
}

void LedgerWindow::restoreSettings()
{
    const SessionState& s = ctx_.state;
    const int position = static_cast<int>(RoundHalfEven(NumericValue(s.RangeNames[0]))) - 1;
    if (position >= 0 && position < ComFw->count())
        ComFw->setCurrentIndex(position);
    const int byName = ComFw->findText(statusText(SlotRange));
    if (byName >= 0)
        ComFw->setCurrentIndex(byName);
    if (s.gDecDigitsIndex >= 0 && s.gDecDigitsIndex < ComXs->count())
        ComXs->setCurrentIndex(s.gDecDigitsIndex);
    if (s.gIntDigitsIndex >= 0 && s.gIntDigitsIndex < ComZs->count())
        ComZs->setCurrentIndex(s.gIntDigitsIndex);
}

void LedgerWindow::timeBoxLeft()
{
    const double v = NumericValue(timeText());
    if (v <= 0 || v > 30) {
        ctx_.dialogs.message(QStringLiteral("请设置好训练时间，【1~30】分钟"), QStringLiteral("警告"),
                             MessageIcon::Error);
        // When the panel has just closed there is no box to go back to.
        if (settingsOpen())
            focusTimeBox();
    }
}

void LedgerWindow::readSettings()
{
    SessionState& s = ctx_.state;
    s.gRangeName = ComFw->currentText();
    s.RangeNames[0] = QString::number(ComFw->currentIndex() + 1);
    setStatus(SlotRange, ComFw->currentText());
    s.gDecDigits = WholeNumber16(ComXs->currentText());
    s.gIntDigits = WholeNumber16(ComZs->currentText());
    s.gIntDigitsIndex = static_cast<int16_t>(ComZs->currentIndex());
    s.gDecDigitsIndex = static_cast<int16_t>(ComXs->currentIndex());
    s.gTrainMinutes = static_cast<float>(NumericValue(timeText()));
    s.gPenalty = WholeNumber16(ComCk->currentText());
}

// ---- the session ----

void LedgerWindow::startSession()
{
    // Empty stores, and the page bar without its review images.
    sheet_.startSession();
    FraFy->showLine(QString());
    PicTm->show();
    PicTm->setEnabled(true);
    // Counts are 0; the first page; the student starts in cell 0.
    held_ = false;
    heldCell_ = -1;
    setStatus(SlotFocus, ChooseSessionFocus(ctx_.state, ctx_.store.gConn));
    sheet_.makePage(ctx_.random, ctx_.clock);
    showSheet();
    showStatus();
    TxtSr[0]->setFocus(Qt::OtherFocusReason);
    setClockInterval(LedgerClockInterval(ctx_.state));
}

int LedgerWindow::focusedCell() const
{
    for (int i = 0; i < kCellsPerPage; ++i)
        if (TxtSr[i]->hasFocus())
            return i;
    return -1;
}

void LedgerWindow::holdWork()
{
    if (held_)
        return;
    heldCell_ = focusedCell();
    held_ = true;
}

void LedgerWindow::finishWork()
{
    // What the student typed into the cell they were in counts on the end panel and in
    // the record, as if they had left it. A cell they had only just entered, with nothing
    // typed yet, was never tried and stays unmarked.
    const int cell = held_ ? heldCell_ : focusedCell();
    held_ = false;
    if (cell >= 0 && !TxtSr[cell]->text().isEmpty())
        cellLeft(cell);
    held_ = true;
    heldCell_ = -1;
    FraFy->close();
}

void LedgerWindow::resumeWork()
{
    if (!held_)
        return;
    held_ = false;
    const int cell = heldCell_ >= 0 ? heldCell_ : sheet_.lastCell();
    heldCell_ = -1;
    // The work goes on only while the session runs with its sheet in reach.
    if (TxtSr[cell]->hasFocus())
        cellEntered(cell);
    else
        TxtSr[cell]->setFocus(Qt::OtherFocusReason);
}

void LedgerWindow::cellKey(int from, int vk, const CellMove& move)
{
    if (move.wrapToNewPage)
        sheet_.setWrapPending();
    const int page = sheet_.pageCount();
    TxtSr[move.target]->setFocus(Qt::OtherFocusReason);
    // The key that moved on is judged with the cell it left (Enter or plus after a figure).
    const PadKey key = PadKeyForVirtualKey(vk);
    if (!held_ && (key == PadKey::Enter || key == PadKey::Add)) {
        const auto& left = sheet_.stored(page, from);
        if (!left.mark.isEmpty()) {
            keystrokes().count(key, left.mark == QStringLiteral("√"));
            keystrokes().timing().judged(QChar(u'\r'), left.mark == QStringLiteral("√"), now(), false);
        }
    }
}

void LedgerWindow::cellEntered(int i)
{
    if (held_)
        return;
    sheet_.enterCell(i);
    LbDc[i]->setText(sheet_.cell(i).mark);
    showStatus();
}

void LedgerWindow::cellTyped(int i, const QString& typed, bool atEnd)
{
    if (held_)
        return;
    sheet_.typedInto(i, typed);
    // Each character is timed against the one the figure has at its place; one typed in the
    // middle of the entry is a correction, not typing on.
    const QString expected = ExpectedEntry(sheet_.cell(i).caption);
    const qsizetype at = TxtSr[i]->text().size() - typed.size();
    for (qsizetype k = 0; k < typed.size(); ++k) {
        if (!atEnd || at + k >= expected.size()) {
            keystrokes().timing().interrupt();
            continue;
        }
        keystrokes().timing().judged(expected.at(at + k), typed.at(k) == expected.at(at + k), now(), at + k == 0);
    }
}

void LedgerWindow::cellEdited()
{
    if (!held_)
        keystrokes().timing().interrupt();
}

void LedgerWindow::cellLeft(int i)
{
    if (held_)
        return;
    for (int k = 0; k < kCellsPerPage; ++k)
        sheet_.setEntry(k, TxtSr[k]->text());
    const bool newPage = sheet_.leaveCell(i, ctx_.random, ctx_.clock);
    // Every figure judged now counts the keystrokes typed into it since it was last judged,
    // with its verdict: a cell left again unchanged counts nothing more.
    for (const auto& judged : sheet_.judgedTyping())
        keystrokes().countTyped(judged.typed, judged.right);
    if (newPage)
        showSheet();
    else
        for (int k = 0; k < kCellsPerPage; ++k)
            LbDc[k]->setText(sheet_.cell(k).mark);
    showStatus();
}

void LedgerWindow::showSheet()
{
    const int n = sheet_.pageCount();
    FraFy->showLine(QStringLiteral("第%1页，共%2页").arg(n).arg(n));
    for (int i = 0; i < kCellsPerPage; ++i) {
        const auto& c = sheet_.cell(i);
        LbYp[i]->setText(c.caption);
        TxtSr[i]->setText(c.entry);
        LbDc[i]->setText(c.mark);
    }
}

void LedgerWindow::showStatus()
{
    setStatus(SlotCounts, CountsText(sheet_.counts()));
    setStatus(SlotScore, ScoreText(sheet_.counts()));
}

// ---- review ----

QString LedgerWindow::showPage(int page)
{
    for (int i = 0; i < kCellsPerPage; ++i) {
        const auto& kept = sheet_.stored(page, i);
        LbDc[i]->setText(kept.mark);
        TxtSr[i]->setText(kept.entry);
        LbYp[i]->setText(kept.figure);
    }
    return QStringLiteral("第%1页，共%2页").arg(page).arg(sheet_.pageCount());
}

SessionReview LedgerWindow::review()
{
    return {.bar = FraFy, .pages = sheet_.pageCount(), .showPage = [this](int page) { return showPage(page); }};
}

void LedgerWindow::applyColours(const QColor& background, const QColor& text)
{
    QPalette area = PicTm->palette();
    area.setColor(QPalette::Window, background);
    PicTm->setPalette(area);
    for (int i = 0; i < kCellsPerPage; ++i) {
        QPalette cell = TxtSr[i]->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            cell.setColor(group, QPalette::Base, background);
            cell.setColor(group, QPalette::Text, text);
        }
        TxtSr[i]->setPalette(cell);
        for (QLabel* l : {LbYp[i], LbDc[i]}) {
            QPalette p = l->palette();
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                p.setColor(group, QPalette::WindowText, text);
            l->setPalette(p);
        }
    }
}
