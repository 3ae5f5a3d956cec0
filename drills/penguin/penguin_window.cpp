#include "drills/penguin/penguin_window.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

#include "core/app_context.h"
#include "core/dialogs.h"
#include "core/keys.h"
#include "core/random.h"
#include "core/session_state.h"
#include "core/sound.h"
#include "core/text_format.h"
#include "core/twips.h"
#include "ui/common/entry_guard.h"
#include "ui/common/picture.h"
#include "ui/common/placement.h"

using namespace PenguinField;

namespace {
const QString kTitle = QStringLiteral("消消看");

DrillDescription penguinDescription()
{
    DrillDescription d = DrillDescription::Game();
    d.chrome.formName = QStringLiteral("FrmXxk");
    d.chrome.title = kTitle;
    d.chrome.widthTw = kWidthTw;
    d.chrome.heightTw = 10875;
    d.chrome.background = QStringLiteral("\\image\\背景\\消消看.jpg");
    d.chrome.menuCaptions[size_t(Command::View)] = QStringLiteral("查看详情");
    d.chrome.operationsCaption = QStringLiteral("操作(&C)");
    d.chrome.operationsMenuName = QStringLiteral("caozuo");
    {
        // View (the key record) at any time; no settings and no return while a game runs.
        using C = Command;
        const Commands idle{C::Settings, C::Start, C::View, C::Return}, during{C::Pause, C::Stop, C::View};
        d.rules.commands = CommandTable::Same({idle, idle, during, during, during, idle, idle});
    }
    d.rules.cue.clear();   // no command of this window plays a cue
    d.settings.leftInFrameTw = 460;
    d.settings.topInFrameTw = 180;
    d.settings.timeBoxName = QStringLiteral("txtSj");
    d.settings.timeSpinName = QStringLiteral("VSSj");
    d.settings.musicListStartsEmpty = true;
    d.settings.musicBoxSwitchesList = true;
    d.rules.escapeGoesOnAfterCancel = true;   // Esc on the panel cancels, then leaves the window
    // Four counters more than most: the bar reaches from the menu label to the window buttons.
    d.chrome.statusLeftTw = 1440;
    d.chrome.statusWidthTw = 12960;
    const PenguinStatus idle;
    d.chrome.statusSlots = {StatusSlot::Level(),
                            StatusSlot::Clock(),
                            StatusSlot::Progress(kProgressFrameWidthTw),
                            {StatusSlot::Kind::Text, QStringLiteral("LbFs"), idle.score, 1150, 135},
                            {StatusSlot::Kind::Text, QStringLiteral("LabZq"), idle.right, 1150},
                            {StatusSlot::Kind::Text, QStringLiteral("LabCw"), idle.wrong, 1150},
                            {StatusSlot::Kind::Text, QStringLiteral("LabPao"), idle.escaped, 1150}};
    d.rules.clockIntervalMs = 100;
    return d;
}

const QString kHelp = QStringLiteral(
    "带着各种数字编号的敌方QQ从四面八方飘来，欲对我方进行有效的破坏，你的任务是在他们没有消失之前，正确记录他们的编号，"
    "以就地消灭他们，进度条显示您本关获得分数情况，进度条满了，会自动进入下一关。如果嫌游戏太简单，您可以请按F1设置各类"
    "游戏参数，F2开始游戏，如果不想玩了，按F4结束游戏，F6可查看本次出现的所有敌人编号及去向。");

// The key record beside the playfield, in twips.
constexpr int kRecordLeft = 11430, kRecordTop = 690, kRecordWidth = 3810, kRecordHeight = 8640;

// A penguin's picture ImgQe(i): drawn as it is also while the playfield is disabled under a
// notice (a disabled label would grey it), and the background under it still drags the
// window.
class PenguinPicture : public QWidget {
public:
    PenguinPicture(const QPixmap& picture, QWidget* parent) : QWidget(parent), picture_(picture)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(Tw(kPictureWidthTw), Tw(kPictureHeightTw));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!picture_.isNull())
            QPainter(this).drawPixmap(0, 0, picture_);
    }

private:
    QPixmap picture_;
};
}   // namespace

// ---- the entry box ----

PenguinEntryBox::PenguinEntryBox(PenguinWindow* window, QWidget* parent) : QLineEdit(parent), window_(window)
{
    setObjectName(QStringLiteral("TxtSr"));
    setAlignment(Qt::AlignCenter);
    setFont(QFont(QStringLiteral("微软雅黑"), 12));
    // Input-method text goes through the key filter below as typed keys; nothing is pasted
    // or dropped past it.
    EntryGuard::install(this);
}

