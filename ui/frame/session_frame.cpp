#include "ui/frame/session_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <optional>

#include "core/app_context.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "core/keys.h"
#include "core/session_state.h"
#include "core/sound.h"
#include "core/text_format.h"
#include "core/twips.h"
#include "ui/common/key_preview.h"
#include "ui/common/picture.h"
#include "ui/common/placement.h"
#include "ui/frame/num_lock_banner.h"
#include "ui/frame/session_seed.h"
#include "ui/storage/recording.h"

namespace {
const QString kButtonFolder = QStringLiteral("\\image\\按钮\\");

// Sizes of the panels, in twips.
constexpr int kFrameW = 7200, kFrameH = 6900;         // ImgKJ behind the settings panel
constexpr int kSettingsW = 6240, kSettingsH = 6300;   // FraCs
constexpr int kNoticeW = 4140, kNoticeH = 4605;       // PicGg
constexpr int kImageW = 1125, kImageH = 465;          // command images
constexpr int kNumLockBannerW = 4200, kNumLockBannerH = 420;

// Each command's function key, which is also how a command image's tag names it.
struct CommandKey {
    Command command;
    int vk;
    const char* name;
};
constexpr std::array<CommandKey, 6> kCommandKeys{{{Command::Settings, Vk::F1, "F1"},
                                                  {Command::Start, Vk::F2, "F2"},
                                                  {Command::Pause, Vk::F3, "F3"},
                                                  {Command::Stop, Vk::F4, "F4"},
                                                  {Command::View, Vk::F6, "F6"},
                                                  {Command::Return, Vk::F5, "F5"}}};

std::optional<Command> commandForKey(int vk)
{
    for (const CommandKey& k : kCommandKeys)
        if (k.vk == vk)
            return k.command;
    return std::nullopt;
}

QString keyName(Command c) { return QString::fromLatin1(kCommandKeys[static_cast<size_t>(c)].name); }

// What the view shows at load: all of the machine.
constexpr SessionChange kEverything{.phase = true, .commands = true, .images = true, .panels = true};

SessionMachine::Options MachineOptions(const SessionRules& d)
{
    SessionMachine::Options o;
    o.commands = d.commands;
    o.runningPauseTag = d.runningPauseTag;
    o.backgroundEnabledAtOpen = d.backgroundEnabledAtOpen;
    o.backgroundEnabledWhenEnded = d.backgroundEnabledWhenEnded;
    o.escapeGoesOnAfterCancel = d.escapeGoesOnAfterCancel;
    return o;
}

// The background picture: drawn as it is whether or not the window's controls are
// usable (a disabled label would grey the whole window out under a notice).
class BackgroundPicture : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Active, QPalette::Window));
        const QPixmap pm = pixmap();
        if (!pm.isNull())
            p.drawPixmap(rect(), pm);
    }
};

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// A label that pops a menu up or closes the window: it shows it can be clicked.
void makeClickable(QLabel* l, QObject* filter)
{
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(filter);
}
}   // namespace

SessionFrame::SessionFrame(AppContext& ctx, DrillDescription description, QWidget* mainWindow,
                           std::optional<ExamTake> exam)
    : ctx_(ctx), desc_(std::move(description)), mainWindow_(mainWindow),
      exam_(exam ? std::optional<ExamAttempt>(std::in_place, ctx, std::move(*exam)) : std::nullopt),
      music_(ctx, {desc_.settings.musicBoxCaption, desc_.settings.musicBoxSwitchesList,
                   desc_.settings.musicListStartsEmpty}),
      machine_(exam_ ? exam_->locked(MachineOptions(desc_.rules)) : MachineOptions(desc_.rules))
{
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    intervalMs_ = desc_.rules.clockIntervalMs;
    timer_->setInterval(intervalMs_);
    connect(timer_, &QTimer::timeout, this, &SessionFrame::tick);
}

SessionFrame::~SessionFrame() = default;

// ---- building ----

void SessionFrame::load(DrillParts parts)
{
    if (parts.controls)
        controls_ = parts.controls;
    if (parts.settings)
        settings_ = parts.settings;
    if (parts.session)
        session_ = parts.session;
    if (parts.review)
        review_ = parts.review;
    buildFrame();
    view_.attach(review_, [this] { return session_->workArea(); }, FraZt);
    controls_->buildWork(PicBj);
    finishLoad();
    controls_->loaded();
}

