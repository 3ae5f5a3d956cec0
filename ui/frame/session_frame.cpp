#include "ui/frame/session_frame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include "core/app_context.h"
#include "core/clock.h"
#include "core/keys.h"
#include "core/practice_db.h"
#include "core/random.h"
#include "core/session_state.h"
#include "core/sound.h"
#include "core/text_format.h"
#include "ui/common/placement.h"
#include "ui/common/key_preview.h"
#include "ui/common/picture.h"
#include "ui/common/twips.h"

namespace {
const QString kButtonFolder = QStringLiteral("\\image\\按钮\\");

// Sizes of the panels, in twips.
constexpr int kFrameW = 7200, kFrameH = 6900;         // ImgKJ behind the settings panel
constexpr int kSettingsW = 6240, kSettingsH = 6300;   // FraCs
constexpr int kNoticeW = 4140, kNoticeH = 4605;       // PicGg
constexpr int kImageW = 1125, kImageH = 465;          // command images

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

// Labels keep their colours when their container is disabled (a paused session still
// shows its status bar legibly).
void keepColoursWhenDisabled(QWidget* w)
{
    QPalette p = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
    w->setPalette(p);
}
}   // namespace

SessionFrame::SessionFrame(AppContext& ctx, DrillDescription description, QWidget* mainWindow, QWidget* parent)
    : QWidget(parent), ctx_(ctx), desc_(std::move(description)), mainWindow_(mainWindow)
{
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(desc_.clockIntervalMs);
    connect(timer_, &QTimer::timeout, this, &SessionFrame::tick);
}

SessionFrame::~SessionFrame() = default;

void SessionFrame::place(QWidget* w, int leftTw, int topTw, int widthTw, int heightTw)
{
    w->setGeometry(TwRect(leftTw, topTw, widthTw, heightTw));
}

