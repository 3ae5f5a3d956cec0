#include "drills/comprehensive/comprehensive_window.h"
#include "store/store_links.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "core/app_context.h"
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
DrillDescription comprehensiveDescription()
{
    DrillDescription d = DrillDescription::Typing();
    d.chrome.formName = QStringLiteral("frmWl");
    d.chrome.title = QStringLiteral("综合训练");
    d.chrome.widthTw = 15390;
    d.chrome.heightTw = 10905;
    d.chrome.background = QStringLiteral("\\image\\背景\\综合练习.jpg");
    d.chrome.border = DrillDescription::Border::FixedNoTitle;
    d.rules.backgroundEnabledAtOpen = false;
    d.chrome.answersAsImages = true;
    d.chrome.menuCaptions = {QStringLiteral("参数设置"), QStringLiteral("开始"), QStringLiteral("暂停"),
                             QStringLiteral("停止"),     QStringLiteral("查看"), QStringLiteral("返回")};
    d.chrome.operationsCaption = QStringLiteral("操作");
    d.chrome.operationsMenuName = QStringLiteral("caoz");
    // Return stays at hand while the student types: F5 or "×" leave without recording.
    {
        // Return stays on while a session runs.
        using C = Command;
        const Commands before{C::Settings, C::Start, C::Return}, during{C::Settings, C::Pause, C::Stop, C::Return},
            after{C::Settings, C::Start, C::View, C::Return};
        d.rules.commands = CommandTable::Same({before, before, during, during, during, after, after});
    }
    d.rules.runningPauseTag = QStringLiteral("ESC暂停");
    d.settings.timeSpinName = QStringLiteral("VScroll2");
    d.settings.initialColour = kOpeningColourScheme;
    // From the operations label to the window's control labels: the clock, the progress
    // bar, then the counts, accuracy, speed and score. This drill shows no level.
    d.chrome.statusLeftTw = 1500;
    // The focus of 针对练习 at the end takes the room to the window's edge.
    d.chrome.statusWidthTw = 13860;
    using K = StatusSlot::Kind;
    d.rules.drillKeepsTime = true;   // its clock shows the speed and score too
    d.chrome.statusSlots = {StatusSlot::Clock(1860, 60),
                            StatusSlot::Progress(1500),
                            {K::Text, QStringLiteral("lbZq"), QString(), 1080, 120},
                            {K::Text, QStringLiteral("LbCw"), QString(), 1080},
                            {K::Text, QStringLiteral("LbZQL"), QString(), 1980},
                            {K::Text, QStringLiteral("LbSd"), QString(), 1800},
                            {K::Text, QStringLiteral("LbFs"), QString(), 1740},
                            {K::Text, QStringLiteral("LbZd"), QString(), 2520}};
    return d;
}

// The panes, in twips inside FraTm: the source above the entry, a narrow gap between.
constexpr int kPaneWidth = 13680, kSourceHeight = 4545, kEntryHeight = 4470, kPaneGap = 90;
constexpr int kLineHeightTw = 540;

// The key a judged character was typed with: a space typed with Enter or "+" is that key's.
PadKey judgedKey(const EntryKey& k)
{
    if (k.vk == Vk::Return || k.character == u'\r')
        return PadKey::Enter;
    if (k.character == u'+')
        return PadKey::Add;
    if (k.vk == Vk::Decimal)
        return PadKey::Point;
    return PadKeyForSymbol(k.character);
}

bool isMark(QChar c) { return c == u'*' || c == u'×'; }

// A pane that shows a page: the page's explicit line breaks, never its own wrapping, no
// scroll bars and no undo history (each keystroke would add to it).
void setUpPane(QTextEdit* pane, const QString& name)
{
    pane->setObjectName(name);
    pane->setLineWrapMode(QTextEdit::NoWrap);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setUndoRedoEnabled(false);
    pane->setAcceptRichText(false);
    pane->setFrameShape(QFrame::NoFrame);
}
}   // namespace

// ---- the panes ----