void SessionFrame::buildFrame()
{
    setObjectName(desc_.chrome.formName);
    setWindowTitle(desc_.chrome.title);
    Qt::WindowFlags flags = Qt::Window;
    switch (desc_.chrome.border) {
    case DrillChrome::Border::None:
        flags |= Qt::FramelessWindowHint;
        break;
    case DrillChrome::Border::FixedNoTitle:
        flags |= Qt::CustomizeWindowHint;
        break;
    case DrillChrome::Border::FixedDialog:
        // A fixed border and no title bar, like every other drill window.
        flags = Qt::Dialog | Qt::CustomizeWindowHint;
        break;
    }
    setWindowFlags(flags);
    setFixedSize(Tw(desc_.chrome.widthTw), Tw(desc_.chrome.heightTw));

    SeedSessionFigures(ctx_.random, ctx_.clock);
    PlaceOnScreen(this);

    // The two big pictures are decoded on another thread while the controls are made.
    const QString backgroundFile = ctx_.path(desc_.chrome.background);
    const QString frameFile = ctx_.path(QStringLiteral("\\image\\框\\设置框.png"));
    PreloadPictures({backgroundFile, frameFile});

    PicBj = new BackgroundPicture(this);
    PicBj->setObjectName(QStringLiteral("PicBj"));
    PicBj->setGeometry(rect());
    KeepColoursWhenDisabled(PicBj);
    PicBj->setAutoFillBackground(true);
    PicBj->installEventFilter(this);

    LabKz[0] = makeLabel(PicBj, QStringLiteral("LabKz(0)"), QStringLiteral("×"));
    LabKz[1] = makeLabel(PicBj, QStringLiteral("LabKz(1)"), QStringLiteral("_"));
    for (QLabel* l : LabKz) {
        // White on a dark patch, so that they show on a light picture too.
        l->setStyleSheet(QStringLiteral("color: white; background: rgba(0, 0, 0, 110); border-radius: 4px;"
                                        "font: bold 14pt \"微软雅黑\";"));
        l->setAlignment(Qt::AlignCenter);
        makeClickable(l, this);
    }
    Place(LabKz[0], desc_.chrome.widthTw - 480, 30, 390, 390);
    Place(LabKz[1], desc_.chrome.widthTw - 900, 30, 390, 390);

    buildMenus();

    const int imagesTop = desc_.chrome.heightTw - kImageH - 150;
    for (int i = 0; i < 4; ++i) {
        ImgCmd[i] = new ImageButton(PicBj);
        ImgCmd[i]->setObjectName(QStringLiteral("ImgCmd(%1)").arg(i));
        Place(ImgCmd[i], desc_.chrome.widthTw - 300 - (4 - i) * (kImageW + 120) + 120, imagesTop, kImageW, kImageH);
        connect(ImgCmd[i], &ImageButton::clicked, this, [this, i] { performTag(ImgCmd[i]->tag()); });
    }

    FraZt = buildStatusBar();
    // Keypad figures typed with Num Lock off do not arrive: say why, at the bottom edge left
    // of the command images, where it covers nothing the student reads.
    if (desc_.chrome.numLockBanner) {
        const int imagesLeft = desc_.chrome.widthTw - 300 - 4 * (kImageW + 120) + 120;
        new NumLockBanner(this, TwRect(imagesLeft - 120 - kNumLockBannerW, imagesTop + kImageH - kNumLockBannerH,
                                       kNumLockBannerW, kNumLockBannerH));
    }

    ImgKJ = makeLabel(this, QStringLiteral("ImgKJ"), QString());
    ImgKJ->setScaledContents(true);
    FraCs = buildSettingsPanel();
    PicGg = buildNoticePanel();

    // The frame is centred; the settings panel sits inside it, and so does the notice panel
    // of a window that shows notices on the frame.
    const int frameLeft = (desc_.chrome.widthTw - kFrameW) / 2, frameTop = (desc_.chrome.heightTw - kFrameH) / 2;
    Place(ImgKJ, frameLeft, frameTop, kFrameW, kFrameH);
    const int panelLeft = frameLeft + desc_.settings.leftInFrameTw, panelTop = frameTop + desc_.settings.topInFrameTw;
    Place(FraCs, panelLeft, panelTop, kSettingsW, kSettingsH);
    if (desc_.chrome.noticeOnFrame)
        Place(PicGg, panelLeft, panelTop, kNoticeW, kNoticeH);
    else
        Place(PicGg, (desc_.chrome.widthTw - kNoticeW) / 2, (desc_.chrome.heightTw - kNoticeH) / 2, kNoticeW, kNoticeH);
    ImgKJ->raise();
    FraCs->raise();
    PicGg->raise();
    PicGg->hide();

    // The panel shows at load, and while it shows the popup menu is off.
    render(kEverything);
    PicBj->setPixmap(LoadPicture(backgroundFile));
    ImgKJ->setPixmap(LoadPicture(frameFile));
    preview_ = new KeyPreview(this, [this](QKeyEvent* e) {
        const bool used = previewKey(e);
        // Once the key has been judged, wherever that happens.
        if (exam_)
            QMetaObject::invokeMethod(this, &SessionFrame::reportExamProgress, Qt::QueuedConnection);
        return used;
    });
}