void PenguinEntryBox::keyPressEvent(QKeyEvent* e)
{
    const int vk = VirtualKeyCode(e->key(), e->modifiers());
    switch (PenguinEntryKeyDown(vk).action) {
    case PenguinEntryKey::Action::WrongEntry:
        window_->wrongEntry(vk);
        return;
    case PenguinEntryKey::Action::NumLockPenalty:
        window_->numLockInBox();
        return;
    case PenguinEntryKey::Action::Replaced:
        return;   // a navigation key stands for a keypad digit here and types nothing
    case PenguinEntryKey::Action::None:
        break;
    }
    // Delete carries a control code as its text but edits as in any box (it is also the
    // keypad's point while Num Lock is off).
    const QString typed = e->text();
    if (!typed.isEmpty() && vk != Vk::Delete) {
        switch (FilterEntryCharacter(typed.at(0))) {
        case EntryCharacter::Drop:
            return;
        case EntryCharacter::Backspace:
            backspace();
            return;
        case EntryCharacter::Pass:
            break;
        }
    }
    QLineEdit::keyPressEvent(e);
}

// ---- the window ----

PenguinWindow::PenguinWindow(AppContext& ctx, QWidget* mainWindow, std::optional<ExamTake> exam)
    : SessionFrame(ctx, penguinDescription(), mainWindow, std::move(exam)), game_(ctx.state, ctx.random)
{
    load({.controls = this, .settings = this, .session = this, .review = this});
    // The window or its background taking the focus hands it to the entry box while a game
    // shows it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == this || now == field_)
            takeEntryFocus();
    });
}

void PenguinWindow::buildWork(QWidget* background)
{
    field_ = background;
    // The lists start on their first entries, which hides the minutes box.
    for (QComboBox* box : {ComMs, ComFw, ComZs, ComFx, ComXs, ComSL})
        box->setCurrentIndex(0);
    showTimeRow(ComMs->currentIndex() == 1);

    buildTexts();
    buildPlayfield();
    buildKeyRecord();
}

void PenguinWindow::loaded()
{
    LbTs->adjustSize();
    LbTs->move((width() - LbTs->width()) / 2, labBt->geometry().bottom() + Tw(150));
}

// Focus moves while the window is torn down: the entry box must not be asked for it then.
PenguinWindow::~PenguinWindow() { disconnect(qApp, &QApplication::focusChanged, this, nullptr); }

void PenguinWindow::addSettingsRows(QGridLayout* grid, int& row)
{
    ComMs = addListRow(grid, row, QStringLiteral("ComMs"), QStringLiteral("训练模式"), PenguinLists::Modes);
    addTimeRow(grid, row, QStringLiteral("限时"));
    ComFw = addListRow(grid, row, QStringLiteral("ComFw"), QStringLiteral("数字范围"), PenguinLists::Ranges);
    ComZs = addListRow(grid, row, QStringLiteral("ComZs"), QStringLiteral("整数位数"), PenguinLists::IntDigits);
    ComXs = addListRow(grid, row, QStringLiteral("ComXs"), QStringLiteral("小数位数"), PenguinLists::DecDigits);
    ComSL = addListRow(grid, row, QStringLiteral("ComSL"), QStringLiteral("企鹅数量"), PenguinLists::Counts);
    ComFx = addListRow(grid, row, QStringLiteral("ComFx"), QStringLiteral("移动方向"), PenguinLists::Directions);
    addMusicRow(grid, row);
    // Only a time-limit game has minutes to set.
    connect(ComMs, &QComboBox::currentIndexChanged, this, [this](int mode) { showTimeRow(mode == 1); });
}

void PenguinWindow::buildTexts()
{
    labBt = addTitleLabel(QStringLiteral("labBt"), kTitle, QColor(35, 57, 91));

    // The help text in pieces of 30 characters, each followed by an empty line.
    LbTs = new QLabel(field_);
    LbTs->setObjectName(QStringLiteral("LbTs"));
    LbTs->setFont(QFont(QStringLiteral("微软雅黑"), 12));
    LbTs->setStyleSheet(QStringLiteral("color: rgb(35, 57, 91);"));
    LbTs->setText(TextInPieces(kHelp, 30));

    static const char* const hints[2] = {"1. “+”或回车键，输入结束", "2.  “一”或退格键表示删除"};
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(QString::fromUtf8(hints[i]), field_);
        l->setObjectName(QStringLiteral("Label3(%1)").arg(i + 1));
        l->setFont(QFont(QStringLiteral("微软雅黑"), 10));
        l->setStyleSheet(QStringLiteral("color: rgb(35, 57, 91);"));
        Place(l, 300, 9600 + i * 360, 4500, 330);
    }
}

