#include "ui/main/main_window.h"
#include "store/store_links.h"

#include <QCloseEvent>
#include <algorithm>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "core/text_format.h"
#include "core/app_context.h"
#include "store/data_block_store.h"
#include "store/database.h"
#include "ui/storage/telling.h"
#include "core/dialogs.h"
#include "core/keys.h"
#include "store/practice_db.h"
#include "store/roster_store.h"
#include "core/session_state.h"
#include "core/sound.h"
#include "ui/common/placement.h"
#include "ui/common/key_preview.h"
#include "ui/common/picture.h"
#include "core/twips.h"
#include "ui/history/history_viewer.h"
#include "ui/frame/session_frame.h"
#include "ui/main/menu_keys.h"
#include "ui/stats/statistics_window.h"
#include "ui/teacher/class_overview_page.h"
#include "ui/teacher/store_teacher_data.h"
#include "ui/teacher/teacher_window.h"
#include "ui/storage/class_server.h"
#include "ui/teacher/exam_feed.h"
#include "store/exam_store.h"
#include "store/outbox.h"
#include "store/account_store.h"
#include "store/offline_login.h"
#include "store/session_store.h"
#include "store/server_schema.h"
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QThread>
#include "core/exam/exam_session.h"
#include "core/clock.h"
#include "ui/storage/practice_file.h"

namespace {
// Each list item carries its user's own 班级 and 姓名, so that login and removal never
// depend on taking the shown text apart.
constexpr int kClassRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

// The drills it names are the table's, in menu order.
QString WelcomeText(const DrillTable& drills)
{
    QString names;
    for (size_t i = 0; i < drills.size(); ++i) {
        if (i > 0)
            names += i + 1 == drills.size() ? QStringLiteral("和") : QStringLiteral("、");
        names += drills[i].recordedName;
    }
    return QStringLiteral("本软件是集单机练习和网络考试为一体数字小键盘训练软件，该软件提供了包括") + names +
           QStringLiteral("等形式多样的训练形式，丰富的训练内容、科学的评价方法和方便的网络考核平台。"
                          "寓练于乐，大大提高了学生的学习积极性。");
}

// The menu's own entries, after the drills; each caption names its key.
struct OwnEntry {
    MainWindow::Command command;
    QString name;
    QString picture;
};
const OwnEntry kOwnEntries[] = {
    {MainWindow::Command::History, QStringLiteral("历史记录"), QStringLiteral("菜单5.png")},
    {MainWindow::Command::Users, QStringLiteral("用户管理"), QStringLiteral("菜单6.png")},
    {MainWindow::Command::Exit, QStringLiteral("退出系统"), QStringLiteral("菜单7.png")},
    {MainWindow::Command::Teacher, QStringLiteral("教师管理"), QStringLiteral("菜单8.png")},
};

// Panel geometry (twips): the new-user panel takes the login panel's place.
constexpr int kPanelLeft = 2400, kPanelTop = 3300, kPanelWidth = 5175, kPanelHeight = 6000;
constexpr int kFrameMargin = 600;   // the decorative frame reaches this far around a panel

QFont uiFont(int pointSize, bool bold = false)
{
    QFont f(QStringLiteral("微软雅黑"), pointSize);
    f.setBold(bold);
    return f;
}

QFrame* whitePanel(QWidget* parent, const QString& name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(TwRect(kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight));
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(p);
    panel->setFrameShape(QFrame::NoFrame);

    auto* title = new QLabel(QStringLiteral("用户注册"), panel);
    // A larger regular face rather than bold: the first window then needs only one of the
    // big CJK font files.
    title->setFont(uiFont(17));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 12, panel->width(), 36);
    return panel;
}

QPushButton* panelButton(QWidget* parent, const QString& name, const QString& caption, QRect rect)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFont(uiFont(11));
    b->setGeometry(rect);
    b->setAutoDefault(false);
    return b;
}
}   // namespace

MainWindow::MainWindow(AppContext& ctx, DrillTable drills, std::function<PreparedDatabase()> openDatabase,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), ctx_(ctx), drills_(std::move(drills)),
      openDatabase_(std::move(openDatabase))
{
    menu_ = menuItems(drills_);
    ctx_.drills = FactsOf(drills_);
    runModalDialog = [](QDialog& dialog) { dialog.exec(); };
    runTeacherWindow = [](QDialog& dialog) { dialog.exec(); };
    setObjectName(QStringLiteral("FrmFm"));
    setWindowTitle(QStringLiteral("Keyvora"));
    setFixedSize(Tw(16875), Tw(12165));
    setFocusPolicy(Qt::StrongFocus);
    buildControls();
    keyPreview_ = new KeyPreview(this, [this](QKeyEvent* e) { return handleKey(e); });
    load();
}

MainWindow::~MainWindow() = default;

namespace {
QString mainPicture(const QString& programDir, const QString& name)
{
    return programDir + QStringLiteral("/image/主界面/") + name;
}
QString mainPicture(const AppContext& ctx, const QString& name) { return mainPicture(ctx.programDir, name); }
}   // namespace

std::vector<MainWindow::MenuItem> MainWindow::menuItems(const DrillTable& drills)
{
    std::vector<MenuItem> menu;
    for (size_t i = 0; i < drills.size(); ++i)
        menu.push_back({drills[i].menuCaption, drills[i].menuPicture, Command::Drill, i});
    for (const OwnEntry& e : kOwnEntries)
        menu.push_back({e.name + QStringLiteral("(%1)").arg(menu.size() + 1), e.picture, e.command});
    return menu;
}