void SessionFrame::buildMenus()
{
    LabCz = makeLabel(PicBj, desc_.chrome.operationsLabelName, desc_.chrome.operationsCaption);
    LabCz->setFrameShape(QFrame::Box);
    LabCz->setAlignment(Qt::AlignCenter);
    LabCz->setStyleSheet(QStringLiteral("background: white; color: black; font: 10pt \"微软雅黑\";"));
    makeClickable(LabCz, this);
    // The label shows its mnemonic underlined; Alt+C pops the menu up (see eventFilter).
    LabCz->setBuddy(LabCz);
    Place(LabCz, 150, 120, 1200, 360);

    caozuo = new QMenu(QStringLiteral("操作(&C)"), this);
    caozuo->setObjectName(desc_.chrome.operationsMenuName);
    if (desc_.chrome.returnInFileMenu) {
        fileLabel_ = makeLabel(PicBj, desc_.chrome.fileLabelName, QStringLiteral("文件"));
        fileLabel_->setFrameShape(QFrame::Box);
        fileLabel_->setAlignment(Qt::AlignCenter);
        fileLabel_->setStyleSheet(LabCz->styleSheet());
        makeClickable(fileLabel_, this);
        Place(fileLabel_, 150, 120, 1200, 360);
        Place(LabCz, 1440, 120, 1200, 360);
        wenjian = new QMenu(QStringLiteral("文件(&W)"), this);
        wenjian->setObjectName(QStringLiteral("wenjian"));
        static const char* const fileKeys[3] = {"Ctrl+C", "Ctrl+I", "F5"};
        for (int i = 0; i < 3; ++i) {
            wj[i] = wenjian->addAction(desc_.chrome.fileMenuCaptions[static_cast<size_t>(i)]);
            wj[i]->setObjectName(QStringLiteral("wj(%1)").arg(i));
            wj[i]->setShortcut(QKeySequence(QString::fromLatin1(fileKeys[i])));
            wj[i]->setShortcutContext(Qt::WidgetShortcut);   // shown only; keys arrive at window level
            if (i < 2)
                connect(wj[i], &QAction::triggered, this, [this, i] { settings_->fileCommand(i); });
        }
    }
    for (int i = 0; i < 6; ++i) {
        const auto c = static_cast<Command>(i);
        if (c == Command::Return && desc_.chrome.returnInFileMenu) {
            cz[i] = wj[2];
        } else {
            cz[i] = caozuo->addAction(desc_.chrome.menuCaptions[static_cast<size_t>(i)]);
            cz[i]->setObjectName(QStringLiteral("cz(%1)").arg(i));
            // The key is shown beside the caption; the window's key handler performs it.
            cz[i]->setShortcut(QKeySequence(keyName(c)));
            cz[i]->setShortcutContext(Qt::WidgetShortcut);
        }
        connect(cz[i], &QAction::triggered, this, [this, c] { runCommand(c); });
    }
}

QWidget* SessionFrame::buildStatusBar()
{
    auto* bar = new QWidget(PicBj);
    bar->setObjectName(QStringLiteral("FraZt"));
    FillPanel(bar, QColor(255, 255, 255, 220), Qt::black);
    // Clear of the minimise and close labels at the right, whatever the window's width.
    const int width = desc_.chrome.statusWidthTw > 0 ? desc_.chrome.statusWidthTw
                                              : std::min(11300, desc_.chrome.widthTw - 960 - desc_.chrome.statusLeftTw);
    Place(bar, desc_.chrome.statusLeftTw, 90, width, 420);
    const QFont font(QStringLiteral("微软雅黑"), 10);

    int left = 0;
    for (const StatusSlot& slot : desc_.chrome.statusSlots) {
        left += slot.gapTw;
        QLabel* l = makeLabel(bar, slot.name, slot.text);
        if (slot.kind == StatusSlot::Kind::Progress) {
            LbJdk = l;
            LbJdk->setFrameShape(QFrame::Box);
            Place(LbJdk, left, 90, slot.widthTw, 240);
            LbJdt = makeLabel(LbJdk, QStringLiteral("LbJdt"), QString());
            FillPanel(LbJdt, Qt::red, Qt::black);
            LbJdt->setGeometry(0, 0, Tw(30), LbJdk->height());
        } else {
            l->setFont(font);
            l->setAlignment(slot.alignment);
            Place(l, left, 45, slot.widthTw, 330);
            if (slot.kind == StatusSlot::Kind::Clock)
                LbTim = l;
        }
        statusLabels_.push_back(l);
        left += slot.widthTw;
    }
    bar->hide();
    return bar;
}

void SessionFrame::setStatus(int slot, const QString& text)
{
    QLabel* l = statusLabels_.at(size_t(slot));
    if (l->text() != text)
        l->setText(text);
}

QString SessionFrame::statusText(int slot) const { return statusLabels_.at(size_t(slot))->text(); }

void SessionFrame::showStatusBar(bool shown) { FraZt->setVisible(shown); }

QComboBox* SessionFrame::addListRow(QGridLayout* grid, int& row, const QString& name, const QString& label,
                                    const QStringList& items)
{
    QWidget* panel = grid->parentWidget();
    auto* box = new QComboBox(panel);
    box->setObjectName(name);
    box->addItems(items);
    grid->addWidget(new QLabel(label, panel), row, 0);
    grid->addWidget(box, row++, 1, 1, 2);
    return box;
}