void SessionFrame::buildFrame()
{
    setObjectName(desc_.formName);
    setWindowTitle(desc_.title);
    Qt::WindowFlags flags = Qt::Window;
    switch (desc_.border) {
    case DrillDescription::Border::None:
        flags |= Qt::FramelessWindowHint;
        break;
    case DrillDescription::Border::FixedNoTitle:
        flags |= Qt::CustomizeWindowHint;
        break;
    case DrillDescription::Border::FixedDialog:
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        break;
    }
    setWindowFlags(flags);
    setFixedSize(Tw(desc_.widthTw), Tw(desc_.heightTw));

    // 1. Seed the generator from the clock.
    ctx_.random.seed(ctx_.clock.secondsSinceMidnight());

    // 2. A quarter of the free height above the window, centred across.
    PlaceOnScreen(this);

    PicBj = new BackgroundPicture(this);
    PicBj->setObjectName(QStringLiteral("PicBj"));
    PicBj->setGeometry(rect());
    keepColoursWhenDisabled(PicBj);
    PicBj->setPixmap(LoadPicture(ctx_.path(desc_.background)));
    PicBj->setAutoFillBackground(true);
    PicBj->installEventFilter(this);

    LabKz[0] = makeLabel(PicBj, QStringLiteral("LabKz(0)"), QStringLiteral("×"));
    LabKz[1] = makeLabel(PicBj, QStringLiteral("LabKz(1)"), QStringLiteral("_"));
    for (QLabel* l : LabKz) {
        // White on a dark patch, so that they show on a light picture too.
        l->setStyleSheet(QStringLiteral("color: white; background: rgba(0, 0, 0, 110); border-radius: 4px;"
                                        "font: bold 14pt \"微软雅黑\";"));
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    place(LabKz[0], desc_.widthTw - 480, 30, 390, 390);
    place(LabKz[1], desc_.widthTw - 900, 30, 390, 390);

    LabCz = makeLabel(PicBj, QStringLiteral("LabCz"), desc_.operationsCaption);
    LabCz->setFrameShape(QFrame::Box);
    LabCz->setAlignment(Qt::AlignCenter);
    LabCz->setStyleSheet(QStringLiteral("background: white; color: black; font: 10pt \"微软雅黑\";"));
    LabCz->setCursor(Qt::PointingHandCursor);
    LabCz->installEventFilter(this);
    // The label shows its mnemonic underlined; Alt+C pops the menu up (see eventFilter).
    LabCz->setBuddy(LabCz);
    place(LabCz, 150, 120, 1200, 360);

    caozuo = new QMenu(desc_.operationsCaption, this);
    caozuo->setObjectName(QStringLiteral("caozuo"));
    static const char* const keys[6] = {"F1", "F2", "F3", "F4", "F6", "F5"};
    for (int i = 0; i < 6; ++i) {
        cz[i] = caozuo->addAction(desc_.menuCaptions[static_cast<size_t>(i)]);
        cz[i]->setObjectName(QStringLiteral("cz(%1)").arg(i));
        // The key is shown beside the caption; the window's key handler performs it.
        cz[i]->setShortcut(QKeySequence(QString::fromLatin1(keys[i])));
        cz[i]->setShortcutContext(Qt::WidgetShortcut);
        connect(cz[i], &QAction::triggered, this, [this, i] { runCommand(static_cast<Command>(i)); });
    }
    cz[Pause]->setEnabled(false);
    cz[Stop]->setEnabled(false);
    cz[View]->setEnabled(false);

    const int imagesTop = desc_.heightTw - kImageH - 150;
    static const char* const initialTags[4] = {"F1设置", "F2开始置", "ESC返回", "F6查看"};
    for (int i = 0; i < 4; ++i) {
        ImgCmd[i] = new ImageButton(PicBj);
        ImgCmd[i]->setObjectName(QStringLiteral("ImgCmd(%1)").arg(i));
        place(ImgCmd[i], desc_.widthTw - 300 - (4 - i) * (kImageW + 120) + 120, imagesTop, kImageW, kImageH);
        setCommandImage(i, QString::fromUtf8(initialTags[i]));
        ImgCmd[i]->hide();
        connect(ImgCmd[i], &ImageButton::clicked, this, [this, i] { performTag(ImgCmd[i]->tag()); });
    }

    FraZt = buildStatusBar();

    ImgKJ = makeLabel(this, QStringLiteral("ImgKJ"), QString());
    ImgKJ->setScaledContents(true);
    ImgKJ->setPixmap(LoadPicture(ctx_.path(QStringLiteral("\\image\\框\\设置框.png"))));
    FraCs = buildSettingsPanel();
    PicGg = buildNoticePanel();

    // 3. Centre the notice panel and the frame; the settings panel sits inside the frame.
    place(ImgKJ, (desc_.widthTw - kFrameW) / 2, (desc_.heightTw - kFrameH) / 2, kFrameW, kFrameH);
    place(PicGg, (desc_.widthTw - kNoticeW) / 2, (desc_.heightTw - kNoticeH) / 2, kNoticeW, kNoticeH);
    place(FraCs, (desc_.widthTw - kFrameW) / 2 + 480, (desc_.heightTw - kFrameH) / 2 + 180, kSettingsW,
          kSettingsH);
    ImgKJ->raise();
    FraCs->raise();
    PicGg->raise();
    PicGg->hide();

    PicBj->setEnabled(desc_.backgroundEnabledAtOpen);

    preview_ = new KeyPreview(this, [this](QKeyEvent* e) { return previewKey(e); });
}

QWidget* SessionFrame::buildStatusBar()
{
    auto* bar = new QWidget(PicBj);
    bar->setObjectName(QStringLiteral("FraZt"));
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, QColor(255, 255, 255, 220));
    p.setColor(QPalette::WindowText, Qt::black);
    bar->setPalette(p);
    keepColoursWhenDisabled(bar);
    place(bar, 3000, 90, 11300, 420);
    const QFont font(QStringLiteral("微软雅黑"), 10);

    LbGuan = makeLabel(bar, QStringLiteral("LbGuan"), QStringLiteral("第1关"));
    LbTim = makeLabel(bar, QStringLiteral("LbTim"), QString());
    for (QLabel* l : {LbGuan, LbTim}) {
        l->setFont(font);
        l->setAlignment(Qt::AlignCenter);
    }
    place(LbGuan, 60, 45, 1500, 330);
    place(LbTim, 1560, 45, 1500, 330);

    LbJdk = makeLabel(bar, QStringLiteral("LbJdk"), QString());
    LbJdk->setFrameShape(QFrame::Box);
    place(LbJdk, 3120, 90, 4845, 240);
    LbJdt = makeLabel(LbJdk, QStringLiteral("LbJdt"), QString());
    LbJdt->setAutoFillBackground(true);
    QPalette red = LbJdt->palette();
    red.setColor(QPalette::Window, Qt::red);
    LbJdt->setPalette(red);
    LbJdt->setGeometry(0, 0, Tw(30), LbJdk->height());

    addStatusItems(bar, 8100);
    bar->hide();
    return bar;
}