QStringList MainWindow::startPictures(const QString& programDir, const DrillTable& drills)
{
    QStringList pictures{mainPicture(programDir, QStringLiteral("背景.jpg")),
                         mainPicture(programDir, QStringLiteral("指针.png")),
                         mainPicture(programDir, QStringLiteral("面板框.png"))};
    for (const MenuItem& item : menuItems(drills))
        pictures << mainPicture(programDir, item.picture);
    return pictures;
}

int MainWindow::menuTop(int index)
{
    constexpr int last = int(kMenuTops.size()) - 1;
    constexpr int spacing = (kMenuTops[last] - kMenuTops[0]) / last;
    return index <= last ? kMenuTops[size_t(index)] : kMenuTops[last] + (index - last) * spacing;
}

void MainWindow::buildControls()
{
    // The pictures are decoded on another thread while the controls are made (unless the
    // program has started that already); they are put in place once everything else stands
    // (showPictures).
    PreloadPictures(startPictures(ctx_.programDir, drills_));

    PicCmd_ = new QLabel(this);
    PicCmd_->setObjectName(QStringLiteral("PicCmd"));
    PicCmd_->setGeometry(rect());
    PicCmd_->setAutoFillBackground(true);

    for (int i = 0; i < int(menu_.size()); ++i) {
        auto* entry = new ImageButton(PicCmd_);
        entry->setObjectName(QStringLiteral("CmdMl(%1)").arg(i));
        entry->setGeometry(TwRect(3060, menuTop(i), 2010, 450));
        entry->setAccessibleName(menu_[size_t(i)].caption);
        connect(entry, &ImageButton::clicked, this, [this, i] { chooseMenu(i); });
        CmdMl_.push_back(entry);
    }

    ImgLink_ = new QLabel(PicCmd_);
    ImgLink_->setObjectName(QStringLiteral("ImgLink"));
    ImgLink_->setScaledContents(true);
    ImgLink_->setGeometry(TwRect(2700, menuTop(0), 360, 285));

    LbTshi_ = new QLabel(PicCmd_);
    LbTshi_->setObjectName(QStringLiteral("LbTshi"));
    LbTshi_->setFont(uiFont(12));
    LbTshi_->setTextFormat(Qt::PlainText);
    {
        QPalette p = LbTshi_->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, QPalette::WindowText, Qt::yellow);   // readable under the login panel too
        LbTshi_->setPalette(p);
    }
    LbTshi_->move(Tw(9150), Tw(2700));

    ImgKJ_ = new QLabel(this);
    ImgKJ_->setObjectName(QStringLiteral("ImgKJ"));
    ImgKJ_->setScaledContents(true);
    ImgKJ_->setGeometry(TwRect(kPanelLeft - kFrameMargin, kPanelTop - kFrameMargin,
                               kPanelWidth + 2 * kFrameMargin, kPanelHeight + 2 * kFrameMargin));

    // The open exam of the student's class: shown only while there is one.
    CmdKs_ = new QPushButton(PicCmd_);
    CmdKs_->setObjectName(QStringLiteral("CmdKs"));
    CmdKs_->setFont(uiFont(12));
    CmdKs_->setFocusPolicy(Qt::NoFocus);   // keys stay the menu's
    CmdKs_->setCursor(Qt::PointingHandCursor);
    CmdKs_->move(Tw(9150), Tw(9600));
    CmdKs_->hide();
    connect(CmdKs_, &QPushButton::clicked, this, [this] { enterExam(); });
    examTimer_ = new QTimer(this);
    examTimer_->setObjectName(QStringLiteral("TimerKs"));
    examTimer_->setInterval(kExamRefreshMs);
    connect(examTimer_, &QTimer::timeout, this, &MainWindow::refreshExam);

    buildLoginPanel();
    showPictures();
}

void MainWindow::refreshExam()
{
    const SessionState& s = ctx_.state;
    if (s.gUserName.isEmpty() || !ctx_.store.gConn.isOpen()) {
        showExamOffers(ExamOffersRead{});
        return;
    }
    // The class server is asked on its worker: the window goes on, the answer comes later.
    // Asked also while the windows still read the practice file (right after a login, until
    // the worker has reached the server): the exams are the server's, and the worker answers
    // with nothing when it cannot reach it.
    if (ctx_.server) {
        connect(ctx_.server, &ClassServer::examOffersRead, this, &MainWindow::examOffersRead, Qt::UniqueConnection);
        ctx_.server->readExamOffers(s.gUserClass, s.gUserName);
        return;
    }
    ExamOffersRead read;
    try {
        read = ReadExamOffers(ctx_.store.gConn, s.gUserClass, s.gUserName);
    } catch (const DatabaseError&) {
        // A file made before exams: nothing to offer.
    }
    showExamOffers(read);
}

void MainWindow::examOffersRead(const QString& userClass, const QString& userName, const ExamOffersRead& read)
{
    // An answer for a student who has logged out meanwhile is nobody's.
    if (userClass == ctx_.state.gUserClass && userName == ctx_.state.gUserName)
        showExamOffers(read);
}