void SessionFrame::addTimeRow(QGridLayout* grid, int& row, const QString& label)
{
    QWidget* panel = grid->parentWidget();
    timeRow_ = new QWidget(panel);
    if (!desc_.settings.timeRowName.isEmpty())
        timeRow_->setObjectName(desc_.settings.timeRowName);
    auto* layout = new QHBoxLayout(timeRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    timeLabel_ = new QLabel(label, timeRow_);
    layout->addWidget(timeLabel_);
    layout->addSpacing(grid->horizontalSpacing());
    TxtSj = new QLineEdit(QStringLiteral("5"), timeRow_);
    TxtSj->setObjectName(desc_.settings.timeBoxName);
    TxtSj->setAlignment(Qt::AlignCenter);
    TxtSj->installEventFilter(this);
    VSSj = new QScrollBar(Qt::Vertical, timeRow_);
    VSSj->setObjectName(desc_.settings.timeSpinName);
    // The bar runs from 60 at its top to 1 at its bottom, so its upper arrow adds a
    // minute. A scroll bar's upper arrow always steps towards its minimum, so the bar
    // holds the minutes negated and the box shows them the right way round.
    VSSj->setRange(-60, -1);
    VSSj->setValue(-5);
    VSSj->setFixedHeight(TxtSj->sizeHint().height());
    if (desc_.settings.timeSpinWritesBox)
        connect(VSSj, &QScrollBar::valueChanged, this, [this](int v) { TxtSj->setText(QString::number(-v)); });
    layout->addWidget(TxtSj, 1);
    layout->addWidget(VSSj);
    layout->addWidget(new QLabel(QStringLiteral("分钟"), timeRow_));
    grid->addWidget(timeRow_, row++, 0, 1, 3);
}

void SessionFrame::addMusicRow(QGridLayout* grid, int& row, const QString& label)
{
    music_.addRow(grid, row, label);
}

void SessionFrame::addColourRow(QGridLayout* grid, int& row)
{
    ComBackColor = addListRow(grid, row, QStringLiteral("ComBackColor"), QStringLiteral("背景颜色"),
                              ColourSchemeNames());
}

void SessionFrame::buildSettingsRows(QGridLayout* grid, int& row)
{
    // The drill's rows first; then the time, music and colour rows it did not place itself.
    settings_->addSettingsRows(grid, row);
    if (!TxtSj)
        addTimeRow(grid, row);
    if (!music_.hasRow())
        addMusicRow(grid, row);
    if (desc_.settings.hasColourScheme && !ComBackColor)
        addColourRow(grid, row);
}

QWidget* SessionFrame::buildSettingsPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("FraCs"));
    FillPanel(panel, Qt::white, Qt::black);
    panel->setFont(QFont(QStringLiteral("微软雅黑"), 11));

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(Tw(360), Tw(180), Tw(360), Tw(180));
    grid->setVerticalSpacing(Tw(120));
    grid->setColumnStretch(1, 1);   // the labels take what they need, the lists the rest
    int row = 0;
    LabGg[7] = makeLabel(panel, QStringLiteral("LabGg(7)"), QStringLiteral("参数设置"));
    LabGg[7]->setFont(QFont(QStringLiteral("黑体"), 16, QFont::Bold));
    LabGg[7]->setAlignment(Qt::AlignCenter);
    grid->addWidget(LabGg[7], row++, 0, 1, 3);
    // The rows and buttons stand in the middle of the room below the title, whatever their number.
    grid->setRowStretch(row++, 1);

    buildSettingsRows(grid, row);
    // The minutes row spans the panel (a game hides it whole), so its label is given the
    // width of the label column, and its box lines up with the lists.
    if (timeLabel_) {
        int labelWidth = 0;
        for (int i = 0; i < grid->count(); ++i) {
            int r = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &r, &column, &rows, &columns);
            if (column == 0 && columns == 1 && grid->itemAt(i)->widget())
                labelWidth = std::max(labelWidth, grid->itemAt(i)->widget()->sizeHint().width());
        }
        timeLabel_->setFixedWidth(std::max(labelWidth, timeLabel_->sizeHint().width()));
    }

    auto* buttons = new QWidget(panel);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, Tw(120), 0, 0);
    static const char* const captions[2] = {"确定", "取消"};
    for (int i = 0; i < 2; ++i) {
        const QString caption = QString::fromUtf8(captions[i]);
        ImgCs[i] = new ImageButton(buttons);
        ImgCs[i]->setObjectName(QStringLiteral("ImgCs(%1)").arg(i));
        ImgCs[i]->setFixedSize(Tw(kImageW), Tw(kImageH));
        ImgCs[i]->setTag(caption);
        ImgCs[i]->setPicture(ctx_.path(kButtonFolder + caption + QStringLiteral(".jpg")));
        ImgCs[i]->setToolTip(caption);
        buttonLayout->addWidget(ImgCs[i]);
    }
    connect(ImgCs[0], &ImageButton::clicked, this, &SessionFrame::settingsOk);
    connect(ImgCs[1], &ImageButton::clicked, this, &SessionFrame::settingsCancel);
    ImgCs[1]->setEnabled(false);
    grid->addWidget(buttons, row++, 0, 1, 3, Qt::AlignCenter);
    grid->setRowStretch(row, 1);
    return panel;
}

