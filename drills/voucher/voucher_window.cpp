#include "drills/voucher/voucher_window.h"
#include "store/store_links.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <algorithm>
#include <cstdint>

#include "core/app_context.h"
#include "ui/storage/data_block_import.h"
#include "store/data_block_store.h"
#include "store/database.h"
#include "ui/storage/telling.h"
#include "core/dialogs.h"
#include "core/keys.h"
#include "core/session_state.h"
#include "core/text_format.h"
#include "core/twips.h"
#include "drills/voucher/block_generation.h"
#include "ui/common/entry_guard.h"
#include "ui/common/picture.h"
#include "ui/common/placement.h"
#include "ui/frame/page_bar.h"

namespace {
DrillDescription voucherDescription()
{
    DrillDescription d = DrillDescription::Typing();
    d.chrome.formName = QStringLiteral("frmCp");
    d.chrome.title = QStringLiteral("传票录入");
    d.chrome.widthTw = 14985;
    d.chrome.heightTw = 11550;
    d.chrome.background = QStringLiteral("\\image\\背景\\传票录入.jpg");
    d.chrome.border = DrillDescription::Border::FixedDialog;
    d.rules.backgroundEnabledAtOpen = false;
    d.chrome.answersAsImages = true;
    d.chrome.menuCaptions = {QStringLiteral("参数设置"), QStringLiteral("开始"), QStringLiteral("暂停"),
                             QStringLiteral("停止"),     QStringLiteral("查看信息"), QStringLiteral("返回")};
    d.chrome.operationsCaption = QStringLiteral("操作");
    d.chrome.operationsLabelName = QStringLiteral("Label13");
    d.chrome.operationsMenuName = QStringLiteral("caoz");
    d.chrome.returnInFileMenu = true;
    d.chrome.fileLabelName = QStringLiteral("Label10");
    d.settings.topInFrameTw = 170;
    d.settings.timeSpinName = QStringLiteral("VScroll2");
    d.settings.timeSpinWritesBox = false;
    d.settings.musicBoxCaption = QStringLiteral("播放背景音乐");
    d.rules.drillKeepsTime = true;   // its clock reads in its own way and ends a whole session on a full bar
    // Settings stay closed while a session runs; View is offered from the first Start on.
    {
        // View (the sheet) while a session runs too; no settings and no return then.
        using C = Command;
        const Commands before{C::Settings, C::Start, C::Return}, during{C::Pause, C::Stop, C::View},
            after{C::Settings, C::Start, C::View, C::Return};
        d.rules.commands = CommandTable::Same({before, before, during, during, during, after, after});
    }
    // Nothing near the close and minimise labels at the top right. No level: accuracy,
    // groups, score, clock, then the progress bar.
    d.chrome.statusLeftTw = 2760;
    d.chrome.statusWidthTw = 11160;
    using K = StatusSlot::Kind;
    d.chrome.statusSlots = {{K::Text, QStringLiteral("LbZQL"), QStringLiteral("正确率："), 1560, 60},
                            {K::Text, QStringLiteral("lbZq"), QStringLiteral("√"), 780},
                            {K::Text, QStringLiteral("LbCw"), QStringLiteral("×"), 780},
                            {K::Text, QStringLiteral("LbFs"), QStringLiteral("0 分"), 1080},
                            {K::Clock, QStringLiteral("LbTim"), QStringLiteral("00：00"), 900, 0, Qt::AlignRight | Qt::AlignVCenter},
                            {K::Text, QStringLiteral("LbTimZ"), QStringLiteral("|00"), 660, 60, Qt::AlignLeft | Qt::AlignVCenter},
                            StatusSlot::Progress(4845)};
    return d;
}

const QString kNoBlocks = QStringLiteral("数据库中没有内容，系统将自动产生");
const QString kTeacherAssigned = QStringLiteral("教师指定");

// The sheet: 20 cells in 4 rows of 5, in twips inside FraTm.
constexpr int kSheetLeft = 450, kSheetTop = 1560, kSheetWidth = 14085, kSheetHeight = 6000;
constexpr int kCellLeft = 165, kCellTop = 150, kCellStepX = 2775, kCellStepY = 1450;
constexpr int kMarkWidth = 390, kFigureWidth = 2250, kLineHeight = 420, kEntryTop = 480;
constexpr int kPointerWidth = 300, kPointerHeight = 360;

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(font);
    l->setAlignment(align);
    return l;
}