QWidget* SessionFrame::buildSettingsPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("FraCs"));
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(p);
    panel->setFont(QFont(QStringLiteral("微软雅黑"), 11));

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(Tw(360), Tw(180), Tw(360), Tw(180));
    grid->setVerticalSpacing(Tw(120));
    int row = 0;
    LabGg[7] = makeLabel(panel, QStringLiteral("LabGg(7)"), QStringLiteral("参数设置"));
    LabGg[7]->setFont(QFont(QStringLiteral("黑体"), 16, QFont::Bold));
    LabGg[7]->setAlignment(Qt::AlignCenter);
    grid->addWidget(LabGg[7], row++, 0, 1, 3);

    addSettingsRows(grid, row);

    // Training time in minutes with its spin bar.
    grid->addWidget(new QLabel(QStringLiteral("训练时间"), panel), row, 0);
    auto* timeRow = new QWidget(panel);
    auto* timeLayout = new QHBoxLayout(timeRow);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->setSpacing(2);
    TxtSj = new QLineEdit(QStringLiteral("5"), timeRow);
    TxtSj->setObjectName(QStringLiteral("TxtSj"));
    TxtSj->setAlignment(Qt::AlignCenter);
    TxtSj->installEventFilter(this);
    VSSj = new QScrollBar(Qt::Vertical, timeRow);
    VSSj->setObjectName(desc_.timeSpinName);
    // The bar runs from 60 at its top to 1 at its bottom, so its upper arrow adds a
    // minute. A scroll bar's upper arrow always steps towards its minimum, so the bar
    // holds the minutes negated and the box shows them the right way round.
    VSSj->setRange(-60, -1);
    VSSj->setValue(-5);
    VSSj->setFixedHeight(TxtSj->sizeHint().height());
    connect(VSSj, &QScrollBar::valueChanged, this, [this](int v) { TxtSj->setText(QString::number(-v)); });
    timeLayout->addWidget(TxtSj, 1);
    timeLayout->addWidget(VSSj);
    timeLayout->addWidget(new QLabel(QStringLiteral("分钟"), timeRow));
    grid->addWidget(timeRow, row++, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("背景音乐"), panel), row, 0);
    ComYy = new QComboBox(panel);
    ComYy->setObjectName(QStringLiteral("ComYy"));
    grid->addWidget(ComYy, row, 1);
    ChkPlayYY = new QCheckBox(QStringLiteral("播放"), panel);
    ChkPlayYY->setObjectName(QStringLiteral("ChkPlayYY"));
    grid->addWidget(ChkPlayYY, row++, 2);

    grid->addWidget(new QLabel(QStringLiteral("背景颜色"), panel), row, 0);
    ComBackColor = new QComboBox(panel);
    ComBackColor->setObjectName(QStringLiteral("ComBackColor"));
    ComBackColor->addItems({QStringLiteral("白色"), QStringLiteral("黑色"), QStringLiteral("深蓝色"),
                            QStringLiteral("浅蓝色")});
    grid->addWidget(ComBackColor, row++, 1, 1, 2);

    auto* buttons = new QWidget(panel);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(0, Tw(120), 0, 0);
    static const char* const pictures[2] = {"确定.jpg", "取消.jpg"};
    static const char* const tips[2] = {"确定", "取消"};
    for (int i = 0; i < 2; ++i) {
        ImgCs[i] = new ImageButton(buttons);
        ImgCs[i]->setObjectName(QStringLiteral("ImgCs(%1)").arg(i));
        ImgCs[i]->setFixedSize(Tw(kImageW), Tw(kImageH));
        ImgCs[i]->setPicture(ctx_.path(kButtonFolder + QString::fromUtf8(pictures[i])));
        ImgCs[i]->setToolTip(QString::fromUtf8(tips[i]));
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
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, QColor(255, 250, 235));
    p.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(p);
    panel->setPixmap(LoadPicture(ctx_.path(QStringLiteral("\\image\\框\\公告板.png"))));

    LabGg[6] = makeLabel(panel, QStringLiteral("LabGg(6)"), QString());
    LabGg[6]->setFont(QFont(QStringLiteral("黑体"), 18, QFont::Bold));
    LabGg[6]->setAlignment(Qt::AlignCenter);
    place(LabGg[6], 0, 420, kNoticeW, 600);
    for (int i = 0; i < 4; ++i) {
        LabGg[i] = makeLabel(panel, QStringLiteral("LabGg(%1)").arg(i), QString());
        LabGg[i]->setFont(QFont(QStringLiteral("微软雅黑"), 12));
        place(LabGg[i], 420, 1230 + i * 540, kNoticeW - 840, 480);
    }
    for (int i = 0; i < 2; ++i) {
        const int left = i == 0 ? 480 : kNoticeW - 480 - kImageW - 240;
        if (desc_.answersAsImages) {
            ImgGg[i] = new ImageButton(panel);
            ImgGg[i]->setObjectName(QStringLiteral("ImgGg(%1)").arg(i));
            place(ImgGg[i], left, 3600, kImageW + 240, kImageH + 60);
            connect(ImgGg[i], &ImageButton::clicked, this, [this, i] { answerButton(i); });
        } else {
            CmdGg[i] = new QPushButton(panel);
            CmdGg[i]->setObjectName(QStringLiteral("CmdGg(%1)").arg(i));
            CmdGg[i]->setFont(QFont(QStringLiteral("微软雅黑"), 11));
            CmdGg[i]->setFocusPolicy(Qt::NoFocus);   // Enter and Esc answer through the window
            place(CmdGg[i], left, 3600, kImageW + 240, kImageH + 60);
            connect(CmdGg[i], &QPushButton::clicked, this, [this, i] { answerButton(i); });
        }
    }
    setAnswer(0, QStringLiteral("继续玩"));
    setAnswer(1, QStringLiteral("不玩了"));
    return panel;
}