QWidget* SessionFrame::buildNoticePanel()
{
    auto* panel = new QLabel(this);
    panel->setObjectName(QStringLiteral("PicGg"));
    panel->setScaledContents(true);
    FillPanel(panel, QColor(255, 250, 235), Qt::black);
    panel->setPixmap(LoadPicture(ctx_.path(QStringLiteral("\\image\\框\\公告板.png"))));

    LabGg[6] = makeLabel(panel, QStringLiteral("LabGg(6)"), QString());
    LabGg[6]->setFont(QFont(QStringLiteral("黑体"), 18, QFont::Bold));
    LabGg[6]->setAlignment(Qt::AlignCenter);
    Place(LabGg[6], 0, 420, kNoticeW, 600);
    for (int i = 0; i < 4; ++i) {
        LabGg[i] = makeLabel(panel, QStringLiteral("LabGg(%1)").arg(i), QString());
        LabGg[i]->setFont(QFont(QStringLiteral("微软雅黑"), 12));
        Place(LabGg[i], 420, 1230 + i * 540, kNoticeW - 840, 480);
    }
    for (int i = 0; i < 2; ++i) {
        const int left = i == 0 ? 480 : kNoticeW - 480 - kImageW - 240;
        if (desc_.chrome.answersAsImages) {
            ImgGg[i] = new ImageButton(panel);
            ImgGg[i]->setObjectName(QStringLiteral("ImgGg(%1)").arg(i));
            Place(ImgGg[i], left, 3600, kImageW + 240, kImageH + 60);
            connect(ImgGg[i], &ImageButton::clicked, this, [this, i] { answer(shownAnswer(i)); });
        } else {
            CmdGg[i] = new QPushButton(panel);
            CmdGg[i]->setObjectName(QStringLiteral("CmdGg(%1)").arg(i));
            CmdGg[i]->setFont(QFont(QStringLiteral("微软雅黑"), 11));
            CmdGg[i]->setFocusPolicy(Qt::NoFocus);   // Enter and Esc answer through the window
            Place(CmdGg[i], left, 3600, kImageW + 240, kImageH + 60);
            connect(CmdGg[i], &QPushButton::clicked, this, [this, i] { answer(shownAnswer(i)); });
        }
        setAnswer(i, i == 0 ? Answer::Resume : Answer::Quit);
    }
    return panel;
}

QLabel* SessionFrame::addTitleLabel(const QString& objectName, const QString& text, const QColor& colour)
{
    title_ = new QLabel(text, PicBj);
    title_->setObjectName(objectName);
    title_->setFont(QFont(QStringLiteral("华文行楷"), 72));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return title_;
}

void SessionFrame::finishLoad()
{
    // The big title: centred across, a third of the free height above it.
    if (title_) {
        title_->adjustSize();
        title_->move((width() - title_->width()) / 2, (height() - title_->height()) / 3);
    }

    music_.load();
    firstActivate_ = true;
    if (ComBackColor)
        colours_.attach(ComBackColor, desc_.settings.initialColour,
                        [this](const QColor& background, const QColor& text) { settings_->applyColours(background, text); });
    if (desc_.settings.defaultsRememberedAtLoad)
        settingsRemembered_ = true;

    // An exam runs on its own settings: they are put in and accepted, and the panel stays shut.
    if (exam_)
        setUpExam();
}

void SessionFrame::setUpExam()
{
    settings_->applyExam(exam_->settings());
    TxtSj->setText(QString::number(exam_->minutes()));
    ctx_.state.gTrainMinutes = float(exam_->minutes());
    settingsOk();
    exam_->showBanner(PicBj);
}

void SessionFrame::examClosed()
{
    if (exam_ && machine_.allows(Command::Stop))
        runCommand(Command::Stop);
}

AttemptFigures SessionFrame::examFigures() const
{
    return {keystrokes_.keystrokes(), keystrokes_.wrongKeystrokes(), machine_.clock().elapsed(now()),
            double(session_->result().score)};
}

void SessionFrame::reportExamProgress()
{
    if (exam_ && machine_.clockRunning())
        exam_->reportProgress(examFigures());
}

// ---- accessors ----

void SessionFrame::setBackgroundPicture(const QPixmap& picture) { PicBj->setPixmap(picture); }
int SessionFrame::colourScheme() const { return colours_.scheme(); }

void SessionFrame::setNoticeColour(const QColor& background)
{
    QPalette p = PicGg->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Window, background);
    PicGg->setPalette(p);
}
QString SessionFrame::timeText() const { return TxtSj->text(); }
void SessionFrame::setTimeText(const QString& minutes) { TxtSj->setText(minutes); }
void SessionFrame::focusTimeBox() { TxtSj->setFocus(); }
void SessionFrame::showTimeRow(bool shown) { timeRow_->setVisible(shown); }
double SessionFrame::now() const { return ctx_.clock.steadySeconds(); }
void SessionFrame::setClockInterval(int ms)
{
    intervalMs_ = ms;
    timer_->setInterval(ms);
}

void SessionFrame::setProgress(double fraction)
{
    LbJdt->resize(int(LbJdk->width() * std::clamp(fraction, 0.0, 1.0)), LbJdt->height());
}

void SessionFrame::playCue()
{
    if (!desc_.rules.cue.isEmpty())
        PlayWave(ctx_.sound, ctx_.path(desc_.rules.cue));
}

// ---- events ----

bool SessionFrame::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && firstActivate_) {
        firstActivate_ = false;
        music_.playAtRandom();
    }
    return QWidget::event(e);
}

void SessionFrame::closeEvent(QCloseEvent* e)
{
    // Closed by the system rather than by a command: the main window must come back all
    // the same, or the student is left without any window.
    if (!leaving_)
        leaveWindow();
    e->accept();
}

