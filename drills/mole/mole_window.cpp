#include "drills/mole/mole_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

#include "core/app_context.h"
#include "core/keys.h"
#include "core/session_state.h"
#include "core/sound.h"
#include "core/text_format.h"
#include "core/twips.h"
#include "ui/common/picture.h"
#include "ui/common/placement.h"

namespace {
DrillDescription moleDescription()
{
    DrillDescription d = DrillDescription::Game();
    d.chrome.formName = QStringLiteral("frmDis");
    d.chrome.title = QStringLiteral("打地鼠");
    d.chrome.widthTw = 14955;
    d.chrome.heightTw = 10575;
    // The meadow without holes until a game (or the panel's OK) chooses a field.
    d.chrome.background = QStringLiteral("\\image\\背景\\打地鼠.jpg");
    d.chrome.operationsCaption = QStringLiteral("操作");
    d.chrome.operationsMenuName = QStringLiteral("caoz");
    {
        // A later settings panel shuts everything but Return, and closing it forgets the
        // last session: there is nothing to view until the next one.
        using C = Command;
        const Commands before{C::Settings, C::Start, C::Return}, during{C::Pause, C::Stop},
            after{C::Settings, C::Start, C::View, C::Return}, panel{C::Return};
        d.rules.commands = {{before, before, during, during, during, after, after}, {before, panel, {}, {}, {}, panel, panel}};
        d.rules.commands.closingSettingsForgetsSession = true;
    }
    d.rules.cue = QStringLiteral("\\sound\\3.wav");
    d.settings.leftInFrameTw = 500;
    d.settings.topInFrameTw = 200;
    d.settings.defaultsRememberedAtLoad = true;
    // Narrower than most: the bar starts further left to clear the window's control labels.
    d.chrome.statusLeftTw = 2550;
    d.chrome.statusWidthTw = 11350;
    d.chrome.statusSlots = {StatusSlot::Level(),
                            StatusSlot::Clock(),
                            StatusSlot::Progress(4635, 60, QStringLiteral("LbJdK")),
                            {StatusSlot::Kind::Text, QStringLiteral("LbFs"), QStringLiteral("0分"), 1050, 135},
                            {StatusSlot::Kind::Text, QStringLiteral("LabZq"), QStringLiteral("√0"), 780},
                            {StatusSlot::Kind::Text, QStringLiteral("LabCw"), QStringLiteral("×0"), 780},
                            {StatusSlot::Kind::Text, QStringLiteral("LabPao"), QStringLiteral("↓ 0"), 780}};
    d.rules.clockIntervalMs = 500;
    return d;
}

constexpr int kCellW = 570, kCellH = 405;     // LbZ
constexpr int kMoleW = 885, kMoleH = 1065;    // ImgDs

const QColor kOwnCellColour(0x23, 0x39, 0x5B);   // a cell's caption before any hint

// The mole pictures: even cells take the first, odd cells the second.
const char* const kMolePictures[2] = {"\\image\\地鼠\\地鼠0.png", "\\image\\地鼠\\地鼠1.png"};

// A mole image: drawn as it is whether or not the field is usable, so that the moles keep
// their colours under a notice (a disabled label would grey its picture out).
class MolePicture : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QPixmap pm = pixmap();
        if (pm.isNull())
            return;
        QPainter p(this);
        p.drawPixmap(rect(), pm);
    }
};

}   // namespace

MoleWindow::MoleWindow(AppContext& ctx, QWidget* mainWindow, std::optional<ExamTake> exam)
    : SessionFrame(ctx, moleDescription(), mainWindow, std::move(exam)),
      game_(ctx.state, ctx.random, ctx.clock)
{
    load({.controls = this, .settings = this, .session = this, .review = this});
}

void MoleWindow::buildWork(QWidget* background)
{
    // The lists start on their first entries, which are also what a cancel of the panel
    // shown at load puts back.
    for (QComboBox* box : {ComMs, ComFw, ComSL, ComWz})
        box->setCurrentIndex(0);
    showTimeRow(false);
    remembered_ = panelValues();

    buildField(background);
    buildTexts(background);
    buildKeyRecord(background);
}

MoleWindow::~MoleWindow() = default;

// ---- building ----