void SessionFrame::finishLoad()
{
    // 5. The big title: centred across, a third of the free height above it.
    if (auto* title = PicBj->findChild<QLabel*>(QStringLiteral("labBt"))) {
        QFont f = title->font();
        f.setPointSize(72);
        title->setFont(f);
        title->adjustSize();
        title->move((width() - title->width()) / 2, (height() - title->height()) / 3);
    }

    // The panel shows at load, and while it shows the popup menu is off.
    caozuo->setEnabled(false);

    // 6.
    ImgCmd[3]->hide();
    setAnswerVisible(0, true);

    // 7. The music box follows what the user chose last, without acting on it now.
    ChkPlayYY->setChecked(ctx_.state.gMusicOn == 1);
    connect(ChkPlayYY, &QCheckBox::toggled, this, &SessionFrame::musicToggled);

    // 8. The music files found beside the program, in order.
    ComYy->clear();
    for (int k = 1; k <= 18; ++k) {
        const QString name = QStringLiteral("sound%1.mid").arg(k);
        if (QFileInfo::exists(ctx_.path(QStringLiteral("sound\\") + name)))
            ComYy->addItem(name);
    }

    // 9.
    firstActivate_ = true;
    connect(ComBackColor, &QComboBox::currentIndexChanged, this, &SessionFrame::colourChosen);
    ComBackColor->setCurrentIndex(0);
    colourChosen(0);
}

