/*
 * Runs the live board window: refresh builds a new LiveBoard from the class list and the stored
 * reports, and take applies each live report to the current board and repaints only the tile that
 * changed. A one-second timer calls markSilent so that students who fall silent get marked. The
 * loss and return of the feed switch the banner and 刷新 on and off, and a return also triggers a
 * refresh. board_ is first set by the refresh at the end of the constructor; take, markSilent and
 * countsText all dereference it.
 */
#include "ui/teacher/live_board_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/dialogs.h"
#include "ui/teacher/live_board_view.h"
#include "ui/teacher/teacher_controls.h"
#include "ui/teacher/teacher_data.h"

LiveBoardWindow::LiveBoardWindow(TeacherData& data, Dialogs& dialogs, Clock& clock, const Exam& exam,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window), data_(data), dialogs_(dialogs), clock_(clock), exam_(exam)
{
    setObjectName(QStringLiteral("liveBoardWindow"));
    setWindowTitle(QStringLiteral("实时看板 — %1（%2）").arg(exam.name, exam.userClass));
    resize(1000, 680);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    title_ = new QLabel(QStringLiteral("%1　%2　%3").arg(exam.name, exam.userClass, exam.drillName), this);
    title_->setObjectName(QStringLiteral("boardTitle"));
    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("boardCounts"));
    hint_ = new QLabel(QStringLiteral("按 Esc 退出全屏"), this);
    hint_->hide();
    header->addWidget(title_);
    header->addStretch(1);
    header->addWidget(counts_);
    header->addSpacing(16);
    header->addWidget(hint_);
    layout->addLayout(header);
    banner_ = new QLabel(QStringLiteral("与班级服务器的连接断了，正在重新连接……看板上的成绩和进度暂时不会更新。"), this);
    banner_->setObjectName(QStringLiteral("boardFeedLost"));
    banner_->setAccessibleName(banner_->text());
    banner_->setWordWrap(true);
    banner_->setStyleSheet(QStringLiteral("background: #fde2a7; color: #5a3a00; padding: 6px; font-size: 16px;"));
    banner_->hide();
    layout->addWidget(banner_);
    view_ = new LiveBoardView(this);
    layout->addWidget(view_, 1);

    commands_ = new QWidget(this);
    auto* commands = new QHBoxLayout(commands_);
    commands->setContentsMargins(0, 0, 0, 0);
    // Without live reports the board changes only through 刷新, so a note says so.
    if (!data_.reportsLive()) {
        auto* note = new QLabel(QStringLiteral("单机模式：按“刷新”查看最新记录。"), commands_);
        commands->addWidget(note);
    }
    commands->addStretch(1);
    auto* refreshButton = CommandButton(QStringLiteral("刷新"), QStringLiteral("refreshBoard"), commands_);
    // refresh_ is kept so that showFeedState can show this button only when it is needed.
    refresh_ = refreshButton;
    fullScreen_ = CommandButton(QStringLiteral("全屏显示"), QStringLiteral("projectorView"), commands_);
    auto* close = CommandButton(QStringLiteral("关闭"), QStringLiteral("closeBoard"), commands_);
    commands->addWidget(refreshButton);
    commands->addWidget(fullScreen_);
    commands->addWidget(close);
    layout->addWidget(commands_);

    connect(refreshButton, &QPushButton::clicked, this, &LiveBoardWindow::refresh);
    connect(fullScreen_, &QPushButton::clicked, this, [this] { setProjectorView(!projector_); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(&data_, &TeacherData::progressReported, this, &LiveBoardWindow::take);
    // Every change of the exam (a hand-in arriving later through a PC's outbox, an attempt
    // begun, voided or allowed again) is read anew: reports alone do not tell all of them.
    connect(&data_, &TeacherData::examsChanged, this, &LiveBoardWindow::refresh);
    // Back from a cut: what was reported meanwhile is read from the store.
    connect(&data_, &TeacherData::liveFeedChanged, this, [this] {
        showFeedState();
        if (!data_.liveFeedLost())
            refresh();
    });
    // The timer runs for the whole life of the window, with one check each second.
    silence_ = new QTimer(this);
    silence_->setInterval(1000);
    connect(silence_, &QTimer::timeout, this, &LiveBoardWindow::markSilent);
    silence_->start();
    // This sets the normal fonts and the button text; the window is not full screen, so showNormal
    // is not called.
    setProjectorView(false);
    showFeedState();
    refresh();
}

LiveBoardWindow::~LiveBoardWindow() = default;

void LiveBoardWindow::refresh()
{
    QVector<StudentName> names;
    QVector<ProgressReport> reports;
    // If a read fails, the message is shown and the board is still rebuilt from whatever names and
    // reports were read by then.
    try {
        for (const ClassStudent& s : data_.classStudents(exam_.userClass))
            names << StudentName{s.userClass, s.userName};
        reports = data_.boardSnapshot(exam_.id);
    } catch (const TeacherDataError& e) {
        dialogs_.message(QStringLiteral("读取看板失败：") + e.message(), QStringLiteral("实时看板"), MessageIcon::Error);
    }
    // A new board every time, so no state from earlier reports carries over except what
    // keepReportTimes takes.
    auto board = std::make_unique<LiveBoard>(exam_.id, exam_.bands, exam_.settings.minutes, names);
    const double now = clock_.steadySeconds();
    for (const ProgressReport& r : reports)
        board->apply(r, nullptr, now);
    // Done after the replay and before markStale, so staleness is judged with the report times
    // kept from the old board.
    if (board_)
        board->keepReportTimes(*board_);
    board->markStale(now);
    board_ = std::move(board);
    showBoard();
}

void LiveBoardWindow::markSilent()
{
    // Only students whose state changed are drawn again, and the counts are rewritten only when
    // something changed.
    const QVector<qsizetype> changed = board_->markStale(clock_.steadySeconds());
    for (const qsizetype i : changed)
        view_->setStudent(i, board_->students().at(i));
    if (!changed.isEmpty())
        counts_->setText(countsText());
}

void LiveBoardWindow::showFeedState()
{
    const bool lost = data_.liveFeedLost();
    banner_->setVisible(lost);
    // On a single PC's file 刷新 always shows; on a class server it shows only while the feed is
    // lost.
    refresh_->setVisible(!data_.reportsLive() || lost);
}

void LiveBoardWindow::take(const ProgressReport& report)
{
    qsizetype changed = -1;
    // A report the board does not take changes nothing on screen; when it is taken, changed holds
    // that student's index.
    if (!board_->apply(report, &changed, clock_.steadySeconds()))
        return;
    counts_->setText(countsText());
    view_->setStudent(changed, board_->students().at(changed));
}

QString LiveBoardWindow::countsText() const
{
    QString text = QStringLiteral("未开始 %1　答题中 %2　已交卷 %3")
                       .arg(board_->count(BoardPhase::NotStarted))
                       .arg(board_->count(BoardPhase::Typing))
                       .arg(board_->count(BoardPhase::Finished));
    if (const int cut = board_->interruptedCount())
        text += QStringLiteral("　中断 %1").arg(cut);
    return text;
}

void LiveBoardWindow::showBoard()
{
    counts_->setText(countsText());
    view_->setStudents(board_->students());
}

void LiveBoardWindow::setProjectorView(bool on)
{
    // projector_ is set first because the toggle button and the Esc handler read it.
    projector_ = on;
    commands_->setVisible(!on);
    hint_->setVisible(on);
    QFont headerFont(QStringLiteral("微软雅黑"));
    headerFont.setPixelSize(on ? 34 : 20);
    headerFont.setBold(true);
    title_->setFont(headerFont);
    headerFont.setBold(false);
    headerFont.setPixelSize(on ? 28 : 16);
    counts_->setFont(headerFont);
    // The Esc hint stays at 16 px in both views.
    headerFont.setPixelSize(16);
    hint_->setFont(headerFont);
    fullScreen_->setText(on ? QStringLiteral("退出全屏") : QStringLiteral("全屏显示"));
    fullScreen_->setAccessibleName(fullScreen_->text());
    if (on) {
        // The whole screen also where no window manager places a full-screen window.
        if (screen())
            setGeometry(screen()->geometry());
        showFullScreen();
    }
    else if (isFullScreen())
        showNormal();
}

void LiveBoardWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc only leaves projector view; any other key, or Esc in the normal view, goes to QWidget's
    // own handling.
    if (event->key() == Qt::Key_Escape && projector_) {
        setProjectorView(false);
        return;
    }
    QWidget::keyPressEvent(event);
}