SourcePane::SourcePane(ComprehensiveWindow* window, QWidget* parent) : QTextEdit(parent), window_(window)
{
    setUpPane(this, QStringLiteral("Rtx"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setCursor(Qt::ArrowCursor);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

void SourcePane::keyPressEvent(QKeyEvent* e)
{
    // The source is not typed in: the key is dropped and the entry pane takes the focus.
    e->accept();
    if (window_)
        window_->focusEntry();
}

void SourcePane::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    if (window_)
        window_->focusEntry();
}

void SourcePane::mouseMoveEvent(QMouseEvent* e)
{
    // Nothing of the page is ever selected.
    e->accept();
}

void SourcePane::mouseDoubleClickEvent(QMouseEvent* e)
{
    e->accept();
    if (window_)
        window_->focusEntry();
}

EntryPane::EntryPane(ComprehensiveWindow* window, QWidget* parent) : QTextEdit(parent), window_(window)
{
    setUpPane(this, QStringLiteral("Rtx2"));
    setTabChangesFocus(false);
    // Paste keys, the middle button, drops and the context menu are refused; committed
    // input-method text arrives as key presses without a key code (see keyPressEvent).
    EntryGuard::install(this);
}

void EntryPane::keyPressEvent(QKeyEvent* e)
{
    e->accept();
    if (!window_)
        return;
    if (e->key() == 0 && !e->text().isEmpty()) {
        // Text an input method committed, one character at a time.
        for (const QChar c : e->text())
            window_->entryText(c);
        return;
    }
    window_->entryKey(e);
}

void EntryPane::mousePressEvent(QMouseEvent* e)
{
    // A click only gives the pane the focus: the insertion point stays at the end.
    e->accept();
    setFocus(Qt::MouseFocusReason);
}

void EntryPane::mouseMoveEvent(QMouseEvent* e) { e->accept(); }

void EntryPane::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    moveCursor(QTextCursor::End);
}

void EntryPane::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

bool EntryPane::canInsertFromMimeData(const QMimeData*) const { return false; }

void EntryPane::insertFromMimeData(const QMimeData*) {}

// ---- the window ----

ComprehensiveWindow::ComprehensiveWindow(AppContext& ctx, QWidget* mainWindow, std::optional<ExamTake> exam)
    : SessionFrame(ctx, comprehensiveDescription(), mainWindow, std::move(exam)), sheet_(ctx.state, ctx.random, ctx.clock)
{
    load({.controls = this, .settings = this, .session = this, .review = this});
}

void ComprehensiveWindow::buildWork(QWidget* background)
{
    ComFw->setCurrentIndex(0);
    ComZs->setCurrentIndex(0);
    ComXs->setCurrentIndex(0);

    buildTexts(background);
    buildPanes(background);
    FraFy = new PageBar(background, ctx_, (desc_.chrome.widthTw - 3690) / 2, 9765, true);
}

void ComprehensiveWindow::loaded()
{
    LbTs->adjustSize();
    LbTs->move((width() - LbTs->width()) / 2, labBt->geometry().bottom() + Tw(150));
}

ComprehensiveWindow::~ComprehensiveWindow()
{
    Rtx->detach();
    Rtx2->detach();
}

void ComprehensiveWindow::addSettingsRows(QGridLayout* grid, int& row)
{
    ComFw = addListRow(grid, row, QStringLiteral("ComFw"), QStringLiteral("范  围"), RangeEntries(ClassHasFocus(ctx_.store.gConn, ctx_.state.gUserClass)));
    ComZs = addListRow(grid, row, QStringLiteral("ComZs"), QStringLiteral("整数位数"), IntDigitEntries());
    ComXs = addListRow(grid, row, QStringLiteral("ComXs"), QStringLiteral("小数位数"), DecDigitEntries());
}

void ComprehensiveWindow::buildTexts(QWidget* background)
{
    labBt = addTitleLabel(QStringLiteral("labBt"), QStringLiteral("综合训练"), QColor(35, 57, 91));

    LbTs = new QLabel(background);
    LbTs->setObjectName(QStringLiteral("LbTs"));
    LbTs->setFont(QFont(QStringLiteral("微软雅黑"), 12));
    LbTs->setText(OpeningText());

    static const char* const hints[3] = {"说明：", "1. 空格可用“+”代替；删除可用“-”表示",
                                         "2. 一行打完自动换行，一页打完自动切换页"};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromUtf8(hints[i]), background);
        l->setObjectName(QStringLiteral("Label3(%1)").arg(i));
        l->setFont(QFont(QStringLiteral("微软雅黑"), 10));
        Place(l, 300 + (i == 0 ? 0 : 300), 9780 + i * 330, 5100, 330);
    }
}