bool SessionFrame::eventFilter(QObject* watched, QEvent* e)
{
    // The operations menu is shut while the settings panel shows; the file menu never is.
    const auto popUp = [this](QMenu* menu, const QPoint& at) {
        if (menu != caozuo || !machine_.settingsOpen())
            menu->popup(at);
    };
    if (watched == PicBj) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton)
                dragStart_ = m->position().toPoint();
        } else if (e->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->buttons() & Qt::LeftButton)
                move(pos() + m->position().toPoint() - dragStart_);
        }
    } else if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (watched == LabKz[0]) {
            if (commandEnabled(Command::Return))
                returnCommand();
            return true;
        }
        if (watched == LabKz[1]) {
            showMinimized();
            return true;
        }
        if (watched == LabCz) {
            popUp(caozuo, QCursor::pos());
            return true;
        }
        if (watched == fileLabel_ && fileLabel_) {
            popUp(wenjian, QCursor::pos());
            return true;
        }
    } else if (watched == LabCz && e->type() == QEvent::Shortcut) {
        popUp(caozuo, LabCz->mapToGlobal(LabCz->rect().bottomLeft()));
        return true;
    } else if (watched == TxtSj && e->type() == QEvent::FocusOut) {
        // Only the user moving on counts as leaving the box, not the window losing the
        // focus to a message box or a popup.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !checkingTimeBox_) {
            checkingTimeBox_ = true;
            settings_->timeBoxLeft();
            checkingTimeBox_ = false;
        }
    }
    return QWidget::eventFilter(watched, e);
}

bool SessionFrame::previewKey(QKeyEvent* e)
{
    const int vk = VirtualKeyCode(e->key(), e->modifiers());
    if (const auto command = commandForKey(vk)) {
        // A held key is one command, not a stream of them.
        if (!e->isAutoRepeat())
            runCommand(*command);
        return true;
    }
    switch (vk) {
    case Vk::Return: {
        // One key, one action: what Enter does is decided before it does anything, so a
        // notice that comes up meanwhile (the time ran out under a message box) is not
        // answered unseen.
        const EnterStep step = machine_.enter();
        if (step.drillsKey())
            return session_->windowKey(e, vk);   // otherwise the focused control gets the key
        if (step.acceptSettings)
            settingsOk();
        if (step.answer)
            if (const std::optional<Answer> stillShown = machine_.enter().answer)
                answer(*stillShown);
        return true;
    }
    case Vk::Escape:
        escapeKey();
        return true;
    case Vk::Left:
    case Vk::Right:
        return view_.pageKey(vk) || session_->windowKey(e, vk);
    default:
        return session_->windowKey(e, vk);
    }
}

void SessionFrame::escapeKey()
{
    EscapeStep step = machine_.escape();
    // A drill whose Esc goes on after a cancel cancels the panel first, also over a notice.
    if (step.thenAgain) {
        settingsCancel();
        step = machine_.escape();
    }
    switch (step.kind) {
    case EscapeStep::Kind::CancelSettings: settingsCancel(); break;
    case EscapeStep::Kind::Answer: answer(step.answer); break;
    case EscapeStep::Kind::Leave: leaveWindow(); break;   // no session: the music plays on and no cue sounds
    case EscapeStep::Kind::Run: runCommand(step.command); break;
    case EscapeStep::Kind::Nothing: break;
    }
}

// ---- the menu and the command images ----

void SessionFrame::render(const SessionChange& change)
{
    if (change.commands)
        showCommands();
    if (change.images)
        showImages();
    if (change.panels) {
        // While the settings panel shows, the popup menu is off; a panel over the
        // background puts the working area out of reach.
        caozuo->setEnabled(!machine_.settingsOpen());
        PicBj->setEnabled(machine_.workReachable());
    }
}

void SessionFrame::showCommands()
{
    for (size_t i = 0; i < cz.size(); ++i)
        cz[i]->setEnabled(machine_.allows(static_cast<Command>(i)));
}

void SessionFrame::setCommandImage(int i, const QString& tag)
{
    imageTags_[size_t(i)] = tag;
    ImgCmd[i]->setTag(tag);
    ImgCmd[i]->setPicture(ctx_.path(kButtonFolder + tag + QStringLiteral(".jpg")));
}

void SessionFrame::showImages()
{
    for (size_t i = 0; i < ImgCmd.size(); ++i) {
        const CommandImage image = machine_.images()[i];
        if (image.tag != imageTags_[i])
            setCommandImage(int(i), image.tag);
        ImgCmd[i]->setVisible(image.shown);
    }
}

void SessionFrame::runCommand(Command c)
{
    if (!machine_.allows(c))
        return;
    switch (c) {
    case Command::Settings: settingsCommand(); break;
    case Command::Start: startCommand(); break;
    case Command::Pause: pauseCommand(); break;
    case Command::Stop: stopCommand(); break;
    case Command::View: viewCommand(); break;
    case Command::Return: returnCommand(); break;
    }
}

void SessionFrame::performTag(const QString& tag)
{
    if (const auto command = machine_.commandForTag(tag))
        runCommand(*command);
}

// ---- the settings panel ----

void SessionFrame::settingsCommand()
{
    const SessionChange change = machine_.openSettings();
    FraCs->show();
    ImgKJ->show();
    // The panel opened last shows on top, also over a notice.
    ImgKJ->raise();
    FraCs->raise();
    settings_->rememberSettings();
    ctx_.state.gTrainMinutes = static_cast<float>(NumericValue(TxtSj->text()));
    settingsRemembered_ = true;
    ImgCs[1]->setEnabled(true);
    session_->holdWork();
    render(change);
    playCue();
}

void SessionFrame::settingsOk()
{
    music_.playChosen();
    settings_->settingsAccepted();
    closeSettingsPanel();
}

void SessionFrame::settingsCancel()
{
    // Nothing was remembered while the panel is the one shown at load: keep the lists.
    if (settingsRemembered_) {
        TxtSj->setText(ShortestDecimal(ctx_.state.gTrainMinutes));
        settings_->restoreSettings();
    }
    closeSettingsPanel();
}