QString indexed(const char* name, int i) { return QString::fromLatin1(name) + QStringLiteral("(%1)").arg(i); }

QString scoreCaption(const VoucherSession& s) { return s.scoreText() + QStringLiteral(" 分"); }
}   // namespace

// ---- the entry box ----

VoucherEntryBox::VoucherEntryBox(VoucherWindow* window, QWidget* parent) : QLineEdit(parent), window_(window)
{
    setObjectName(QStringLiteral("TxtSr"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Input-method text goes through the key filter as typed keys; paste and drop are refused.
    EntryGuard::install(this);
}

void VoucherEntryBox::keyPressEvent(QKeyEvent* e)
{
    if (!window_->entryKey(e))
        QLineEdit::keyPressEvent(e);
}

// ---- the window ----

VoucherWindow::VoucherWindow(AppContext& ctx, QWidget* mainWindow, std::optional<ExamTake> exam)
    : SessionFrame(ctx, voucherDescription(), mainWindow, std::move(exam))
{
    load({.controls = this, .settings = this, .session = this, .review = this});
}

void VoucherWindow::buildWork(QWidget* background)
{
    Label3_1 = addTitleLabel(QStringLiteral("Label3(1)"), QStringLiteral("传票录入"), QColor(150, 70, 30));
    LbTs = makeLabel(background, QStringLiteral("LbTs"), QString(), QFont(QStringLiteral("微软雅黑"), 11));
    Place(LbTs, 450, 10300, 4800, 330);

    buildInputStrip(background);
    buildSheet(background);
    buildInstructions(background);
    // No fill of its own: while a session runs the bar shows nothing but the paper.
    FraFy = new PageBar(background, ctx_, 5640, 10230, false);

    ComXs->setCurrentIndex(0);
    listTitles();
    for (QLabel* l : {Label12[0], Label12[1], Lby[kCellsPerGroup], LbDc[kCellsPerGroup]})
        l->show();
}

void VoucherWindow::addSettingsRows(QGridLayout* grid, int& row)
{
    ComFw = addListRow(grid, row, QStringLiteral("ComFw"), QStringLiteral("项 目"), {});
    ComXs = addListRow(grid, row, QStringLiteral("ComXs"), QStringLiteral("详细信息"),
                       {QStringLiteral("0-不显示"), QStringLiteral("1-显示")});
}

void VoucherWindow::buildInputStrip(QWidget* background)
{
    FrSr = new QWidget(background);
    FrSr->setObjectName(QStringLiteral("FrSr"));
    FillPanel(FrSr, QColor(255, 253, 245), QColor(35, 57, 91));
    Place(FrSr, kSheetLeft, 630, kSheetWidth, 810);

    LblTs = makeLabel(FrSr, QStringLiteral("LblTs"), QString(), QFont(QStringLiteral("微软雅黑"), 16, QFont::Bold));
    Place(LblTs, 240, 120, 7800, 570);

    auto* prompt = makeLabel(FrSr, QStringLiteral("Label15"), QStringLiteral("录入："),
                             QFont(QStringLiteral("微软雅黑"), 14), Qt::AlignRight | Qt::AlignVCenter);
    Place(prompt, 8160, 120, 1200, 570);
    TxtSr = new VoucherEntryBox(this, FrSr);
    TxtSr->setFont(QFont(QStringLiteral("微软雅黑"), 18, QFont::Bold));
    Place(TxtSr, 9420, 90, 4350, 630);
    FrSr->hide();
}

void VoucherWindow::buildSheet(QWidget* background)
{
    FraTm = new QFrame(background);
    FraTm->setObjectName(QStringLiteral("FraTm"));
    FraTm->setFrameShape(QFrame::Box);
    Place(FraTm, kSheetLeft, kSheetTop, kSheetWidth, kSheetHeight);

    const QFont figureFont(QStringLiteral("微软雅黑"), 14, QFont::Bold);
    const QFont entryFont(QStringLiteral("微软雅黑"), 14);
    const QFont markFont(QStringLiteral("微软雅黑"), 14, QFont::Bold);
    for (int i = 0; i < kCellsPerGroup; ++i) {
        const int left = kCellLeft + (i % 5) * kCellStepX;
        const int top = kCellTop + (i / 5) * kCellStepY;
        Lby[i] = makeLabel(FraTm, indexed("Lby", i), QString(), figureFont, Qt::AlignRight | Qt::AlignVCenter);
        Place(Lby[i], left + kMarkWidth, top, kFigureWidth, kLineHeight);
        Label1[i] = makeLabel(FraTm, indexed("Label1", i), QString(), entryFont, Qt::AlignRight | Qt::AlignVCenter);
        Label1[i]->setFrameShape(QFrame::Box);
        Place(Label1[i], left + kMarkWidth, top + kEntryTop, kFigureWidth, kLineHeight);
        // The mark sits beside the entry it judges.
        LbDc[i] = makeLabel(FraTm, indexed("LbDc", i), QString(), markFont, Qt::AlignCenter);
        Place(LbDc[i], left, top + kEntryTop, kMarkWidth, kLineHeight);
    }
    LbZz = makeLabel(FraTm, QStringLiteral("LbZz"), QStringLiteral("↑"), QFont(QStringLiteral("黑体"), 16, QFont::Bold),
                     Qt::AlignLeft | Qt::AlignTop);
    LbZz->resize(Tw(kPointerWidth), Tw(kPointerHeight));
    FraTm->hide();
}

void VoucherWindow::buildInstructions(QWidget* background)
{
    Frame1 = new QFrame(background);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    FillPanel(Frame1, QColor(255, 253, 245, 230), QColor(35, 57, 91));
    Frame1->setFrameShape(QFrame::Box);
    Place(Frame1, kSheetLeft, 7710, kSheetWidth, 2370);

    const QFont font(QStringLiteral("微软雅黑"), 11);
    static const char* const names[5] = {"Label2", "Label14", "Label4", "Label7", "Label9"};
    static const char* const lines[5] = {"1、加号：下一格", "2、减号：退格", "3、回车：本题结束", "4、←→翻看前后页",
                                         "5、F6查看"};
    for (int i = 0; i < 5; ++i) {
        auto* l = makeLabel(Frame1, QString::fromLatin1(names[i]), QString::fromUtf8(lines[i]), font);
        Place(l, 240, 105 + i * 435, 3600, 420);
    }

    PicZong = new QWidget(Frame1);
    PicZong->setObjectName(QStringLiteral("PicZong"));
    FillPanel(PicZong, Qt::white, Qt::black);
    Place(PicZong, 3990, 105, 9900, 2160);

    const QFont heading(QStringLiteral("微软雅黑"), 14, QFont::Bold);
    const QFont value(QStringLiteral("微软雅黑"), 14);
    LabZS = makeLabel(PicZong, QStringLiteral("LabZS"), QString(), heading);
    Place(LabZS, 180, 150, 1500, 480);
    LabFw = makeLabel(PicZong, QStringLiteral("LabFw"), QString(), heading);
    Place(LabFw, 1800, 150, 7800, 480);

    // The typed total beside the true one, then the verdict.
    static const char* const captions[3] = {"答案", "结果", "判断"};
    for (int i = 0; i < 3; ++i)
        Label12[i] = makeLabel(PicZong, indexed("Label12", i), QString::fromUtf8(captions[i]), value);
    Label1[kCellsPerGroup] = makeLabel(PicZong, QStringLiteral("Label1(20)"), QString(), value,
                                       Qt::AlignRight | Qt::AlignVCenter);
    Label1[kCellsPerGroup]->setFrameShape(QFrame::Box);
    Lby[kCellsPerGroup] = makeLabel(PicZong, QStringLiteral("Lby(20)"), QString(), heading,
                                    Qt::AlignRight | Qt::AlignVCenter);
    LbDc[kCellsPerGroup] = makeLabel(PicZong, QStringLiteral("LbDc(20)"), QString(), heading, Qt::AlignCenter);
    Place(Label12[1], 180, 1140, 720, 480);
    Place(Label1[kCellsPerGroup], 900, 1140, 2700, 480);
    Place(Label12[0], 3900, 1140, 720, 480);
    Place(Lby[kCellsPerGroup], 4620, 1140, 2700, 480);
    Place(Label12[2], 7620, 1140, 720, 480);
    Place(LbDc[kCellsPerGroup], 8340, 1140, 600, 480);
    PicZong->hide();
}

QWidget* VoucherWindow::workArea() const { return FrSr; }

// ---- the titles ----

void VoucherWindow::listTitles()
{
    QStringList titles;
    tableEmpty_ = false;
    try {
        const DataBlockStore store(ctx_.store.gConn);
        titles = store.titles();
        tableEmpty_ = titles.isEmpty();
    } catch (const DatabaseError& e) {
        TellDatabaseFailure(ctx_.dialogs, QStringLiteral("读取数据表“数据块”出错："), e);
    }
    const QString shown = ComFw->currentText();
    ComFw->clear();
    ComFw->addItems(titles);
    ctx_.state.gUserCount = static_cast<int16_t>(std::min<qsizetype>(titles.size(), INT16_MAX));
    ComFw->setCurrentIndex(std::max(0, static_cast<int>(titles.indexOf(shown))));
}

void VoucherWindow::fillEmptyTable()
{
    if (!tableEmpty_)
        return;
    ctx_.dialogs.message(kNoBlocks, AppTitle(), MessageIcon::None);
    GenerateBlock(ctx_);
    listTitles();
}

void VoucherWindow::showEvent(QShowEvent* e)
{
    SessionFrame::showEvent(e);
    // An empty table is filled once the window is there, so the message and the naming box
    // show over the window they belong to.
    if (!shownOnce_) {
        shownOnce_ = true;
        if (tableEmpty_)
            QMetaObject::invokeMethod(this, &VoucherWindow::fillEmptyTable, Qt::QueuedConnection);
    }
}

void VoucherWindow::fileCommand(int item)
{
    if (item == 0) {
        // A generated block is added to the list and chosen, even under a title listed
        // already (its row was overwritten).
        if (const std::optional<QString> title = GenerateBlock(ctx_)) {
            ComFw->addItem(*title);
            ComFw->setCurrentIndex(ComFw->count() - 1);
        }
    } else if (item == 1) {
        const ImportResult imported = ImportBlocks(ctx_);
        if (imported.databaseRead || (imported.kind == ImportKind::TextFile && imported.stored)) {
            listTitles();
            fillEmptyTable();
        }
    }
}

bool VoucherWindow::windowKey(QKeyEvent* e, int vk)
{
    // 产生 and 导入 are there in every state, whatever has the focus.
    if (e->modifiers().testFlag(Qt::ControlModifier) && !e->modifiers().testFlag(Qt::AltModifier)) {
        const int item = vk == Vk::A + ('C' - 'A') ? 0 : vk == Vk::A + ('I' - 'A') ? 1 : -1;
        if (item >= 0) {
            if (!e->isAutoRepeat())
                fileCommand(item);
            return true;
        }
    }
    return false;
}

// ---- settings ----

void VoucherWindow::rememberSettings()
{
    SessionState& s = ctx_.state;
    s.gRangeName = ComFw->currentText();
    s.RangeNames[0] = QString::number(ComFw->currentIndex() + 1);
    s.gDecDigitsIndex = static_cast<int16_t>(WholeNumber16(ComXs->currentText()));
}

// An exam fixes the block of figures, listed by its title.
void VoucherWindow::applyExam(const ExamSettings& settings) { ChooseExamEntry(ComFw, settings.dataBlockTitle); }

void VoucherWindow::restoreSettings()
{
    const SessionState& s = ctx_.state;
    const int position = static_cast<int>(RoundHalfEven(NumericValue(s.RangeNames[0]))) - 1;
    if (position >= 0 && position < ComFw->count())
        ComFw->setCurrentIndex(position);
    if (s.gDecDigitsIndex >= 0 && s.gDecDigitsIndex < ComXs->count())
        ComXs->setCurrentIndex(s.gDecDigitsIndex);
}

// ---- the session ----

bool VoucherWindow::canStart()
{
    // The block is read and checked before anything of the session starts, so a block that
    // cannot be used leaves the window as it was.
    std::optional<DataBlock> block;
    try {
        const DataBlockStore store(ctx_.store.gConn);
        block = store.blockListedAs(ComFw->currentText());
        if (!block) {
            ctx_.dialogs.message(kNoBlocks, AppTitle(), MessageIcon::None);
            if (const std::optional<QString> title = GenerateBlock(ctx_)) {
                ComFw->addItem(*title);
                ComFw->setCurrentIndex(ComFw->count() - 1);
            }
            block = store.firstBlock();
        }
    } catch (const DatabaseError& e) {
        TellDatabaseFailure(ctx_.dialogs, QStringLiteral("读取数据表“数据块”出错，不能开始练习："), e);
        return false;
    }
    if (!block) {
        ctx_.dialogs.message(QStringLiteral("数据表“数据块”中没有数据块，不能开始练习。请先产生或导入一个数据块。"),
                             AppTitle(), MessageIcon::Error);
        return false;
    }
    const QString title = block->title.trimmed();
    PreparedBook prepared = PrepareBook(title, block->figures, ctx_.random);
    if (!prepared.book) {
        ctx_.dialogs.message(prepared.problem, AppTitle(), MessageIcon::Error);
        return false;
    }
    book_ = *prepared.book;
    bookTitle_ = title;
    return true;
}

void VoucherWindow::readSettings()
{
    SessionState& s = ctx_.state;
    // The range of the record is the block the session reads.
    s.gRangeName = bookTitle_;
    s.RangeNames[0] = QString::number(ComFw->currentIndex() + 1);
    s.gDecDigitsIndex = static_cast<int16_t>(ComXs->currentIndex());
    s.gTrainMinutes = SessionTrainMinutes(static_cast<float>(LeadingNumber(timeText())));
}

void VoucherWindow::showSheet(bool show)
{
    sheetShown_ = show;
    FraTm->setVisible(show);
}

bool VoucherWindow::sheetWanted() const
{
    return ctx_.state.gDecDigitsIndex == 1 && ctx_.state.gRangeName != kTeacherAssigned;
}

void VoucherWindow::startSession()
{
    session_.start(book_, ctx_.random);

    showSheet(sheetWanted());
    FraTm->setEnabled(true);
    FraFy->showLine(QString());
    PicZong->show();
    LbZz->show();
    FrSr->show();
    setStatus(SlotTotalTime, TotalTimeText(ctx_.state.gTrainMinutes));

    showWholeGroup();
    showStatus();
    TxtSr->clear();
    TxtSr->setFocus(Qt::OtherFocusReason);
}

SessionBeat VoucherWindow::beat(double seconds)
{
    const VoucherTick tick = VoucherClockTick(seconds, ctx_.state.gTrainMinutes);
    showTick(tick);
    SessionBeat beat;
    if (tick.timeUp)
        beat.end = SessionBeat::End::TimeUp;
    return beat;
}

void VoucherWindow::showTime(double seconds) { showTick(VoucherClockTick(seconds, ctx_.state.gTrainMinutes)); }

void VoucherWindow::showTick(const VoucherTick& tick)
{
    setStatus(SlotClock, tick.clock);
    session_.counts().duration = tick.clock;
    // A session that ran its whole time ends on a full bar.
    setProgress(tick.timeUp ? 1.0 : tick.progress);
}

void VoucherWindow::holdWork()
{
    // A pause hides the figures: the clock is off, so they are not read meanwhile.
    if (phase() == Phase::Paused)
        showSheet(false);
}

void VoucherWindow::resumeWork()
{
    if (sheetWanted())
        showSheet(true);
    // The student types on at once, whether or not the sheet shows: the work goes on only
    // while the session runs with its strip in reach.
    TxtSr->setFocus(Qt::OtherFocusReason);
}

void VoucherWindow::finishWork()
{
    if (session_.scoreUnfinishedGroup())
        setStatus(SlotScore, scoreCaption(session_));
    PicZong->hide();
    for (QLabel* l : {LabZS, LabFw, Label1[kCellsPerGroup], Lby[kCellsPerGroup], LbDc[kCellsPerGroup]})
        l->clear();
    FraFy->close();
}

void VoucherWindow::afterFarewell()
{
    // The session's panels all go; View opens them again for review.
    showSheet(false);
    for (QWidget* w : {FrSr, PicZong})
        w->hide();
    FraFy->close();
}

// ---- keys in the entry box ----

bool VoucherWindow::entryKey(QKeyEvent* e)
{
    const int vk = VirtualKeyCode(e->key(), e->modifiers());
    const QString text = e->text();
    // Keys that type nothing (arrows, Home, Delete) edit the box as in any box.
    if (text.isEmpty() || vk == Vk::Delete)
        return false;
    // A keypad whose decimal key sends "," types the point all the same.
    if (vk == Vk::Decimal && text != QStringLiteral(".")) {
        TxtSr->insert(QStringLiteral("."));
        return true;
    }
    switch (EntryBoxKey(text.at(0))) {
    case EntryBoxAction::Pass:
        return false;
    case EntryBoxAction::Backspace:
        TxtSr->backspace();
        return true;
    case EntryBoxAction::Enter:
        enterCell(false);
        return true;
    case EntryBoxAction::Plus:
        enterCell(true);
        return true;
    case EntryBoxAction::Drop:
        return true;
    }
    return true;
}

void VoucherWindow::enterCell(bool plus)
{
    if (phase() != Phase::Running || !session_.started())
        return;
    const QString typed = TxtSr->text();
    const EntryResult r = session_.enter(typed, plus, ctx_.random);
    // Whatever was in the box is used up: entered as a cell, or after a judged group not
    // judged at all.
    TxtSr->clear();
    if (r.cell > 0) {
        const bool right = r.mark == Mark::Right;
        keystrokes().countTyped(typed, right);
        keystrokes().count(plus ? PadKey::Add : PadKey::Enter, right);
    }
    if (r.newGroup)
        showWholeGroup();
    else if (r.cell > 0)
        showCell(r.cell);
    if (r.groupEnded || r.newGroup)
        showStatus();
    if (r.sessionFull)
        runCommand(Command::Stop);
}

// ---- showing the current group ----

void VoucherWindow::showWholeGroup()
{
    for (int c = 1; c <= kCellsPerGroup; ++c) {
        Lby[c - 1]->setText(session_.figureText(c));
        Label1[c - 1]->setText(session_.entryText(c));
        LbDc[c - 1]->setText(session_.markText(c));
    }
    showGroupTexts();
}

void VoucherWindow::showCell(int cell)
{
    Label1[cell - 1]->setText(session_.entryText(cell));
    LbDc[cell - 1]->setText(session_.markText(cell));
    showGroupTexts();
}

void VoucherWindow::showGroupTexts()
{
    LabZS->setText(session_.groupNumberText());
    LabFw->setText(session_.addressText());
    LblTs->setText(session_.hintText());
    Label1[kCellsPerGroup]->setText(session_.runningTotalText());
    Lby[kCellsPerGroup]->setText(session_.trueTotalText());
    LbDc[kCellsPerGroup]->setText(session_.markText(kCellsPerGroup + 1));
    Label12[0]->setVisible(session_.totalsShown());
    Label12[2]->setVisible(session_.totalsShown());
    movePointer(session_.pointerCell());
}

void VoucherWindow::movePointer(int cell)
{
    const QRect box = Label1[cell]->geometry();
    LbZz->move(box.center().x(), box.bottom() + 1);
}

void VoucherWindow::showStatus()
{
    setStatus(SlotRight, session_.rightGroupsText());
    setStatus(SlotWrong, session_.wrongGroupsText());
    setStatus(SlotAccuracy, session_.accuracyText());
    setStatus(SlotScore, scoreCaption(session_));
}

// ---- view and review ----

SessionReview VoucherWindow::review()
{
    // View shows the sheet with the status bar, during a session too; once it has ended, the
    // page bar turns its groups.
    const bool sessionRuns = !commandEnabled(Command::Start);
    return {.shown = [this] { return sheetShown_; },
            .show = [this, sessionRuns](bool show) {
                showSheet(show);
                showStatusBar(show);
                if (show) {
                    PicZong->show();
                    if (!sessionRuns)
                        LbZz->hide();
                } else {
                    LbZz->show();
                    // Leaving the review takes its sum group along; a running session keeps it.
                    if (!sessionRuns)
                        PicZong->hide();
                }
            },
            .bar = FraFy,
            .pages = session_.groupCount(),
            .showPage = [this](int group) { return showReviewGroup(group); },
            .paged = !sessionRuns};
}

QString VoucherWindow::showReviewGroup(int group)
{
    const ReviewPage page = session_.reviewPage(group);
    LabZS->setText(page.groupNumber);
    LabFw->setText(page.address);
    for (int i = 0; i <= kCellsPerGroup; ++i) {
        Lby[i]->setText(page.figures[static_cast<size_t>(i)]);
        Label1[i]->setText(page.entries[static_cast<size_t>(i)]);
        LbDc[i]->setText(page.marks[static_cast<size_t>(i)]);
    }
    // A reviewed group shows all its totals.
    Label12[0]->show();
    Label12[2]->show();
    return page.pageLine;
}


void VoucherWindow::applyColours(const QColor& background, const QColor& text)
{
    FillPanel(FraTm, background, text);
    FillPanel(PicZong, background, text);
    const auto textColour = [&](QLabel* l) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, text);   // every colour group: a paused sheet stays legible
        l->setPalette(p);
    };
    for (int i = 0; i <= kCellsPerGroup; ++i)
        for (QLabel* l : {Label1[i], Lby[i], LbDc[i]})
            textColour(l);
    textColour(LbZz);
}