void MainWindow::showExamOffers(const ExamOffersRead& read)
{
    // The teacher closed the exam under way: its attempt ends now. Unread says nothing of it.
    if (read.read && examWindow_ &&
        std::none_of(read.open.begin(), read.open.end(), [this](const Exam& e) { return e.id == examWindowExam_; }))
        if (auto* frame = qobject_cast<SessionFrame*>(examWindow_.data()))
            frame->examClosed();
    offers_ = ExamsToOffer(read.offers);
    if (offers_.isEmpty()) {
        CmdKs_->hide();
        return;
    }
    CmdKs_->setText(ExamInvitation(offers_.first().exam, int(offers_.size()) - 1));
    CmdKs_->setAccessibleName(CmdKs_->text());
    CmdKs_->adjustSize();
    CmdKs_->show();
}

void MainWindow::enterExam()
{
    if (offers_.isEmpty())
        return;
    const QString title = QStringLiteral("考试");
    // With several open, the student chooses; none is entered without a question.
    ExamOffer offer = offers_.first();
    if (offers_.size() > 1) {
        QStringList items;
        for (const ExamOffer& o : offers_)
            items << ExamChoiceText(o);
        const std::optional<int> chosen = ctx_.dialogs.choose(QStringLiteral("请选择要参加的考试："), title, items);
        if (!chosen || *chosen < 0 || *chosen >= offers_.size())
            return;
        offer = offers_[*chosen];
    }
    const Exam& exam = offer.exam;
    SessionState& s = ctx_.state;
    size_t drill = drills_.size();
    for (size_t i = 0; i < drills_.size(); ++i)
        if (drills_[i].recordedName == exam.drillName && drills_[i].open)
            drill = i;
    if (drill == drills_.size()) {
        ctx_.dialogs.message(ExamRefusalMessage(exam.name, QStringLiteral("本程序没有“%1”练习。").arg(exam.drillName)),
                             title, MessageIcon::Error);
        return;
    }
    // An attempt is begun only by the store that holds the exam: the class server's, when it is one.
    if (ctx_.server && !ctx_.store.gConn.isServer()) {
        ctx_.dialogs.message(ExamRefusalMessage(exam.name, QStringLiteral("连接不上班级服务器，请稍后再试。")), title,
                             MessageIcon::Warning);
        refreshExam();
        return;
    }
    // An exam on a data block needs that block in the store; no attempt is spent without it.
    // Whether it is there was read with the offer.
    if (drills_[drill].examSettings.dataBlock && offer.dataBlockMissing) {
        ctx_.dialogs.message(ExamRefusalMessage(exam.name, QStringLiteral("找不到数据块“%1”，请告诉老师。")
                                                                .arg(exam.settings.dataBlockTitle.trimmed())),
                             title, MessageIcon::Warning);
        return;
    }
    if (!ctx_.dialogs.ask(ExamEntryQuestion(offer), title, MessageIcon::Question))
        return;
    PlayWave(ctx_.sound, ctx_.path(QStringLiteral("\\sound\\2.wav")));
    // The drill's window is opened for the exam; its Start begins the attempt.
    examWindow_ = openDrill(drill, ExamTake{exam, s.gUserClass, s.gUserName, 0});
    examWindowExam_ = exam.id;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Back from a drill or the console: what is open may have changed meanwhile.
    if (!ctx_.state.gUserName.isEmpty()) {
        refreshExam();
        examTimer_->start();
    }
}

void MainWindow::showPictures()
{
    {
        // The picture is the background brush, so the book is not greyed while the menu is
        // disabled; without the picture a quiet brown keeps the yellow text readable.
        QPalette p = PicCmd_->palette();
        const QPixmap book = LoadPicture(mainPicture(ctx_, QStringLiteral("背景.jpg")));
        const QBrush brush = book.isNull()           ? QBrush(QColor(92, 64, 40))
                             : book.size() == size() ? QBrush(book)
                                                     : QBrush(book.scaled(size(), Qt::IgnoreAspectRatio,
                                                                          Qt::SmoothTransformation));
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setBrush(group, QPalette::Window, brush);
        PicCmd_->setPalette(p);
    }
    for (size_t i = 0; i < menu_.size(); ++i) {
        ImageButton* entry = CmdMl_[i];
        entry->setPicture(mainPicture(ctx_, menu_[i].picture));
        if (entry->pixmap().isNull()) {
            entry->setText(menu_[i].caption);
            entry->setAlignment(Qt::AlignCenter);
            entry->setFont(uiFont(14, true));
            entry->setStyleSheet(QStringLiteral("color: #fff2c0; background: rgba(60, 30, 10, 150);"));
        }
    }
    ImgLink_->setPixmap(LoadPicture(mainPicture(ctx_, QStringLiteral("指针.png"))));
    if (ImgLink_->pixmap().isNull()) {
        ImgLink_->setText(QStringLiteral("▶"));
        ImgLink_->setStyleSheet(QStringLiteral("color: #ffe060;"));
    }
    ImgKJ_->setPixmap(LoadPicture(mainPicture(ctx_, QStringLiteral("面板框.png"))));
}