void SessionFrame::closeSettingsPanel()
{
    const SessionChange change = machine_.closeSettings();
    FraCs->hide();
    // Under a notice that shows on the frame, the frame stays.
    ImgKJ->setVisible(desc_.chrome.noticeOnFrame && machine_.noticeShown());
    // Qt leaves the focus on a hidden box when nothing else can take it; closing the
    // panel is leaving the time box all the same.
    if (TxtSj->hasFocus())
        setFocus(Qt::OtherFocusReason);
    render(change);
    if (change.resumeWork)
        session_->resumeWork();
}

// ---- the session ----

void SessionFrame::startCommand()
{
    if (!session_->canStart())
        return;
    if (exam_ && !exam_->begun()) {
        beginExamAttempt();
        return;
    }
    // A finished session whose end panel is still showing is recorded before the new
    // one begins, as its "再见" would have done.
    if (machine_.phase() == Phase::Ended && machine_.noticeShown())
        farewell();

    session_->readSettings();
    const SessionChange change = machine_.start();
    view_.setWorkShown(true);

    // Working area and status bar; the settings panel goes (and with it the lock it put on
    // the menu and the background, or nothing could be typed).
    if (QWidget* w = session_->workArea()) {
        w->show();
        w->setEnabled(true);   // a review left it read-only
    }
    FraZt->show();
    FraCs->hide();
    ImgKJ->hide();
    PicGg->hide();
    render(change);

    // Fresh counts and the first page; the clock starts from nothing.
    keystrokes_.clear();
    setClockInterval(desc_.rules.clockIntervalMs);
    session_->startSession();
    showTime(0);
    machine_.startClock(now());
    timer_->start();
    reportExamProgress();
    playCue();
}

void SessionFrame::beginExamAttempt()
{
    // The attempt is spent here, at Start, not when the window opened; the clock starts when
    // the store has answered (the server's begin stamps the attempt's time).
    if (examBeginning_)
        return;
    examBeginning_ = true;
    exam_->showBeginning(true);
    exam_->begin(this, [this](const std::optional<DatabaseError>& failure) {
        examBeginning_ = false;
        exam_->showBeginning(false);
        if (failure) {
            ctx_.dialogs.message(exam_->failureText(*failure), QStringLiteral("考试"), MessageIcon::Warning);
            leaveWindow();
            return;
        }
        if (!leaving_)
            startCommand();
    });
}

void SessionFrame::tick()
{
    if (!machine_.clockRunning())
        return;
    const double seconds = machine_.clock().elapsed(now());
    const SessionBeat beat = desc_.rules.drillKeepsTime ? session_->beat(seconds) : trainingBeat(seconds);
    if (beat.clockStartsAt)
        machine_.startClock(*beat.clockStartsAt);
    // Setting a timer's interval restarts it: only a new speed does.
    if (beat.intervalMs > 0 && beat.intervalMs != intervalMs_)
        setClockInterval(beat.intervalMs);
    switch (beat.end) {
    case SessionBeat::End::None: break;
    case SessionBeat::End::TimeUp: runCommand(Command::Stop); break;
    case SessionBeat::End::LevelPassed: holdForNotice(beat.notice, true); break;
    case SessionBeat::End::LevelFailed: holdForNotice(beat.notice, false); break;
    case SessionBeat::End::GameOver: endSession(beat.notice); break;
    }
    // An exam ends at its time, whatever the drill's own mode would do.
    if (exam_ && machine_.clockRunning() && exam_->timeUp(machine_.clock().elapsed(now()))) {
        if (machine_.allows(Command::Stop))
            runCommand(Command::Stop);
        else
            endSession(endNotice());
    }
    reportExamProgress();
}

SessionBeat SessionFrame::trainingBeat(double seconds)
{
    showTrainingTime(seconds);
    SessionBeat beat;
    if (double(RoundHalfEven(seconds)) >= double(ctx_.state.gTrainMinutes) * 60.0)
        beat.end = SessionBeat::End::TimeUp;
    return beat;
}

void SessionFrame::showTime(double seconds)
{
    if (desc_.rules.drillKeepsTime)
        session_->showTime(seconds);
    else
        showTrainingTime(seconds);
}

void SessionFrame::showTrainingTime(double seconds)
{
    const int64_t whole = RoundHalfEven(seconds);
    const float minutes = ctx_.state.gTrainMinutes;
    const QString duration = DurationText(whole);
    LbTim->setText(duration + QStringLiteral(" / ") + ShortestDecimal(minutes));
    trainingDuration_ = duration;
    setProgress(minutes != 0 ? double(whole) / (double(minutes) * 60.0) : 0.0);
}

Notice SessionFrame::endNotice() const
{
    return session_->endNotice(sessionResult(), LbTim ? LbTim->text() : QString());
}

SessionResult SessionFrame::resultOf(const SessionCounts& counts) const
{
    return ResultOfSession(counts, ctx_.state, DrillHasLevels(ctx_.drills, ctx_.state.gModuleName));
}

SessionResult SessionFrame::sessionResult() const
{
    SessionResult result = session_->result();
    if (!desc_.rules.drillKeepsTime)
        result.duration = trainingDuration_;
    return result;
}