void MoleWindow::addSettingsRows(QGridLayout* grid, int& row)
{
    ComMs = addListRow(grid, row, QStringLiteral("ComMs"), QStringLiteral("训练模式"),
                       {QStringLiteral("通关模式"), QStringLiteral("限时模式")});
    addTimeRow(grid, row);
    // The minutes count only in a game against the clock.
    connect(ComMs, &QComboBox::currentIndexChanged, this, [this](int i) { showTimeRow(i == 1); });
    ComFw = addListRow(grid, row, QStringLiteral("ComFw"), QStringLiteral("数字范围"),
                       {QStringLiteral("随机"), QStringLiteral("垂直单指"), QStringLiteral("0+垂直单指"),
                        QStringLiteral("水平"), QStringLiteral("0+水平")});
    ComSL = addListRow(grid, row, QStringLiteral("ComSL"), QStringLiteral("地鼠数量"),
                       {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("0-随机")});
    ComWz = addListRow(grid, row, QStringLiteral("ComWz"), QStringLiteral("出现位置"),
                       {QStringLiteral("固定"), QStringLiteral("随机")});
    addMusicRow(grid, row, QStringLiteral("音乐"));
}

void MoleWindow::buildField(QWidget* field)
{
    for (int i = 0; i < 2; ++i) {
        ImgDs0[i] = new QLabel(field);
        ImgDs0[i]->setObjectName(QStringLiteral("ImgDs0(%1)").arg(i));
        ImgDs0[i]->setPixmap(LoadPicture(ctx_.path(QString::fromUtf8(kMolePictures[i]))));
        ImgDs0[i]->hide();
    }
    // The moles first, then the cells, so that a cell's symbol always reads on its mole.
    for (int i = 0; i < kMaxMoles; ++i) {
        ImgDs[i] = new MolePicture(field);
        ImgDs[i]->setObjectName(QStringLiteral("ImgDs(%1)").arg(i));
        ImgDs[i]->setAttribute(Qt::WA_TransparentForMouseEvents);   // the field drags the window
        ImgDs[i]->resize(Tw(kMoleW), Tw(kMoleH));
        ImgDs[i]->hide();
    }
    QFont cellFont(QStringLiteral("微软雅黑"));
    cellFont.setPointSizeF(15.75);
    cellFont.setBold(true);
    for (int c = 0; c < static_cast<int>(cellPalettes_.size()); ++c) {
        static const QColor colours[4] = {kOwnCellColour, Qt::black, QColor(255, 0, 0), QColor(0, 0, 255)};
        cellPalettes_[static_cast<size_t>(c)].setColor(QPalette::WindowText, colours[c]);
    }
    for (int i = 0; i < 36; ++i) {
        LbZ[i] = new QLabel(field);
        LbZ[i]->setObjectName(QStringLiteral("LbZ(%1)").arg(i));
        LbZ[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        LbZ[i]->setFont(cellFont);
        LbZ[i]->setAlignment(Qt::AlignCenter);
        LbZ[i]->setPalette(cellPalettes_[0]);
        const CellPlace& p = game_.cells()[static_cast<size_t>(i)];
        Place(LbZ[i], p[0], p[1], kCellW, kCellH);
    }
}

void MoleWindow::buildTexts(QWidget* background)
{
    labBt = addTitleLabel(QStringLiteral("labBt"), QStringLiteral("打地鼠"), QColor(Qt::yellow));

    static const char* const hints[4] = {"说明：", "1. “┛”：表示回车键", "2. F1:设置速度，地鼠个数，时间等信息",
                                         "3. F6:查看用户录入的详细信息"};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromUtf8(hints[i]), background);
        l->setObjectName(QStringLiteral("Label3(%1)").arg(i));
        l->setFont(QFont(QStringLiteral("微软雅黑"), 10, QFont::Bold));
        l->setStyleSheet(QStringLiteral("color: white;"));
        Place(l, 300 + (i == 0 ? 0 : 300), 8880 + i * 330, 5400, 330);
    }
}