// ---- events ----

bool SessionFrame::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && firstActivate_)
        firstActivation();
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
            if (cz[Return]->isEnabled())
                returnCommand();
            return true;
        }
        if (watched == LabKz[1]) {
            showMinimized();
            return true;
        }
        if (watched == LabCz) {
            if (caozuo->isEnabled())
                caozuo->popup(QCursor::pos());
            return true;
        }
    } else if (watched == LabCz && e->type() == QEvent::Shortcut) {
        if (caozuo->isEnabled())
            caozuo->popup(LabCz->mapToGlobal(LabCz->rect().bottomLeft()));
        return true;
    } else if (watched == TxtSj && e->type() == QEvent::FocusOut) {
        // Only the user moving on counts as leaving the box, not the window losing the
        // focus to a message box or a popup.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !checkingTimeBox_) {
            checkingTimeBox_ = true;
            timeBoxLeft();
            checkingTimeBox_ = false;
        }
    }
    return QWidget::eventFilter(watched, e);
}

bool SessionFrame::previewKey(QKeyEvent* e)
{
    const int vk = VirtualKeyCode(e->key(), e->modifiers());
    switch (vk) {
    case Vk::Return: {
        bool used = false;
        if (shown(FraCs)) {
            settingsOk();
            used = true;
        }
        if (shown(PicGg)) {
            answerButton(answerText(0).isEmpty() ? 1 : 0);
            used = true;
        }
        return used;   // otherwise the focused control gets the key
    }
    case Vk::Escape:
        if (shown(PicGg))
            answerButton(1);
        else if (shown(FraCs))
            settingsCancel();
        else if (cz[Start]->isEnabled())
            leaveWindow();
        else
            runCommand(Pause);
        return true;
    case Vk::Left:
    case Vk::Right:
        return pageKey(vk);
    case Vk::F1: case Vk::F2: case Vk::F3: case Vk::F4: case Vk::F5: case Vk::F6: {
        // A held key is one command, not a stream of them.
        if (!e->isAutoRepeat()) {
            static const Command byKey[6] = {Settings, Start, Pause, Stop, Return, View};
            runCommand(byKey[vk - Vk::F1]);
        }
        return true;
    }
    default:
        return false;
    }
}

// ---- commands ----

bool SessionFrame::commandEnabled(Command c) const { return cz[c]->isEnabled(); }

void SessionFrame::runCommand(Command c)
{
    if (!commandEnabled(c))
        return;
    switch (c) {
    case Settings: settingsCommand(); break;
    case Start: startCommand(); break;
    case Pause: pauseCommand(); break;
    case Stop: stopCommand(); break;
    case View: viewCommand(); break;
    case Return: returnCommand(); break;
    }
}

void SessionFrame::performTag(const QString& tag)
{
    const QString key = tag.left(2);
    static const QStringList keys = {QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"),
                                     QStringLiteral("F4"), QStringLiteral("F5"), QStringLiteral("F6")};
    static const Command byKey[6] = {Settings, Start, Pause, Stop, Return, View};
    const auto i = keys.indexOf(key);
    if (i >= 0)
        runCommand(byKey[i]);
    else if (key == QStringLiteral("ES"))
        runCommand(timer_->isActive() ? Pause : Return);
}