void MainWindow::buildLoginPanel()
{
    FraLx_ = whitePanel(this, QStringLiteral("FraLx"));
    List1_ = new QListWidget(FraLx_);
    List1_->setObjectName(QStringLiteral("List1"));
    List1_->setFont(uiFont(12));
    List1_->setGeometry(20, 60, FraLx_->width() - 40, 266);
    List1_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(List1_, &QListWidget::itemClicked, this, [this] { rosterClicked(); });
    connect(List1_, &QListWidget::itemSelectionChanged, this, [this] { rosterClicked(); });

    const std::array<QString, 4> captions{QStringLiteral("确定"), QStringLiteral("注册"),
                                          QStringLiteral("移除"), QStringLiteral("取消")};
    for (int i = 0; i < 4; ++i)
        CmdLx_[i] = panelButton(FraLx_, QStringLiteral("CmdLx(%1)").arg(i), captions[i],
                                QRect(20 + i * 78, 342, 70, 34));
    CmdLx_[0]->setEnabled(false);
    CmdLx_[2]->setEnabled(false);
    connect(CmdLx_[0], &QPushButton::clicked, this, [this] { login(); });
    connect(CmdLx_[1], &QPushButton::clicked, this, [this] { openNewUserPanel(); });
    connect(CmdLx_[2], &QPushButton::clicked, this, [this] { removeUser(); });
    connect(CmdLx_[3], &QPushButton::clicked, this, [this] { cancelLogin(); });
    // A teacher logs in here by name and password, and goes straight to 教师管理.
    CmdJs_ = panelButton(FraLx_, QStringLiteral("CmdJs"), QStringLiteral("教师登录"),
                         QRect(FraLx_->width() - 120, 16, 100, 34));
    connect(CmdJs_, &QPushButton::clicked, this, [this] { teacherLogin(); });
}

void MainWindow::buildNewUserPanel()
{
    FraZc_ = whitePanel(this, QStringLiteral("FraZc"));
    const std::array<QString, 3> labels{QStringLiteral("班级"), QStringLiteral("姓名"), QStringLiteral("学号")};
    const std::array<QString, 3> names{QStringLiteral("TxtBj"), QStringLiteral("TxtXm"), QStringLiteral("TxtXh")};
    std::array<QLineEdit*, 3> boxes{};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(labels[i], FraZc_);
        label->setFont(uiFont(12));
        label->setGeometry(40, 90 + i * 64, 60, 32);
        boxes[i] = new QLineEdit(FraZc_);
        boxes[i]->setObjectName(names[i]);
        boxes[i]->setFont(uiFont(12));
        boxes[i]->setAlignment(Qt::AlignCenter);
        boxes[i]->setGeometry(100, 90 + i * 64, 200, 32);
    }
    TxtBj_ = boxes[0];
    TxtXm_ = boxes[1];
    TxtXh_ = boxes[2];
    CmdZc_[0] = panelButton(FraZc_, QStringLiteral("CmdZc(0)"), QStringLiteral("确定"), QRect(70, 330, 90, 34));
    CmdZc_[1] = panelButton(FraZc_, QStringLiteral("CmdZc(1)"), QStringLiteral("取消"), QRect(185, 330, 90, 34));
    connect(CmdZc_[0], &QPushButton::clicked, this, [this] { addUser(); });
    connect(CmdZc_[1], &QPushButton::clicked, this, [this] { cancelNewUser(); });
    FraZc_->hide();
}

void MainWindow::load()
{
    const bool opened = openDatabase_ ? OpenPracticeDatabase(ctx_, openDatabase_()) : OpenPracticeDatabase(ctx_);
    if (!opened)
        return;
    PlaceOnScreen(this);
    fillWelcomeText();
    fillRoster();
    ctx_.state.gMenuIndex = -1;
    PicCmd_->setEnabled(false);   // the login panel is up
    List1_->setFocus();
    loaded_ = true;
}

void MainWindow::fillWelcomeText()
{
    LbTshi_->clear();
    LbTshi_->setText(TextInPieces(WelcomeText(drills_), 20));
    LbTshi_->adjustSize();
}

void MainWindow::fillRoster()
{
    // On the class server a teacher logs in here too, and students come with accounts, added
    // and removed in 教师管理 only.
    CmdJs_->setVisible(ctx_.server != nullptr);
    CmdLx_[1]->setVisible(ctx_.server == nullptr);
    CmdLx_[2]->setVisible(ctx_.server == nullptr);
    List1_->clear();
    QVector<RosterEntry> roster;
    try {
        // Read from the practice file, never over the network: with a class server it keeps
        // the server's roster, copied there by the server's worker at each send.
        roster = ReadRoster(ctx_.store.file.isOpen() ? ctx_.store.file : ctx_.store.gConn);
    } catch (const DatabaseError& e) {
        TellDatabaseFailure(ctx_.dialogs, QStringLiteral("读取用户名单失败："), e);
    }
    ctx_.state.gUserCount = static_cast<int16_t>(qMin<qsizetype>(roster.size(), 32767));
    for (const RosterEntry& entry : roster) {
        auto* item = new QListWidgetItem(RosterEntryText(entry), List1_);
        item->setData(kClassRole, entry.userClass);
        item->setData(kNameRole, entry.userName);
    }
}