void MoleWindow::buildKeyRecord(QWidget* background)
{
    FraCk = new QWidget(background);
    FraCk->setObjectName(QStringLiteral("FraCk"));
    FillPanel(FraCk, QColor(255, 255, 255, 235), Qt::black);
    Place(FraCk, 12030, 900, 2700, 7800);

    auto* caption = new QLabel(QStringLiteral("按键记录"), FraCk);
    caption->setFont(QFont(QStringLiteral("微软雅黑"), 11, QFont::Bold));
    Place(caption, 120, 60, 1800, 360);

    auto* close = new ImageButton(FraCk);
    close->setObjectName(QStringLiteral("Label2"));
    close->setText(QStringLiteral("×"));
    close->setScaledContents(false);
    close->setAlignment(Qt::AlignCenter);
    close->setFont(QFont(QStringLiteral("微软雅黑"), 12, QFont::Bold));
    Place(close, 2700 - 420, 30, 360, 360);
    connect(close, &ImageButton::clicked, this, [this] { showKeyRecord(false); });
    Label2 = close;

    List1 = new QListWidget(FraCk);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(QFont(QStringLiteral("微软雅黑"), 10));
    List1->setFocusPolicy(Qt::NoFocus);   // keys belong to the game, not to the list
    List1->setUniformItemSizes(true);
    Place(List1, 90, 480, 2700 - 180, 7800 - 570);
    FraCk->hide();
}

// ---- settings ----

MoleWindow::PanelValues MoleWindow::panelValues() const
{
    return {ComMs->currentIndex(), ComFw->currentIndex(), ComWz->currentIndex(), ComSL->currentText(),
            timeText()};
}

void MoleWindow::rememberSettings()
{
    SessionState& s = ctx_.state;
    s.gGameMode = static_cast<int16_t>(ComMs->currentIndex());
    s.gRangeName = ComFw->currentText();
    s.gDecDigitsIndex = static_cast<int16_t>(ComWz->currentIndex());
    s.gItemCount = WholeNumber16(ComSL->currentText());
    remembered_ = panelValues();
}

// An exam fixes the game's mode and the range; its first level is taken at the start.
void MoleWindow::applyExam(const ExamSettings& settings)
{
    ChooseExamEntry(ComMs, GameModeName(settings.mode));
    ChooseExamEntry(ComFw, settings.rangeName);
}

void MoleWindow::restoreSettings()
{
    ComMs->setCurrentIndex(remembered_.mode);
    ComFw->setCurrentIndex(remembered_.range);
    ComWz->setCurrentIndex(remembered_.placement);
    setTimeText(remembered_.minutes);
    // A count of 0 is "0-随机"; any other is its own entry.
    const int count = WholeNumber16(remembered_.count);
    const int entry = ComSL->findText(count == 0 ? QStringLiteral("0-随机") : QString::number(count));
    ComSL->setCurrentIndex(entry >= 0 ? entry : 0);
}

void MoleWindow::settingsAccepted()
{
    showFieldPicture(ComWz->currentIndex() == 1 ? 1 : 0);
    ctx_.state.gGameMode = static_cast<int16_t>(ComMs->currentIndex());
}

void MoleWindow::showFieldPicture(int placement)
{
    if (placement == shownPlacement_)
        return;
    QPixmap& picture = fieldPictures_[static_cast<size_t>(placement)];
    if (picture.isNull())
        picture = LoadPicture(ctx_.path(FieldPicture(placement)));
    setBackgroundPicture(picture);
    shownPlacement_ = placement;
}

// ---- the game ----

void MoleWindow::startSession()
{
    MoleSettings settings;
    settings.mode = ComMs->currentIndex();
    settings.rangeName = ComFw->currentText();
    settings.rangePosition = ComFw->currentIndex();
    settings.minutesText = timeText();
    settings.countText = ComSL->currentText();
    settings.placement = ComWz->currentIndex();
    if (exam())
        settings.firstLevel = exam()->settings().level;
    game_.start(settings);

    // The field for this game's placement; its cells go where the placement puts them.
    showFieldPicture(game_.placement());
    for (int i = 0; i < 36; ++i) {
        const CellPlace& p = game_.cells()[static_cast<size_t>(i)];
        LbZ[i]->move(Tw(p[0]), Tw(p[1]));
    }
    labBt->hide();
    showKeyRecord(false);
    for (int i = 0; i < kMaxMoles; ++i)
        ImgDs[i]->setVisible(i < game_.MoleCount());
    shownMoles_ = game_.MoleCount();
    playCues();
    showGame();
}

SessionBeat MoleWindow::beat(double seconds)
{
    const TickResult result = game_.tick(seconds);
    playCues();
    showGame();
    SessionBeat beat;
    beat.notice = result.notice;
    beat.clockStartsAt = result.clockStartsAt;
    switch (result.end) {
    case TickEnd::None: break;
    case TickEnd::LevelCleared: beat.end = SessionBeat::End::LevelPassed; break;
    case TickEnd::LevelFailed: beat.end = SessionBeat::End::LevelFailed; break;
    case TickEnd::AllClear:
    case TickEnd::GameOver:
    case TickEnd::TimeUp: beat.end = SessionBeat::End::GameOver; break;
    }
    return beat;
}