void ComprehensiveWindow::buildPanes(QWidget* background)
{
    FraTm = new QWidget(background);
    FraTm->setObjectName(QStringLiteral("FraTm"));
    // The narrow gap between the panes is a rule between them, not a view of the texts
    // behind; slate reads against every scheme.
    FillPanel(FraTm, QColor(0x6C, 0x7A, 0x93), Qt::white);
    Place(FraTm, (desc_.chrome.widthTw - kPaneWidth) / 2, 600, kPaneWidth, kSourceHeight + kPaneGap + kEntryHeight);

    Rtx = new SourcePane(this, FraTm);
    Place(Rtx, 0, 0, kPaneWidth, kSourceHeight);
    Rtx2 = new EntryPane(this, FraTm);
    Place(Rtx2, 0, kSourceHeight + kPaneGap, kPaneWidth, kEntryHeight);

    // "宋体" bold, as large as lets a line of 80 figures fit across the pane with room for
    // the insertion point; never taller than a line.
    QFont font(QStringLiteral("宋体"));
    font.setBold(true);
    // (The panes have no frame; their viewports get their size only when shown.)
    const int room = Tw(kPaneWidth) - 2 * int(Rtx2->document()->documentMargin()) - 12;
    for (int px = Tw(kLineHeightTw) * 2 / 3; px >= 10; --px) {
        font.setPixelSize(px);
        const QFontMetrics m(font);
        int widest = 0;
        for (const QChar c : QStringLiteral("0123456789. *"))
            widest = std::max(widest, m.horizontalAdvance(c));
        if (widest * kLineCharacters <= room)
            break;
    }
    for (QTextEdit* pane : {static_cast<QTextEdit*>(Rtx), static_cast<QTextEdit*>(Rtx2)}) {
        pane->setFont(font);
        pane->document()->setDefaultFont(font);
    }

    // Exactly 540 twips from one line to the next, whatever the font.
    lineFormat_.setLineHeight(Tw(kLineHeightTw), QTextBlockFormat::FixedHeight);
    for (QTextCharFormat* f : {&plainFormat_, &rightFormat_, &wrongFormat_})
        f->setFont(font);

    FraTm->hide();
}

QWidget* ComprehensiveWindow::workArea() const { return FraTm; }

// ---- settings ----

void ComprehensiveWindow::rememberSettings()
{
    SessionState& s = ctx_.state;
    rememberedRange_ = ComFw->currentIndex();
    s.gRangeName = ComFw->currentText();
    s.gIntDigitsIndex = static_cast<int16_t>(ComZs->currentIndex());
    s.gDecDigitsIndex = static_cast<int16_t>(ComXs->currentIndex());
}

// An exam fixes the figures' range and digits.
void ComprehensiveWindow::applyExam(const ExamSettings& settings)
{
    ChooseExamEntry(ComFw, settings.rangeName);
    ChooseExamNumber(ComZs, settings.intDigits);
    ChooseExamNumber(ComXs, settings.decDigits);
}

void ComprehensiveWindow::restoreSettings()
{
    const SessionState& s = ctx_.state;
    ComFw->setCurrentIndex(rememberedRange_);
    if (s.gIntDigitsIndex >= 0 && s.gIntDigitsIndex < ComZs->count())
        ComZs->setCurrentIndex(s.gIntDigitsIndex);
    if (s.gDecDigitsIndex >= 0 && s.gDecDigitsIndex < ComXs->count())
        ComXs->setCurrentIndex(s.gDecDigitsIndex);
}

bool ComprehensiveWindow::canStart()
{
    const TimeCheck check = CheckTrainingTime(ctx_.state, timeText());
    if (!check.accepted) {
        ctx_.dialogs.message(check.message, check.title, MessageIcon::Error);
        setTimeText(check.timeBox);
    }
    return check.accepted;
}

void ComprehensiveWindow::readSettings()
{
    ReadFigureSettings(ctx_.state, ComFw->currentText(), ComZs->currentText(), ComZs->currentIndex(),
                       ComXs->currentText(), ComXs->currentIndex());
}

// ---- the session ----

void ComprehensiveWindow::startSession()
{
    FraFy->close();
    setStatus(SlotFocus, ChooseSessionFocus(ctx_.state, ctx_.store.gConn));
    sheet_.startSession();
    showCurrentPage();
    for (int slot : {SlotRight, SlotWrong, SlotAccuracy, SlotSpeed, SlotScore})
        setStatus(slot, QString());
    // The clock of the session before must not stand over the new one for a second.
    setStatus(SlotClock, QStringLiteral("时间 0:0|") + ShortestDecimal(ctx_.state.gTrainMinutes));
    FraFy->showLine(sheet_.pageLine());
    focusEntry();
}