bool MainWindow::handleKey(QKeyEvent* event)
{
    SessionState& s = ctx_.state;
    if (s.gMenuIndex < 0)
        return false;   // before the first login the keys are the controls' alone
    const int key = VirtualKeyCode(event->key(), event->modifiers());
    if (key == Vk::Return) {
        if (!FraLx_->isHidden()) {
            if (!CmdLx_[0]->isEnabled())
                return false;
            login();
        } else if (newUserPanelShown()) {
            if (!CmdZc_[0]->isEnabled())
                return false;
            addUser();
        } else {
            chooseMenu(s.gMenuIndex);
        }
        return true;
    }
    if (key == Vk::Escape) {
        if (newUserPanelShown()) {
            if (!CmdZc_[1]->isEnabled())
                return false;
            cancelNewUser();
        } else if (!FraLx_->isHidden()) {
            if (!CmdLx_[3]->isEnabled())
                return false;
            cancelLogin();
        } else {
            ctx_.endProgram();
        }
        return true;
    }
    // 0 (on the keypad also with Num Lock off) enters the offered exam: the menu keeps 1-9.
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    if (!offers_.isEmpty() && FraLx_->isHidden() && !newUserPanelShown() &&
        (key == Vk::Numpad0 || key == Vk::Digit0 || (keypad && key == Vk::Insert))) {
        enterExam();
        return true;
    }
    const auto next = MenuIndexAfterKey(s.gMenuIndex, key, keypad, int(menu_.size()));
    if (next) {
        s.gMenuIndex = static_cast<int16_t>(*next);
        moveLinkToHighlight();
    }
    return false;   // arrows and digits still reach the focused control
}

void MainWindow::moveLinkToHighlight()
{
    const int index = ctx_.state.gMenuIndex;
    if (index >= 0 && index < int(menu_.size()))
        ImgLink_->move(ImgLink_->x(), CmdMl_[index]->y());
}

void MainWindow::chooseMenu(int index)
{
    if (index < 0 || index >= int(menu_.size()))
        return;
    const MenuItem& item = menu_[size_t(index)];
    switch (item.command) {
    case Command::Drill: {
        const DrillEntry& drill = drills_[item.drill];
        if (!drill.open) {
            // Not available yet: say so rather than leave the student wondering.
            ctx_.dialogs.message(QStringLiteral("“%1”练习还没有做好，请先选择其他练习。").arg(drill.recordedName),
                                 QStringLiteral("提示"), MessageIcon::Information);
            return;
        }
        openDrill(item.drill);
        break;
    }
    case Command::History: {
        HistoryViewer viewer(ctx_, this);
        runModalDialog(viewer);
        break;
    }
    case Command::Users:
        userManagement();
        break;
    case Command::Exit:
        ctx_.endProgram();
        return;
    case Command::Teacher:
        openTeacherConsole();
        break;
    }
    PlayWave(ctx_.sound, ctx_.path(QStringLiteral("\\sound\\2.wav")));
}

QWidget* MainWindow::openDrill(size_t drill, std::optional<ExamTake> exam)
{
    hide();
    ctx_.state.gModuleName = drills_[drill].recordedName;
    QWidget* window = drills_[drill].open(ctx_, this, std::move(exam));
    window->show();
    return window;
}

namespace {
// How to set the teacher password, for the file or the server this trainer works on.
QString HowToSetTeacherPassword(const Database& db)
{
    if (db.isServer())
        return QStringLiteral("在班级服务器上，教师用自己的账号登录：请回到登录界面，点“教师登录”。\n"
                              "还没有教师账号时，请管理员在装有 Keyvora 的电脑上运行：\n"
                              "keyvora-make-db --server 管理员连接字符串 --teacher 教师姓名 程序目录\n"
                              "然后输入这位教师的密码。");
    return QStringLiteral("这台电脑的练习数据库还没有设置教师密码。\n请在终端运行：\n"
                          "keyvora-make-db --teacher-password 程序目录\n然后输入教师密码。");
}
}   // namespace

void MainWindow::openTeacherConsole()
{
    const Database& db = ctx_.store.gConn;
    if (TellServerNeeded(ctx_.server != nullptr, db, ctx_.dialogs, QStringLiteral("打开教师管理")))
        return;
    try {
        // On the class server the teacher is a login of their own (教师登录): a student's
        // login is told where to go.
        if (!TeacherPasswordIsSet(db)) {
            ctx_.dialogs.message(HowToSetTeacherPassword(db), QStringLiteral("教师管理"), MessageIcon::Information);
            return;
        }
        if (db.isServer()) {
            runTeacherConsole(db, QString(), ctx_.server ? ctx_.server->conninfo() : QString());
            return;
        }
        const std::optional<QString> password =
            ctx_.dialogs.password(QStringLiteral("请输入教师密码"), QStringLiteral("教师管理"));
        if (!password)
            return;
        if (!TeacherPasswordMatches(db, *password)) {
            ctx_.dialogs.message(QStringLiteral("教师密码不对，没有打开教师管理。"), QStringLiteral("教师管理"),
                                 MessageIcon::Error);
            return;
        }
        runTeacherConsole(db, *password, QString());
    } catch (const DatabaseError& e) {
        TellDatabaseFailure(ctx_.dialogs, QStringLiteral("打开教师管理失败："), e);
    }
}