void PenguinWindow::buildPlayfield()
{
    // The entry holder: a green strip with its label and the entry box.
    FrSr = new QWidget(field_);
    FrSr->setObjectName(QStringLiteral("FrSr"));
    FillPanel(FrSr, QColor(0x3B, 0xB2, 0x73), Qt::white);
    Place(FrSr, kEntryHolderLeftTw, kBottomTw, kEntryHolderWidthTw, kEntryHolderHeightTw);
    auto* caption = new QLabel(QStringLiteral("输入"), FrSr);
    caption->setFont(QFont(QStringLiteral("微软雅黑"), 11, QFont::Bold));
    caption->setStyleSheet(QStringLiteral("color: white;"));
    caption->setAlignment(Qt::AlignCenter);
    Place(caption, 30, 45, 540, 360);
    TxtSr = new PenguinEntryBox(this, FrSr);
    Place(TxtSr, 600, 45, kEntryHolderWidthTw - 660, 360);
    connect(TxtSr, &QLineEdit::textChanged, this, &PenguinWindow::entryChanged);
    FrSr->hide();

    const QPixmap picture = LoadPicture(ctx_.path(QStringLiteral("\\image\\企鹅\\企鹅.png")));
    const QSize size(Tw(kPictureWidthTw), Tw(kPictureHeightTw));
    penguinPicture_ = picture.isNull() || picture.size() == size
                          ? picture
                          : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void PenguinWindow::buildKeyRecord()
{
    FraCk = new QGroupBox(QStringLiteral("按键记录"), field_);
    FraCk->setObjectName(QStringLiteral("FraCk"));
    FillPanel(FraCk, QColor(255, 255, 255, 235), QColor(35, 57, 91));
    FraCk->setFont(QFont(QStringLiteral("微软雅黑"), 10));
    Place(FraCk, kRecordLeft, kRecordTop, kRecordWidth, kRecordHeight);
    auto* layout = new QVBoxLayout(FraCk);
    layout->setContentsMargins(Tw(90), Tw(90), Tw(90), Tw(90));

    // Two columns filled top to bottom, as a list box with columns shows its lines; the
    // student only reads it.
    List1 = new QListWidget(FraCk);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(QFont(QStringLiteral("微软雅黑"), 9));
    List1->setSelectionMode(QAbstractItemView::NoSelection);
    List1->setFocusPolicy(Qt::NoFocus);
    List1->setFlow(QListView::TopToBottom);
    List1->setWrapping(true);
    List1->setUniformItemSizes(true);
    List1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    List1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int columnWidth = (Tw(kRecordWidth) - 2 * Tw(90) - 6) / 2;
    List1->setGridSize(QSize(columnWidth, List1->fontMetrics().height() + 2));
    layout->addWidget(List1);
    showKeyRecord(false);
}

QWidget* PenguinWindow::workArea() const { return FrSr; }

// ---- settings ----

PenguinPanel PenguinWindow::panel() const
{
    PenguinPanel p;
    p.mode = ComMs->currentIndex();
    p.range = ComFw->currentIndex();
    p.intDigits = ComZs->currentIndex();
    p.decDigits = ComXs->currentIndex();
    p.count = ComSL->currentIndex();
    p.direction = ComFx->currentIndex();
    p.minutes = timeText();
    return p;
}

void PenguinWindow::showPanel(const PenguinPanel& p)
{
    ComMs->setCurrentIndex(p.mode);
    ComFw->setCurrentIndex(p.range);
    ComZs->setCurrentIndex(p.intDigits);
    ComXs->setCurrentIndex(p.decDigits);
    ComSL->setCurrentIndex(p.count);
    ComFx->setCurrentIndex(p.direction);
    setTimeText(p.minutes);
}

void PenguinWindow::rememberSettings() { RememberPenguinPanel(ctx_.state, panel()); }

// An exam fixes the game's mode, the range and the digits; its first level is taken at the
// start.
void PenguinWindow::applyExam(const ExamSettings& settings)
{
    ChooseExamEntry(ComMs, GameModeName(settings.mode));
    ChooseExamEntry(ComFw, settings.rangeName);
    ChooseExamNumber(ComZs, settings.intDigits);
    ChooseExamNumber(ComXs, settings.decDigits);
}

void PenguinWindow::restoreSettings() { showPanel(RestoredPenguinPanel(ctx_.state, panel())); }

void PenguinWindow::settingsAccepted() { ctx_.state.gGameMode = static_cast<int16_t>(ComMs->currentIndex()); }

// ---- the game ----

bool PenguinWindow::canStart()
{
    const QString refusal = PenguinStartRefusal(panel());
    if (refusal.isEmpty())
        return true;
    ctx_.dialogs.message(refusal, kTitle, MessageIcon::Warning);
    return false;
}

void PenguinWindow::startSession()
{
    PenguinPanel p = panel();
    if (exam())
        p.firstLevel = exam()->settings().level;
    game_.start(p);
    labBt->hide();
    LbTs->hide();
    showKeyRecord(false);
    List1->clear();
    recordLinesShown_ = 0;
    showNewRecordLines();

    hidePenguins();
    const int n = game_.penguinCount();
    makePenguinWidgets(n);
    for (int i = 0; i < n; ++i) {
        showFigure(i);
        placePenguin(i);
        ImgQe[static_cast<size_t>(i)]->show();
        LbZm[static_cast<size_t>(i)]->show();
    }
    showStatus();
    emptyEntryBox();
    TxtSr->setFocus(Qt::OtherFocusReason);
    // The level's speed sets the beat.
    setClockInterval(game_.intervalMs());
}

SessionBeat PenguinWindow::beat(double seconds)
{
    const PenguinTickResult r = game_.tick(seconds);
    // Every penguin moves on every tick; only a penguin made anew gets a new text.
    const int n = game_.penguinCount();
    for (int i = 0; i < n; ++i) {
        if (r.remade & (1u << i))
            showFigure(i);
        placePenguin(i);
    }
    showStatus();
    showNewRecordLines();
    SessionBeat beat;
    beat.notice = r.notice;
    switch (r.end) {
    case PenguinTickEnd::GoesOn: beat.intervalMs = r.intervalMs; break;
    case PenguinTickEnd::LevelPassed:
    case PenguinTickEnd::AllLevelsPassed: beat.end = SessionBeat::End::LevelPassed; break;
    case PenguinTickEnd::LevelFailed: beat.end = SessionBeat::End::LevelFailed; break;
    case PenguinTickEnd::GameOver: beat.end = SessionBeat::End::GameOver; break;
    }
    return beat;
}

void PenguinWindow::showTime(double seconds)
{
    (void)seconds;   // the game's tick keeps the clock texts
    showStatus();
}

void PenguinWindow::finishWork()
{
    game_.stop();
    showKeyRecord(true);
    FrSr->hide();
}

void PenguinWindow::holdWork() { game_.hold(); }

void PenguinWindow::resumeWork()
{
    game_.release();
    showStatus();
    takeEntryFocus();
}

void PenguinWindow::startNextLevel()
{
    if (!game_.nextLevel())
        return;
    // Penguin 0 keeps its figure and place.
    for (int i = 1; i < game_.penguinCount(); ++i) {
        showFigure(i);
        placePenguin(i);
    }
    showStatus();
}

void PenguinWindow::afterFarewell()
{
    hidePenguins();
    showKeyRecord(true);
    labBt->show();
    LbTs->show();
}

SessionReview PenguinWindow::review()
{
    // The key record beside the playfield; a game runs on under it.
    return {.shown = [this] { return keyRecordShown_; },
            .show = [this](bool show) {
                showKeyRecord(show);
                if (show && List1->count() > 0)
                    List1->scrollToItem(List1->item(List1->count() - 1));
            }};
}

Notice PenguinWindow::pauseNotice() const { return PenguinPauseNotice(); }

// ---- keys and the entry box ----

bool PenguinWindow::windowKey(QKeyEvent* event, int vk)
{
    (void)event;
    if (vk == Vk::NumLock) {
        // In every state, before the entry box adds its own penalty.
        const QString message = game_.numLockAtWindow();
        showStatus();
        ctx_.dialogs.message(message, kTitle, MessageIcon::None);
    }
    return false;   // the focused control gets every key too
}

void PenguinWindow::wrongEntry(int vk)
{
    const QString text = TxtSr->text();
    if (!game_.wrongEntry(text))
        return;
    keystrokes().countTyped(text, false);
    keystrokes().count(vk == Vk::Add ? PadKey::Add : PadKey::Enter, false);
    emptyEntryBox();
    showStatus();
    showNewRecordLines();
}

void PenguinWindow::numLockInBox()
{
    if (!game_.numLockInBox())
        return;
    keystrokes().count(PadKey::NumLock, false);
    showStatus();
    showNewRecordLines();
}

void PenguinWindow::entryChanged(const QString& text)
{
    if (emptying_)
        return;
    const int hit = game_.textChanged(text);
    if (hit < 0)
        return;
    keystrokes().countTyped(text, true);
    showFigure(hit);
    placePenguin(hit);
    showStatus();
    showNewRecordLines();
    emptyEntryBox();
}

void PenguinWindow::emptyEntryBox()
{
    // The emptied box is no entry to judge.
    emptying_ = true;
    TxtSr->clear();
    emptying_ = false;
}

void PenguinWindow::showKeyRecord(bool show)
{
    keyRecordShown_ = show;
    FraCk->setVisible(show);
}

void PenguinWindow::takeEntryFocus()
{
    // The box takes keys only while a game runs with nothing over it.
    if (phase() == Phase::Running && workReachable() && !TxtSr->hasFocus())
        TxtSr->setFocus(Qt::OtherFocusReason);
}

void PenguinWindow::setFigure(int i, const QString& figure)
{
    if (i < 0 || i >= game_.penguinCount())
        return;
    game_.setFigure(i, figure);
    showFigure(i);
}

// ---- the penguins ----

void PenguinWindow::makePenguinWidgets(int count)
{
    const QFont figureFont = [] {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(10.5);
        f.setBold(true);
        return f;
    }();
    while (static_cast<int>(LbZm.size()) < count) {
        const int i = static_cast<int>(LbZm.size());
        auto* picture = new PenguinPicture(penguinPicture_, field_);
        picture->setObjectName(QStringLiteral("ImgQe(%1)").arg(i));
        auto* figure = new QLabel(field_);
        figure->setObjectName(QStringLiteral("LbZm(%1)").arg(i));
        figure->setFont(figureFont);
        figure->setAlignment(Qt::AlignCenter);
        figure->resize(Tw(kFigureWidthTw), Tw(kFigureHeightTw));
        figure->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->hide();
        figure->hide();
        // Penguins drift under every control of the window, each figure on its own picture.
        figure->lower();
        picture->lower();
        ImgQe.push_back(picture);
        LbZm.push_back(figure);
    }
}

void PenguinWindow::placePenguin(int i)
{
    const Penguin& p = game_.penguin(i);
    ImgQe[static_cast<size_t>(i)]->move(Tw(p.pictureLeft()), Tw(p.pictureTop()));
    LbZm[static_cast<size_t>(i)]->move(Tw(p.left), Tw(p.top));
}

void PenguinWindow::showFigure(int i)
{
    const Penguin& p = game_.penguin(i);
    QLabel* l = LbZm[static_cast<size_t>(i)];
    l->setText(p.figure);
    // In every colour group, so it keeps its colour under a notice too.
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, QColor(p.colour.red, p.colour.green, p.colour.blue));
    l->setPalette(palette);
}

void PenguinWindow::hidePenguins()
{
    for (size_t i = 0; i < LbZm.size(); ++i) {
        LbZm[i]->hide();
        ImgQe[i]->hide();
    }
}

void PenguinWindow::showStatus()
{
    const PenguinStatus& s = game_.status();
    setStatus(SlotScore, s.score);
    setStatus(SlotRight, s.right);
    setStatus(SlotWrong, s.wrong);
    setStatus(SlotEscaped, s.escaped);
    setStatus(SlotLevel, s.level);
    setStatus(SlotClock, s.clock);
    setProgress(s.progress);
}

void PenguinWindow::showNewRecordLines()
{
    const QStringList& record = game_.keyRecord();
    if (record.size() < recordLinesShown_) {   // a new game emptied it
        List1->clear();
        recordLinesShown_ = 0;
    }
    if (record.size() == recordLinesShown_)
        return;
    List1->addItems(record.mid(recordLinesShown_));
    recordLinesShown_ = record.size();
    if (keyRecordShown_)
        List1->scrollToItem(List1->item(List1->count() - 1));
}