void MoleWindow::showTime(double seconds)
{
    // The game's beat keeps the clock texts (it starts the clock on its fourth beat).
    (void)seconds;
    showStatus();
}

void MoleWindow::finishWork() { game_.stop(); }

void MoleWindow::clockHeldFor(double seconds)
{
    // The moles stood still while the game was held: the time is not theirs to escape in.
    game_.resume(seconds);
}

void MoleWindow::startNextLevel()
{
    game_.nextLevel();
    playCues();
    showGame();
}

void MoleWindow::afterFarewell()
{
    showKeyRecord(true);
    labBt->show();
}

SessionReview MoleWindow::review()
{
    // View shows and hides the key record.
    return {.shown = [this] { return keyRecordShown_; }, .show = [this](bool show) { showKeyRecord(show); }};
}

bool MoleWindow::windowKey(QKeyEvent* event, int vk)
{
    (void)event;
    // Keys are the game's only while it runs with nothing over the field.
    if (!clockRunning() || settingsOpen() || phase() != Phase::Running)
        return false;
    const KeyVerdict verdict = game_.JudgeKey(vk);
    if (verdict != KeyVerdict::NotJudged) {
        keystrokes().count(PadKeyForVirtualKey(vk), verdict == KeyVerdict::Hit);
        playCues();
        showGame();
    }
    // Every key stops here while a game runs: Num Lock must reach nothing else, and a
    // letter or Tab has no business with the controls under the field.
    return true;
}

// ---- mirroring the game ----

void MoleWindow::playCues()
{
    for (const QString& wave : game_.cues())
        PlayWave(ctx_.sound, ctx_.path(wave));
}

void MoleWindow::showGame()
{
    showField();
    showStatus();
}

const QPalette& MoleWindow::cellPalette(CellColour c) const { return cellPalettes_[static_cast<size_t>(c)]; }

void MoleWindow::showField()
{
    for (int i = 0; i < 36; ++i) {
        const QChar symbol = game_.cellSymbol(i);
        if (symbol != shownCaption_[static_cast<size_t>(i)]) {
            shownCaption_[static_cast<size_t>(i)] = symbol;
            LbZ[i]->setText(symbol.isNull() ? QString() : QString(symbol));
        }
        const CellColour colour = game_.cellColour(i);
        if (colour != shownColour_[static_cast<size_t>(i)]) {
            shownColour_[static_cast<size_t>(i)] = colour;
            LbZ[i]->setPalette(cellPalette(colour));
        }
    }
    for (int slot = 1; slot <= shownMoles_; ++slot) {
        const size_t i = static_cast<size_t>(slot - 1);
        const CellPlace place = game_.moleImagePlace(slot);
        if (place != shownMolePlace_[i] || shownMolePicture_[i] < 0) {
            shownMolePlace_[i] = place;
            ImgDs[i]->move(Tw(place[0]), Tw(place[1]));
        }
        const int picture = game_.molePicture(slot);
        if (picture != shownMolePicture_[i]) {
            shownMolePicture_[i] = picture;
            ImgDs[i]->setPixmap(ImgDs0[static_cast<size_t>(picture)]->pixmap());
        }
    }
}

void MoleWindow::showStatus()
{
    setStatus(SlotLevel, game_.LbGuan());
    setStatus(SlotScore, game_.LbFs());
    setStatus(SlotRight, game_.LabZq());
    setStatus(SlotWrong, game_.LabCw());
    setStatus(SlotEscaped, game_.LabPao());
    setStatus(SlotClock, game_.LbTim());
    setProgress(game_.progress());
}

void MoleWindow::showKeyRecord(bool show)
{
    if (show) {
        // The record grows by a line per key; the list catches up only when it is seen.
        const QStringList& lines = game_.keyRecord();
        if (recordLinesShown_ < lines.size()) {
            List1->addItems(lines.mid(recordLinesShown_));
            recordLinesShown_ = static_cast<int>(lines.size());
            List1->scrollToBottom();
        }
    }
    keyRecordShown_ = show;
    FraCk->setVisible(show);
    if (show)
        FraCk->raise();
}