void MainWindow::runTeacherConsole(const Database& db, const QString& password, const QString& listenerConninfo)
{
    try {
        StoreTeacherData data(db, password, ctx_.clock);
        data.drills = ctx_.drills;
        // On the class server the board follows the trainers as they report, and the feed
        // connects again when its connection breaks.
        std::unique_ptr<ExamFeed> feed;
        if (db.isServer() && !listenerConninfo.isEmpty())
            feed = std::make_unique<ExamFeed>(data, listenerConninfo);
        TeacherWindow window(data, ctx_.dialogs, ctx_.clock, this);
        window.overviewPage()->setTargetKph(ctx_.state.gTargetKph);
        // With a class server, what this PC could not give it: kept in the practice file.
        if (ctx_.server && ctx_.store.file.isOpen()) {
            try {
                window.showSetAside(ReadSetAside(ctx_.store.file), ctx_.state.gDbPath);
            } catch (const DatabaseError&) {
                // The console opens without that page; the sessions stay where they are.
            }
        }
        // One statistics window per student: a second click brings theirs forward.
        QHash<QString, QPointer<StatisticsWindow>> statisticsOf;
        connect(&window, &TeacherWindow::statisticsRequested, &window,
                [this, &window, &statisticsOf](const Student& student) {
                    QPointer<StatisticsWindow>& statistics =
                        statisticsOf[student.userClass + QLatin1Char('\n') + student.userName];
                    if (!statistics) {
                        statistics = new StatisticsWindow(ctx_, &window);
                        statistics->setAttribute(Qt::WA_DeleteOnClose);
                        statistics->showStudent(student);
                    }
                    if (statistics->isMinimized())
                        statistics->showNormal();
                    statistics->show();
                    statistics->raise();
                    statistics->activateWindow();
                });
        runTeacherWindow(window);
    } catch (const DatabaseError& e) {
        TellDatabaseFailure(ctx_.dialogs, QStringLiteral("打开教师管理失败："), e);
    }
}

void MainWindow::rosterClicked()
{
    if (List1_->selectedItems().isEmpty())
        return;
    CmdLx_[0]->setEnabled(true);
    CmdLx_[2]->setEnabled(true);
}

void MainWindow::login()
{
    const QList<QListWidgetItem*> selected = List1_->selectedItems();
    if (selected.isEmpty())
        return;
    SessionState& s = ctx_.state;
    const QString userClass = selected.first()->data(kClassRole).toString();
    const QString userName = selected.first()->data(kNameRole).toString();
    if (ctx_.server) {
        const std::optional<QString> own = logInOnServer(userClass, userName, false);
        if (!own)
            return;
        ctx_.server->setLogin(*own);
        if (auto* outbox = dynamic_cast<OutboxSessions*>(ctx_.store.sessions.get()))
            outbox->setUnconfirmed(own->isEmpty());
    }
    s.gUserClass = userClass;
    s.gUserName = userName;
    FraLx_->hide();
    ImgKJ_->hide();
    if (s.gMenuIndex < 0)
        s.gMenuIndex = 0;
    returnToMenu();
    refreshExam();
    examTimer_->start();
}

namespace {
// Runs `work` on a thread of its own while the window goes on answering.
template <typename F>
auto OffTheWindowThread(F work) -> decltype(work())
{
    std::optional<decltype(work())> result;
    QEventLoop loop;
    QThread* thread = QThread::create([&] { result = work(); });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
    return *result;
}
}   // namespace