void SessionFrame::recordSession(double workSeconds, const ExamHandIn* handIn)
{
    SessionResult result = sessionResult();
    result.statistics = StatisticsOf(keystrokes_, workSeconds);
    if (handIn)
        result.exam = *handIn;
    RecordHistory(SessionsOf(ctx_.store), result, StudentOf(ctx_.state), ctx_.clock, ctx_.dialogs, ctx_.server);
}

void SessionFrame::pauseCommand()
{
    timer_->stop();
    const SessionChange change = machine_.pause(now(), [this] { return session_->pauseNotice(); });
    showNotice();
    session_->holdWork();
    render(change);
    playCue();
}

void SessionFrame::holdForNotice(const Notice& notice, bool levelPassed)
{
    timer_->stop();
    const SessionChange change = machine_.holdForNotice(notice, levelPassed, now());
    showNotice();
    session_->holdWork();
    render(change);
}

void SessionFrame::resume()
{
    // The pause does not count: the start reading moves on by its length.
    const double t = now();
    session_->clockHeldFor(SessionClock::Between(machine_.clock().pauseTime(), t));
    const SessionChange change = machine_.resume(t);
    timer_->start();
    PicGg->hide();
    ImgKJ->setVisible(machine_.settingsOpen());
    render(change);
    if (change.resumeWork)
        session_->resumeWork();
}

void SessionFrame::stopCommand()
{
    session_->finishWork();
    timer_->stop();
    // The clock shows the session's time as it ends, not as at the last beat (at the pause
    // reading when the session is stopped from a notice).
    if (desc_.rules.clockShownAtStop)
        showTime(machine_.clock().elapsed(now()));
    const SessionChange change = machine_.stop(now(), [this] { return endNotice(); });
    showNotice();
    render(change);
    handInExam();
}

void SessionFrame::endSession(const Notice& notice)
{
    timer_->stop();
    const SessionChange change = machine_.end(notice, now());
    showNotice();
    render(change);
    handInExam();
}

void SessionFrame::handInExam()
{
    // An exam's attempt is handed in, and the board told, the moment its session ends: a
    // student who walks away from the end notice, or a PC switched off before anyone answers
    // it, loses nothing. The clock is held at the end: its reading is the time worked.
    if (!exam_ || examHandedIn_)
        return;
    examHandedIn_ = true;
    const AttemptFigures figures = examFigures();
    const ExamHandIn handIn = exam_->handIn(figures);
    recordSession(figures.workSeconds, &handIn);
    exam_->reportFinished(figures);
}

void SessionFrame::farewell()
{
    if (QWidget* w = session_->workArea())
        w->hide();
    FraZt->hide();
    view_.setWorkShown(false);
    // An exam's attempt was handed in when its session ended; "再见" only closes the notice.
    // The clock is held at the end of the session: its reading is the time worked.
    if (!exam_)
        recordSession(machine_.clock().elapsed(now()));
    const SessionChange change = machine_.farewell();
    PicGg->hide();
    ImgKJ->setVisible(machine_.settingsOpen());
    render(change);
    session_->afterFarewell();
}

void SessionFrame::viewCommand()
{
    view_.toggle();
    playCue();
}

void SessionFrame::returnCommand()
{
    leaveWindow();
    music_.stop();
    playCue();
}

void SessionFrame::leaveWindow()
{
    if (leaving_)
        return;
    // An exam's attempt is handed in however the window is left, also while it runs.
    if (exam_ && machine_.allows(Command::Stop))
        stopCommand();
    leaving_ = true;
    // Nothing is shown after this step: the window hides and goes.
    machine_.leave();
    timer_->stop();
    hide();
    if (mainWindow_)
        mainWindow_->show();
    emit left();
    deleteLater();
}

// ---- the notice panel ----

void SessionFrame::showNotice()
{
    if (!machine_.notice())
        return;
    const Notice& notice = *machine_.notice();
    LabGg[6]->setText(notice.title);
    for (int i = 0; i < 4; ++i)
        LabGg[i]->setText(notice.lines[static_cast<size_t>(i)]);
    for (int i = 0; i < 2; ++i)
        setAnswer(i, notice.answers[static_cast<size_t>(i)]);
    if (desc_.chrome.noticeOnFrame) {
        ImgKJ->show();
        if (!machine_.settingsOpen())
            ImgKJ->raise();
    }
    PicGg->show();
    PicGg->raise();
}

void SessionFrame::setAnswer(int i, Answer a)
{
    const QString tag = AnswerTag(a);
    if (desc_.chrome.answersAsImages) {
        ImgGg[i]->setTag(tag);
        if (tag.isEmpty())
            ImgGg[i]->clear();
        else
            ImgGg[i]->setPicture(ctx_.path(kButtonFolder + tag + QStringLiteral(".jpg")));
    } else {
        // A button without an answer is not shown at all.
        CmdGg[i]->setText(tag);
        CmdGg[i]->setVisible(a != Answer::None);
    }
}

void SessionFrame::answer(Answer a)
{
    switch (machine_.answer(a)) {
    case AnswerStep::Nothing:
        break;
    case AnswerStep::Resume:
        resume();
        break;
    case AnswerStep::Retry:
        resume();
        session_->retryLevel();
        break;
    case AnswerStep::NextLevel:
        resume();
        session_->startNextLevel();
        break;
    case AnswerStep::Stop:
        runCommand(Command::Stop);
        break;
    case AnswerStep::Farewell:
        farewell();
        break;
    }
}