SessionBeat ComprehensiveWindow::beat(double seconds)
{
    const ClockReading reading = ClockTick(sheet_.counts(), ctx_.state.gTrainMinutes, seconds);
    showReading(reading);
    SessionBeat beat;
    if (reading.timeUp)
        beat.end = SessionBeat::End::TimeUp;
    return beat;
}

void ComprehensiveWindow::showTime(double seconds)
{
    showReading(ClockTick(sheet_.counts(), ctx_.state.gTrainMinutes, seconds));
}

void ComprehensiveWindow::showReading(const ClockReading& r)
{
    if (r.textsChanged) {
        setStatus(SlotSpeed, r.speed);
        setStatus(SlotScore, r.score);
        setStatus(SlotClock, r.time);
    }
    setProgress(r.progress);
}

void ComprehensiveWindow::finishWork()
{
    sheet_.finishSession();
    FraFy->close();
}

void ComprehensiveWindow::resumeWork() { focusEntry(); }

void ComprehensiveWindow::focusEntry()
{
    // The pane takes keys only while the session runs with nothing over it.
    if (phase() == Phase::Running && workReachable())
        Rtx2->setFocus(Qt::OtherFocusReason);
}

bool ComprehensiveWindow::event(QEvent* e)
{
    const bool handled = SessionFrame::event(e);
    if (e->type() == QEvent::WindowActivate)
        focusEntry();
    return handled;
}

bool ComprehensiveWindow::windowKey(QKeyEvent* e, int vk)
{
    (void)vk;
    // While the student types, a key that finds the focus elsewhere (the window itself,
    // after a click on the background) is still the entry pane's.
    if (phase() != Phase::Running || !workReachable() || Rtx2->hasFocus())
        return false;
    focusEntry();
    entryKey(e);
    return true;
}

Notice ComprehensiveWindow::endNotice(const SessionResult& result, const QString& clockText) const
{
    return EndNotice(result, clockText);
}

// ---- typing ----

void ComprehensiveWindow::entryKey(QKeyEvent* e)
{
    EntryKey k;
    k.vk = VirtualKeyCode(e->key(), e->modifiers());
    const QString text = e->text();
    k.character = text.isEmpty() ? QChar() : text.at(0);
    k.ctrl = e->modifiers().testFlag(Qt::ControlModifier);
    k.shift = e->modifiers().testFlag(Qt::ShiftModifier);
    k.alt = e->modifiers().testFlag(Qt::AltModifier);
    apply(sheet_.key(k), judgedKey(k));
}

void ComprehensiveWindow::entryText(QChar c) { apply(sheet_.type(c), PadKeyForSymbol(c)); }

void ComprehensiveWindow::apply(const EntryChange& change, PadKey key)
{
    using Kind = EntryChange::Kind;
    switch (change.kind) {
    case Kind::Nothing:
        return;
    case Kind::Stop:
        runCommand(Command::Stop);
        return;
    case Kind::Typed:
        keystrokes().count(key, change.verdict == Verdict::Right);
        timeKeystroke(change);
        editEntry(change);
        colourSource(change.sourceIndex, change.verdict);
        break;
    case Kind::Deleted:
        keystrokes().timing().interrupt();
        editEntry(change);
        if (change.sourceIndex >= 0)
            colourSource(change.sourceIndex, change.verdict);
        break;
    case Kind::NewPage: {
        // The character that finished the page stands before the page's last line break.
        const QString typed = sheet_.typedPage(sheet_.pageCount() - 1);
        const bool right = typed.size() < 2 || !isMark(typed.at(typed.size() - 2));
        keystrokes().count(key, right);
        // Its place on the page before is gone with that page: the new page starts afresh.
        keystrokes().timing().interrupt();
        showCurrentPage();
        break;
    }
    }
    if (change.countsChanged)
        showCounts();
}

void ComprehensiveWindow::timeKeystroke(const EntryChange& change)
{
    const QString& source = sheet_.source();
    if (change.sourceIndex < 0 || change.sourceIndex >= source.size())
        return;
    // A figure starts after a blank (line breaks between are only the layout), or where
    // the page starts.
    int before = change.sourceIndex - 1;
    while (before >= 0 && source.at(before) == QChar(kLineBreak))
        --before;
    const bool figureStart = before < 0 || source.at(before) == QLatin1Char(' ');
    keystrokes().timing().judged(source.at(change.sourceIndex), change.verdict == Verdict::Right, now(), figureStart);
}