std::optional<QString> MainWindow::logInOnServer(const QString& userClass, const QString& userName, bool teacher)
{
    const QString title = teacher ? QStringLiteral("教师登录") : QStringLiteral("密码");
    const QString pc = ctx_.server->pcConninfo();
    for (;;) {
        const std::optional<QString> password =
            ctx_.dialogs.password(QStringLiteral("请输入%1的密码：").arg(userName), title);
        if (!password)
            return std::nullopt;
        const ServerLogin login =
            OffTheWindowThread([&] { return LogInToServer(pc, userClass, userName, teacher, *password); });
        switch (login.outcome) {
        case ServerLogin::Outcome::LoggedIn:
            break;
        case ServerLogin::Outcome::WrongPassword:
            ctx_.dialogs.message(QStringLiteral("%1的密码不对，请重新输入。").arg(userName), title, MessageIcon::Warning);
            continue;
        case ServerLogin::Outcome::NoAccount:
            ctx_.dialogs.message(teacher ? QStringLiteral("班级服务器上没有名为“%1”的教师账号。").arg(userName)
                                         : QStringLiteral("%1在班级服务器上还没有账号，请老师在“教师管理”中为其生成初始密码。").arg(userName),
                                 title, MessageIcon::Warning);
            return std::nullopt;
        case ServerLogin::Outcome::Unreachable:
            if (teacher) {
                ctx_.dialogs.message(QStringLiteral("班级服务器现在连不上，教师管理要等它恢复后才能打开。"), title,
                                     MessageIcon::Warning);
                return std::nullopt;
            }
            {
                // Practice goes on. The password is checked against what this PC learned at the
                // student's last online login: checked, the sessions are signed with their
                // upload grant and reach their history later; otherwise they wait as 待确认
                // for the student to accept at their next online login.
                OfflineLogin offline;
                try {
                    if (ctx_.store.file.isOpen())
                        offline = CheckOfflineLogin(ctx_.store.file, userClass, userName, *password,
                                                    QDateTime::currentDateTime());
                } catch (const DatabaseError&) {
                    // Unread: as if never learned.
                }
                if (offline.check == OfflineLogin::Check::Wrong) {
                    ctx_.dialogs.message(QStringLiteral("%1的密码不对（班级服务器现在连不上，按本机上次登录时记下的密码核对），请重新输入。")
                                             .arg(userName),
                                         title, MessageIcon::Warning);
                    continue;
                }
                if (auto* outbox = dynamic_cast<OutboxSessions*>(ctx_.store.sessions.get()))
                    outbox->setGrant(offline.grant);
                ctx_.dialogs.message(
                    offline.grant
                        ? QStringLiteral("班级服务器现在连不上，密码已按本机上次登录时记下的核对。可以先在本机练习，"
                                         "成绩保存在本机，服务器恢复后自动上传到你的历史记录。")
                        : QStringLiteral("班级服务器现在连不上，密码无法由服务器核对。可以先在本机练习，这期间的成绩保存在本机，"
                                         "服务器恢复后上传并标为“待确认”，要等你下次在线登录时确认后才计入历史记录。"),
                    title, MessageIcon::Warning);
                return QString();
            }
        case ServerLogin::Outcome::Failed:
            ctx_.dialogs.message(QStringLiteral("无法登录班级服务器：") + login.problem, title, MessageIcon::Error);
            return std::nullopt;
        }
        if (auto* outbox = dynamic_cast<OutboxSessions*>(ctx_.store.sessions.get()))
            outbox->setGrant(std::nullopt);
        if (!login.mustChangePassword) {
            if (!teacher)
                afterOnlineLogin(userClass, userName, *password, login.conninfo);
            return login.conninfo;
        }
        // The password the teacher handed out is changed before anything else.
        for (;;) {
            const std::optional<QString> fresh = ctx_.dialogs.password(
                QStringLiteral("这是老师发给你的初始密码，请设置你自己的新密码（至少 %1 个字符）：").arg(kShortestPassword),
                QStringLiteral("更改密码"));
            if (!fresh)
                return std::nullopt;
            const std::optional<QString> again =
                ctx_.dialogs.password(QStringLiteral("请再输入一次新密码："), QStringLiteral("更改密码"));
            if (!again)
                return std::nullopt;
            if (const QString problem = AccountPasswordProblem(*fresh, *again); !problem.isEmpty()) {
                ctx_.dialogs.message(problem + QStringLiteral("，请重新设置。"), QStringLiteral("更改密码"), MessageIcon::Warning);
                continue;
            }
            const QString changed = OffTheWindowThread([&] {
                try {
                    Database own;
                    own.connect(login.conninfo);
                    ChangeOwnPassword(own, *fresh);
                    return QString();
                } catch (const DatabaseError& e) {
                    return FailureText(e);
                }
            });
            if (!changed.isEmpty()) {
                ctx_.dialogs.message(QStringLiteral("密码没有更改：") + changed, QStringLiteral("更改密码"), MessageIcon::Error);
                return std::nullopt;
            }
            ctx_.dialogs.message(QStringLiteral("新密码已设置，以后请用它登录。"), QStringLiteral("更改密码"),
                                 MessageIcon::Information);
            if (!teacher)
                afterOnlineLogin(userClass, userName, *fresh, WithNewPassword(login.conninfo, *fresh));
            return WithNewPassword(login.conninfo, *fresh);
        }
    }
}

void MainWindow::afterOnlineLogin(const QString& userClass, const QString& userName, const QString& password,
                                  const QString& conninfo)
{
    struct Waiting {
        qint64 id = 0;
        QString line;
    };
    struct Answer {
        std::optional<UploadGrant> grant;
        QVector<Waiting> waiting;
    };
    // The network off the window's thread: a new grant, and the sessions waiting for this student.
    const Answer answer = OffTheWindowThread([&] {
        Answer a;
        try {
            Database own;
            own.connect(conninfo);
            try {
                a.grant = RequestUploadGrant(own);
            } catch (const DatabaseError&) {
                // A server set up before grants: sessions kept offline wait as unconfirmed.
            }
            for (const PendingSession& p : ReadPendingSessions(own))
                a.waiting.push_back({p.id, QStringLiteral("%1  %2  成绩 %3").arg(p.recordedOn, p.drillName,
                                                                                 QString::number(p.score))});
        } catch (const DatabaseError&) {
            // Asked again at the next login.
        }
        return a;
    });
    try {
        if (ctx_.store.file.isOpen())
            LearnOfflineLogin(ctx_.store.file, userClass, userName, password, answer.grant);
    } catch (const DatabaseError&) {
        // This PC cannot check the student offline until the next online login keeps it.
    }
    if (answer.waiting.isEmpty())
        return;
    const QString title = QStringLiteral("离线练习记录");
    QStringList lines;
    for (const Waiting& w : answer.waiting.mid(0, 10))
        lines << w.line;
    if (answer.waiting.size() > 10)
        lines << QStringLiteral("……");
    std::optional<bool> accept;
    if (ctx_.dialogs.ask(QStringLiteral("有 %1 条离线练习记录待确认，它们是在班级服务器连不上时用你的名字记下的：\n%2\n\n"
                                        "这些是你自己练的吗？选“是”把它们加入你的历史记录。")
                             .arg(answer.waiting.size()).arg(lines.join(QLatin1Char('\n'))),
                         title, MessageIcon::Question))
        accept = true;
    else if (ctx_.dialogs.ask(QStringLiteral("要放弃这 %1 条离线练习记录吗？放弃后不能恢复；选“否”留到下次登录再确认。")
                                  .arg(answer.waiting.size()),
                              title, MessageIcon::Warning))
        accept = false;
    if (!accept)
        return;
    const QString failed = OffTheWindowThread([&] {
        try {
            Database own;
            own.connect(conninfo);
            for (const Waiting& w : answer.waiting)
                DecidePendingSession(own, w.id, *accept);
            return QString();
        } catch (const DatabaseError& e) {
            return FailureText(e);
        }
    });
    if (!failed.isEmpty())
        ctx_.dialogs.message(QStringLiteral("离线练习记录没有全部确认：") + failed, title, MessageIcon::Error);
}