void SessionFrame::playCue() { PlayWave(ctx_.sound, ctx_.path(desc_.cue)); }

void SessionFrame::setCommandImage(int i, const QString& tag)
{
    ImgCmd[i]->setTag(tag);
    ImgCmd[i]->setPicture(ctx_.path(kButtonFolder + tag + QStringLiteral(".jpg")));
}

void SessionFrame::settingsCommand()
{
    FraCs->show();
    ImgKJ->show();
    ImgKJ->raise();
    FraCs->raise();
    PicGg->raise();
    rememberSettings();
    ctx_.state.gTrainMinutes = static_cast<float>(NumericValue(TxtSj->text()));
    settingsRemembered_ = true;
    caozuo->setEnabled(false);
    ImgCs[1]->setEnabled(true);
    holdWork();
    PicBj->setEnabled(false);
    for (auto* img : ImgCmd)
        img->hide();
    playCue();
}

void SessionFrame::settingsOk()
{
    if (ComYy->currentIndex() >= 0) {
        const QString file = QStringLiteral("sound\\") + ComYy->currentText();
        if (file != ctx_.state.gMidiFile)
            PlayMidi(ctx_.state, ctx_.sound, ctx_.dialogs, file);
    }
    closeSettingsPanel();
}

void SessionFrame::settingsCancel()
{
    // Nothing was remembered while the panel is the one shown at load: keep the lists.
    if (settingsRemembered_) {
        restoreSettings();
        TxtSj->setText(ShortestDecimal(ctx_.state.gTrainMinutes));
    }
    closeSettingsPanel();
}

void SessionFrame::closeSettingsPanel()
{
    for (auto* img : ImgCmd)
        img->show();
    FraCs->hide();
    ImgKJ->hide();
    // Qt leaves the focus on a hidden box when nothing else can take it; closing the
    // panel is leaving the time box all the same.
    if (TxtSj->hasFocus())
        setFocus(Qt::OtherFocusReason);
    caozuo->setEnabled(true);
    // Under a notice the working area stays out of reach until the notice is answered.
    PicBj->setEnabled(!shown(PicGg));
    if (timer_->isActive() && PicBj->isEnabled())
        resumeWork();
}

void SessionFrame::startCommand()
{
    if (!canStart())
        return;
    // A finished session whose end panel is still showing is recorded before the new
    // one begins, as its "再见" would have done.
    if (shown(PicGg) && !paused_ && answerText(1) == QStringLiteral("再见"))
        farewell();

    readSettings();

    // 1. Command images for a running session.
    ImgCmd[0]->hide();
    setCommandImage(1, desc_.runningPauseTag);
    ImgCmd[1]->show();
    setCommandImage(2, QStringLiteral("F4结束"));
    ImgCmd[2]->show();
    ImgCmd[3]->hide();
    setAnswerVisible(0, true);

    // 2. Working area and status bar; the settings panel goes (and with it the lock it
    // put on the menu and the background, or nothing could be typed).
    if (QWidget* w = workArea()) {
        w->show();
        w->setEnabled(true);   // a review left it read-only
    }
    FraZt->show();
    FraCs->hide();
    ImgKJ->hide();
    caozuo->setEnabled(true);
    PicBj->setEnabled(true);
    PicGg->hide();
    paused_ = false;

    // 3. Fresh counts and the first page; the clock starts from nothing.
    startSession();
    LbTim->setText(QStringLiteral("0:0 / ") + ShortestDecimal(ctx_.state.gTrainMinutes));
    ctx_.state.gDuration = QStringLiteral("0:0");
    LbJdt->resize(0, LbJdt->height());
    timer_->setInterval(clockInterval());
    startTime_ = ctx_.clock.secondsSinceMidnight();
    timer_->start();

    // 4.
    cz[Start]->setEnabled(false);
    cz[Pause]->setEnabled(true);
    cz[Stop]->setEnabled(true);
    cz[View]->setEnabled(false);
    cz[Return]->setEnabled(false);
    playCue();
}