void ComprehensiveWindow::editEntry(const EntryChange& change)
{
    // The one edit at the end of the pane; the pane's own insertion point moves with it.
    QTextCursor cursor = Rtx2->textCursor();
    cursor.setPosition(change.position);
    if (change.removed > 0) {
        cursor.setPosition(change.position + change.removed, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (!change.inserted.isEmpty())
        cursor.insertText(change.inserted, plainFormat_);
    Rtx2->setTextCursor(cursor);
}

void ComprehensiveWindow::colourSource(int index, Verdict verdict)
{
    if (index < 0)
        return;
    QTextCursor cursor(Rtx->document());
    cursor.setPosition(index);
    cursor.setPosition(index + 1, QTextCursor::KeepAnchor);
    cursor.setCharFormat(formatFor(verdict));
}

const QTextCharFormat& ComprehensiveWindow::formatFor(Verdict verdict) const
{
    switch (verdict) {
    case Verdict::Right: return rightFormat_;
    case Verdict::Wrong: return wrongFormat_;
    case Verdict::Plain: break;
    }
    return plainFormat_;
}

void ComprehensiveWindow::fillPane(QTextEdit* pane, const QString& text)
{
    pane->clear();
    QTextCursor cursor(pane->document());
    cursor.setBlockFormat(lineFormat_);
    cursor.setBlockCharFormat(plainFormat_);
    // A page's closing line break would open an eighth, empty line: the entry pane keeps
    // it (the student types on from there), the source pane has nothing below its last line.
    QString shown = text;
    if (pane == Rtx && shown.endsWith(QChar(kLineBreak)))
        shown.chop(1);
    cursor.insertText(shown, plainFormat_);
    pane->setCurrentCharFormat(plainFormat_);
    pane->moveCursor(QTextCursor::End);
}

void ComprehensiveWindow::showCurrentPage()
{
    FraFy->line()->setText(sheet_.pageLine());
    fillPane(Rtx, sheet_.source());
    fillPane(Rtx2, sheet_.entry());
}

void ComprehensiveWindow::showCounts()
{
    const SessionCounts& counts = sheet_.counts();
    setStatus(SlotRight, RightCountText(counts));
    setStatus(SlotWrong, WrongCountText(counts));
    setStatus(SlotAccuracy, AccuracyText(counts));
}

// ---- review ----

QString ComprehensiveWindow::showPage(int page)
{
    fillPane(Rtx, sheet_.sourcePage(page));
    fillPane(Rtx2, sheet_.typedPage(page));
    return PageLine(page, sheet_.pageCount());
}

SessionReview ComprehensiveWindow::review()
{
    return {.bar = FraFy, .pages = sheet_.pageCount(), .showPage = [this](int page) { return showPage(page); }};
}

// ---- colours ----

void ComprehensiveWindow::applyColours(const QColor& background, const QColor& text)
{
    const ColourScheme& scheme = ColourSchemes()[static_cast<size_t>(colourScheme())];
    plainFormat_.setForeground(text);
    rightFormat_.setForeground(QColor(QRgb(scheme.right)));
    wrongFormat_.setForeground(QColor(QRgb(scheme.wrong)));

    for (QTextEdit* pane : {static_cast<QTextEdit*>(Rtx), static_cast<QTextEdit*>(Rtx2)}) {
        QPalette p = pane->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(group, QPalette::Base, background);
            p.setColor(group, QPalette::Text, text);
        }
        pane->setPalette(p);
    }
    setNoticeColour(background);

    // What the panes already show takes the new colours: the page being typed keeps its
    // verdicts, a page in review is plain text.
    QTextCursor all(Rtx2->document());
    all.select(QTextCursor::Document);
    all.setCharFormat(plainFormat_);
    Rtx2->setCurrentCharFormat(plainFormat_);
    QTextCursor source(Rtx->document());
    source.select(QTextCursor::Document);
    source.setCharFormat(plainFormat_);
    if (FraFy->page() == 0) {
        const int n = int(sheet_.source().size());
        for (int i = 0; i < n && i < Rtx->document()->characterCount(); ++i)
            if (sheet_.verdict(i) != Verdict::Plain)
                colourSource(i, sheet_.verdict(i));
    }
}