void MainWindow::teacherLogin()
{
    if (!ctx_.server)
        return;
    const std::optional<QString> name = ctx_.dialogs.input(QStringLiteral("请输入教师的姓名："), QStringLiteral("教师登录"), QString());
    if (!name || name->trimmed().isEmpty())
        return;
    const std::optional<QString> own = logInOnServer(QString(), name->trimmed(), true);
    if (!own)
        return;
    // The trainer works on the teacher's login from now on (the statistics the console opens).
    ctx_.server->setLogin(*own);
    try {
        Database teacher;
        teacher.connect(*own);
        runTeacherConsole(teacher, QString(), *own);
    } catch (const DatabaseError& e) {
        TellDatabaseFailure(ctx_.dialogs, QStringLiteral("打开教师管理失败："), e);
    }
}

void MainWindow::returnToMenu()
{
    PicCmd_->setEnabled(true);
    setFocus();
}

bool MainWindow::newUserPanelShown() const { return FraZc_ && !FraZc_->isHidden(); }

void MainWindow::openNewUserPanel()
{
    // Made when first wanted: the main window comes up without it.
    if (!FraZc_)
        buildNewUserPanel();
    FraZc_->move(FraLx_->x(), FraZc_->y());
    FraZc_->show();
    FraLx_->hide();
    TxtBj_->setFocus();
}

void MainWindow::removeUser()
{
    const QList<QListWidgetItem*> selected = List1_->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem* item = selected.first();
    const RosterEntry entry{item->data(kClassRole).toString(), item->data(kNameRole).toString()};
    if (TellServerNeeded(ctx_.server != nullptr, ctx_.store.gConn, ctx_.dialogs, QStringLiteral("移除用户")))
        return;
    const std::optional<QString> teacher = AskTeacherPassword(ctx_.store.gConn, ctx_.dialogs);
    if (!teacher)
        return;
    try {
        RemoveUser(ctx_.store.gConn, entry, *teacher);
    } catch (const DatabaseError& e) {
        TellDatabaseFailure(ctx_.dialogs, QStringLiteral("移除用户失败，用户名单没有改变："), e);
        return;
    }
    delete List1_->takeItem(List1_->row(item));
    List1_->clearSelection();
    List1_->setCurrentRow(-1);
    CmdLx_[0]->setEnabled(false);
    CmdLx_[2]->setEnabled(false);
}

void MainWindow::cancelLogin()
{
    if (ctx_.state.gMenuIndex < 0) {
        ctx_.endProgram();
        return;
    }
    FraLx_->hide();
    ImgKJ_->hide();
    returnToMenu();
}

void MainWindow::addUser()
{
    NewUser user{TxtBj_->text(), TxtXm_->text(), TxtXh_->text()};
    if (TellServerNeeded(ctx_.server != nullptr, ctx_.store.gConn, ctx_.dialogs, QStringLiteral("添加用户")))
        return;
    AddUserResult result;
    try {
        result = AddUser(ctx_.store.gConn, user);
    } catch (const DatabaseError& e) {
        TellDatabaseFailure(ctx_.dialogs, QStringLiteral("添加用户失败，用户没有保存："), e);
        return;
    }
    switch (result) {
    case AddUserResult::BadName:
        ctx_.dialogs.message(QStringLiteral("请填写规范的姓名"), QStringLiteral("警告"), MessageIcon::Error);
        return;
    case AddUserResult::Duplicate:
        ctx_.dialogs.message(QStringLiteral("该用户已经存在，请选择其他名字。"), AppTitle(), MessageIcon::None);
        return;
    case AddUserResult::Added:
        break;
    }
    ctx_.dialogs.message(QStringLiteral("用户注册成功"), QStringLiteral("注册"), MessageIcon::Information);
    const RosterEntry entry{user.userClass, user.userName};
    auto* item = new QListWidgetItem(RosterEntryText(entry), List1_);
    item->setData(kClassRole, entry.userClass);
    item->setData(kNameRole, entry.userName);
    cancelNewUser();
}

void MainWindow::cancelNewUser()
{
    FraLx_->show();
    ImgKJ_->show();
    FraZc_->hide();
    CmdLx_[0]->setEnabled(false);
    List1_->setFocus();
}

void MainWindow::userManagement()
{
    FraLx_->show();
    ImgKJ_->show();
    CmdLx_[0]->setEnabled(false);
    CmdLx_[2]->setEnabled(false);
    CmdLx_[3]->setEnabled(true);
    PicCmd_->setEnabled(false);
    List1_->setFocus();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The main window is never closed on its own: closing it (e.g. by the window manager)
    // ends the program, so no hidden process is left behind.
    event->accept();
    ctx_.endProgram();
}