void SessionFrame::updateClock(double now)
{
    const int64_t elapsed = RoundHalfEven(ElapsedSeconds(startTime_, now));
    const QString duration = ShortestDecimal(int(elapsed / 60)) + QLatin1Char(':') + ShortestDecimal(int(elapsed % 60));
    const float minutes = ctx_.state.gTrainMinutes;
    LbTim->setText(duration + QStringLiteral(" / ") + ShortestDecimal(minutes));
    ctx_.state.gDuration = duration;
    double p = minutes != 0 ? double(elapsed) / (double(minutes) * 60.0) : 0.0;
    p = std::clamp(p, 0.0, 1.0);
    LbJdt->resize(int(LbJdk->width() * p), LbJdt->height());
}

void SessionFrame::tick()
{
    if (!timer_->isActive())
        return;
    const double now = ctx_.clock.secondsSinceMidnight();
    updateClock(now);
    const double elapsed = double(RoundHalfEven(ElapsedSeconds(startTime_, now)));
    onTick(elapsed);
    if (elapsed >= double(ctx_.state.gTrainMinutes) * 60.0)
        runCommand(Stop);
}

void SessionFrame::pauseCommand()
{
    timer_->stop();
    pauseTime_ = ctx_.clock.secondsSinceMidnight();
    paused_ = true;
    LabGg[6]->setText(QStringLiteral("暂停公告"));
    LabGg[0]->setText(QStringLiteral("现在暂停，您可以"));
    LabGg[1]->setText(QString());
    LabGg[2]->setText(QStringLiteral("按回车继续，按ESC退出"));
    LabGg[3]->setText(QStringLiteral("\""));
    setAnswer(0, QStringLiteral("继续玩"));
    setAnswer(1, QStringLiteral("不玩了"));
    setAnswerVisible(0, true);
    PicGg->show();
    PicGg->raise();
    holdWork();
    PicBj->setEnabled(false);
    for (auto* img : ImgCmd)
        img->hide();
    playCue();
}

void SessionFrame::resume()
{
    // The pause does not count: the start reading moves on by its length.
    startTime_ += ElapsedSeconds(pauseTime_, ctx_.clock.secondsSinceMidnight());
    paused_ = false;
    timer_->start();
    PicGg->hide();
    PicBj->setEnabled(!shown(FraCs));
    if (PicBj->isEnabled())
        resumeWork();
    ImgCmd[1]->show();
    ImgCmd[2]->show();
}

void SessionFrame::stopCommand()
{
    finishWork();
    const bool wasPaused = paused_;
    // 1.
    timer_->stop();
    paused_ = false;
    // The clock shows the session's time as it ends, not as at the last beat.
    updateClock(wasPaused ? pauseTime_ : ctx_.clock.secondsSinceMidnight());

    // 2.
    cz[Start]->setEnabled(true);
    cz[Pause]->setEnabled(false);
    cz[Stop]->setEnabled(false);
    cz[View]->setEnabled(true);
    cz[Return]->setEnabled(true);

    // 3.
    const SessionState& s = ctx_.state;
    LabGg[6]->setText(QStringLiteral("游戏结束"));
    LabGg[0]->setText(QStringLiteral(" 范围：") + s.gRangeName);
    LabGg[1]->setText(QStringLiteral("得分： ") + ShortestDecimal(s.gScore) + QStringLiteral("分。"));
    LabGg[2]->setText(QStringLiteral("√ ") + ShortestDecimal(int(s.gRightCount)) + QStringLiteral("× ") +
                      ShortestDecimal(int(s.gWrongCount)));
    LabGg[3]->setText(QStringLiteral("用时：") + LbTim->text());

    // 4.
    setAnswerVisible(0, false);
    setAnswer(0, QString());
    setAnswer(1, QStringLiteral("再见"));

    // 5.
    PicGg->show();
    PicGg->raise();
    PicBj->setEnabled(false);
    for (auto* img : ImgCmd)
        img->hide();
}

void SessionFrame::farewell()
{
    if (QWidget* w = workArea())
        w->hide();
    FraZt->hide();
    RecordHistory(ctx_);
    ImgCmd[0]->show();
    setCommandImage(1, QStringLiteral("F2开始"));
    ImgCmd[1]->show();
    setCommandImage(2, QStringLiteral("ESC返回"));
    ImgCmd[2]->show();
    setCommandImage(3, QStringLiteral("F6查看"));
    ImgCmd[3]->show();
    PicGg->hide();
    PicBj->setEnabled(!shown(FraCs));
}

void SessionFrame::viewSession()
{
    QWidget* w = workArea();
    if (!w)
        return;
    w->setEnabled(false);
    const bool show = !shown(w);
    w->setVisible(show);
    FraZt->setVisible(show);
}

void SessionFrame::viewCommand()
{
    viewSession();
    playCue();
}

void SessionFrame::returnCommand()
{
    leaveWindow();
    StopMidi(ctx_.state, ctx_.sound, ctx_.dialogs);
    playCue();
}

void SessionFrame::leaveWindow()
{
    if (leaving_)
        return;
    leaving_ = true;
    timer_->stop();
    hide();
    if (mainWindow_)
        mainWindow_->show();
    emit left();
    deleteLater();
}

void SessionFrame::firstActivation()
{
    firstActivate_ = false;
    const int n = ComYy->count();
    if (n == 0)
        return;   // no music beside the program
    // Never the first entry when there is a choice; the only one when there is not.
    const int pick = n == 1 ? 0 : RandomBelow(ctx_.random, n - 1) + 1;
    ComYy->setCurrentIndex(pick);
    PlayMidi(ctx_.state, ctx_.sound, ctx_.dialogs, QStringLiteral("sound\\") + ComYy->currentText());
}

void SessionFrame::musicToggled(bool on)
{
    ctx_.state.gMusicOn = on ? 1 : 0;
    if (!on)
        StopMidi(ctx_.state, ctx_.sound, ctx_.dialogs);
}

void SessionFrame::colourChosen(int index)
{
    static const QColor backgrounds[4] = {QColor(255, 255, 255), QColor(0, 0, 0), QColor(), QColor(128, 187, 248)};
    static const QColor texts[4] = {Qt::black, Qt::white, Qt::white, Qt::black};
    if (index < 0 || index > 3)
        return;
    QColor bg = backgrounds[index];
    if (index == 2)   // the system's colour of an active title bar
        bg = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    applyColours(bg, texts[index]);
}

// ---- the notice / end panel ----

QString SessionFrame::answerText(int i) const
{
    return desc_.answersAsImages ? ImgGg[i]->tag() : CmdGg[i]->text();
}

void SessionFrame::setAnswer(int i, const QString& text)
{
    if (desc_.answersAsImages) {
        ImgGg[i]->setTag(text);
        if (text.isEmpty())
            ImgGg[i]->clear();
        else
            ImgGg[i]->setPicture(ctx_.path(kButtonFolder + text + QStringLiteral(".jpg")));
    } else {
        CmdGg[i]->setText(text);
    }
}

void SessionFrame::setAnswerVisible(int i, bool visible)
{
    if (desc_.answersAsImages)
        ImgGg[i]->setVisible(visible);
    else
        CmdGg[i]->setVisible(visible);
}

void SessionFrame::answerButton(int i) { answer(answerText(i)); }

void SessionFrame::answer(const QString& text)
{
    if (!shown(PicGg) || text.isEmpty())
        return;
    if (text == QStringLiteral("继续玩") || text == QStringLiteral("重新来"))
        resume();
    else if (text == QStringLiteral("不玩了"))
        runCommand(Stop);
    else if (text == QStringLiteral("再见"))
        farewell();
    else
        otherAnswer(text);
}
