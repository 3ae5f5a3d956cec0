/*
 * Builds the statistics dialog and feeds it from the database through AppContext. The constructor
 * lays out the combo boxes, figure labels, charts, heat map and export controls. loadStudents then
 * fills the student list, picks a student and a drill, and calls load once. After that, each
 * change in the student or drill list calls load, which reads a StudentStatistics and the
 * student's measures and hands them to refresh. readFailed_ is shared by loadStudents and load so
 * that a database failure is told only once.
 */
#include "ui/stats/statistics_window.h"
#include "store/store_links.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/app_context.h"
#include "core/dialogs.h"
#include "ui/storage/telling.h"
#include "core/session_state.h"
#include "core/text_format.h"
#include "core/twips.h"
#include "ui/common/placement.h"
#include "store/key_measures_store.h"
#include "ui/stats/key_pair_chart.h"
#include "ui/stats/keypad_heat_map.h"
#include "ui/stats/statistics_export.h"
#include "ui/stats/trend_chart.h"

namespace {
const QString kAllDrills = QStringLiteral("全部练习");
const QString kTitle = QStringLiteral("练习统计");
const QString kReadFailed = QStringLiteral("读取练习统计失败：");

QString StudentText(const Student& s)
{
    // A student without a name is listed under a placeholder, and the class follows in full-width
    // brackets only when there is one.
    const QString name = s.userName.isEmpty() ? QStringLiteral("（无姓名）") : s.userName;
    return s.userClass.isEmpty() ? name : name + QStringLiteral("（") + s.userClass + QStringLiteral("）");
}

QString Rounded(double value, int decimals)
{
    // Scales, rounds to a whole number and scales back: 5432.6 with no decimals becomes 5433, and
    // 97.26 with one becomes 97.3.
    const double scale = std::pow(10.0, decimals);
    return ShortestDecimal(double(RoundHalfEven(value * scale)) / scale);
}

QLabel* FigureLabel(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFont(QFont(QStringLiteral("微软雅黑"), 10));
    // Plain text, so a name or a date is never taken for rich-text markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}
}   // namespace

QStringList StatisticsWindow::drillNames() const { return DrillNames(ctx_.drills); }

StatisticsWindow::StatisticsWindow(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      ctx_(ctx)
{
    setObjectName(QStringLiteral("frmStatistics"));
    setWindowTitle(kTitle);
    setFixedSize(Tw(15135), Tw(11745));
    // buildControls must come before loadStudents, which fills the combo boxes it creates and
    // selects entries in them.
    buildControls();
    PlaceOnScreen(this);
    loadStudents();
}

StatisticsWindow::~StatisticsWindow() = default;

void StatisticsWindow::buildControls()
{
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xF2, 0xF7, 0xFC));
    p.setColor(QPalette::WindowText, QColor(0x23, 0x39, 0x5B));
    setPalette(p);
    setAutoFillBackground(true);
    setFont(QFont(QStringLiteral("微软雅黑"), 10));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 10, 18, 14);
    layout->setSpacing(8);

    auto* title = new QLabel(kTitle, this);
    title->setObjectName(QStringLiteral("Label1"));
    title->setFont(QFont(QStringLiteral("微软雅黑"), 18));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("学生："), this));
    studentList_ = new QComboBox(this);
    studentList_->setObjectName(QStringLiteral("ComXs"));
    studentList_->setMinimumWidth(220);
    choice->addWidget(studentList_);
    choice->addSpacing(24);
    choice->addWidget(new QLabel(QStringLiteral("练习："), this));
    drillList_ = new QComboBox(this);
    drillList_->setObjectName(QStringLiteral("ComLx"));
    drillList_->addItem(kAllDrills);
    // Index 0 is the all-drills entry. shownDrill relies on this to pass an empty drill name,
    // which means every drill.
    drillList_->addItems(drillNames());
    choice->addWidget(drillList_);
    choice->addStretch(1);
    layout->addLayout(choice);

    auto* figures = new QFrame(this);
    figures->setObjectName(QStringLiteral("FraZb"));
    figures->setFrameShape(QFrame::StyledPanel);
    FillPanel(figures, Qt::white, QColor(0x23, 0x39, 0x5B));
    auto* figureGrid = new QGridLayout(figures);
    figureGrid->setContentsMargins(12, 6, 12, 6);
    figureGrid->setHorizontalSpacing(28);
    sessions_ = FigureLabel(figures, QStringLiteral("LbCs"));
    bestKph_ = FigureLabel(figures, QStringLiteral("LbZgSd"));
    latestKph_ = FigureLabel(figures, QStringLiteral("LbZjSd"));
    bestAccuracy_ = FigureLabel(figures, QStringLiteral("LbZgZql"));
    latestAccuracy_ = FigureLabel(figures, QStringLiteral("LbZjZql"));
    // The session count spans two rows because refresh may add a second line to it.
    figureGrid->addWidget(sessions_, 0, 0, 2, 1);
    figureGrid->addWidget(bestKph_, 0, 1);
    figureGrid->addWidget(latestKph_, 1, 1);
    figureGrid->addWidget(bestAccuracy_, 0, 2);
    figureGrid->addWidget(latestAccuracy_, 1, 2);
    figureGrid->setColumnStretch(3, 1);
    layout->addWidget(figures);

    auto* body = new QHBoxLayout;
    body->setSpacing(14);
    auto* charts = new QVBoxLayout;
    kphChart_ = new TrendChart(QStringLiteral("速度（每小时击键数）"), QStringLiteral("击/小时"), this);
    kphChart_->setObjectName(QStringLiteral("kphChart"));
    accuracyChart_ = new TrendChart(QStringLiteral("正确率（%）"), QStringLiteral("%"), this);
    accuracyChart_->setObjectName(QStringLiteral("accuracyChart"));
    charts->addWidget(kphChart_, 1);
    charts->addWidget(accuracyChart_, 1);
    // The stretch factors give the charts three parts of the width, and the heat map and the pair
    // chart two parts each.
    body->addLayout(charts, 3);
    auto* keypad = new QVBoxLayout;
    auto* keypadTitle = new QLabel(QStringLiteral("按键错误率"), this);
    QFont bold(QStringLiteral("微软雅黑"), 11);
    bold.setBold(true);
    keypadTitle->setFont(bold);
    keypad->addWidget(keypadTitle);
    heatMap_ = new KeypadHeatMap(this);
    keypad->addWidget(heatMap_, 1);
    body->addLayout(keypad, 2);
    auto* pairs = new QVBoxLayout;
    auto* pairsTitle = new QLabel(QStringLiteral("键对把握度（所有练习）"), this);
    pairsTitle->setFont(bold);
    pairs->addWidget(pairsTitle);
    pairChart_ = new KeyPairChart(this);
    pairs->addWidget(pairChart_, 1);
    body->addLayout(pairs, 2);
    layout->addLayout(body, 1);

    auto* commands = new QHBoxLayout;
    commands->addStretch(1);
    commands->addWidget(new QLabel(QStringLiteral("导出："), this));
    exportScope_ = new QComboBox(this);
    exportScope_->setObjectName(QStringLiteral("ComDc"));
    exportScope_->addItems({QStringLiteral("这位学生的记录"), QStringLiteral("全班的记录")});
    commands->addWidget(exportScope_);
    export_ = new QPushButton(QStringLiteral("导出CSV"), this);
    export_->setObjectName(QStringLiteral("CmdDc"));
    export_->setAutoDefault(false);
    commands->addWidget(export_);
    commands->addSpacing(16);
    auto* close = new QPushButton(QStringLiteral("ESC返回"), this);
    close->setObjectName(QStringLiteral("CmdFh"));
    close->setAutoDefault(false);
    commands->addWidget(close);
    layout->addLayout(commands);

    // Signals are connected last, after the drill list is filled, so building the controls
    // triggers no load; loadStudents fills the student list under a signal blocker for the same
    // reason.
    connect(studentList_, &QComboBox::currentIndexChanged, this, &StatisticsWindow::load);
    connect(drillList_, &QComboBox::currentIndexChanged, this, &StatisticsWindow::load);
    connect(export_, &QPushButton::clicked, this, &StatisticsWindow::exportCsv);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void StatisticsWindow::loadStudents()
{
    try {
        // On failure the list stays empty, and readFailed_ keeps load from telling the same
        // failure again.
        students_ = ReadStudents(ctx_.store.gConn);
    } catch (const DatabaseError& e) {
        readFailed_ = true;
        TellDatabaseFailure(ctx_.dialogs, kReadFailed, e);
    }
    // The student logged in comes first to mind, even before their first recorded session.
    const Student loggedIn{ctx_.state.gUserClass, ctx_.state.gUserName};
    if (!loggedIn.userName.isEmpty() && !students_.contains(loggedIn)) {
        // lower_bound presumes that students_ is sorted by class and then name, the order this
        // comparator uses; inserting at that point keeps the order.
        auto at = std::lower_bound(students_.begin(), students_.end(), loggedIn, [](const Student& a, const Student& b) {
            return std::pair(a.userClass, a.userName) < std::pair(b.userClass, b.userName);
        });
        students_.insert(at, loggedIn);
    }
    // Without the blocker, the first addItem would move the current index from -1 to 0 and call
    // load before the right student is chosen.
    const QSignalBlocker blockStudents(studentList_);
    for (const Student& s : students_)
        studentList_->addItem(StudentText(s));
    // With no students nothing is selected; refresh still runs, so the labels show the empty
    // summary's zero count and dashes.
    if (students_.isEmpty()) {
        refresh();
        return;
    }
    // The logged-in student is chosen when there is one, otherwise the first in the list; the
    // clamp keeps a -1 from indexOf out of setCurrentIndex.
    const qsizetype shown = loggedIn.userName.isEmpty() ? 0 : students_.indexOf(loggedIn);
    studentList_->setCurrentIndex(int(std::max<qsizetype>(shown, 0)));
    // At first the drill the student practised last.
    QString latest;
    try {
        // currentIndex is a valid index here because the list is not empty.
        latest = LatestDrillOf(ctx_.store.gConn, students_[studentList_->currentIndex()]);
    } catch (const DatabaseError&) {
        // Told by the reading that follows, which fails the same way.
    }
    // A drill the list does not offer, or the empty result after a failed read, leaves the
    // all-drills entry selected.
    if (drillNames().contains(latest)) {
        const QSignalBlocker blockDrills(drillList_);
        drillList_->setCurrentIndex(drillList_->findText(latest));
    }
    // This is the only load at construction, run after the student and the drill were chosen with
    // signals blocked.
    load();
}

void StatisticsWindow::showStudent(const Student& student)
{
    // Choosing a different entry fires currentIndexChanged and so calls load; the student already
    // shown, or one not in the list, changes nothing.
    const qsizetype i = students_.indexOf(student);
    if (i >= 0)
        studentList_->setCurrentIndex(int(i));
}

void StatisticsWindow::showDrill(const QString& drillName)
{
    // An empty name picks index 0, all drills; an unknown name makes findText return -1 and is
    // ignored.
    const int i = drillName.isEmpty() ? 0 : drillList_->findText(drillName);
    if (i >= 0)
        drillList_->setCurrentIndex(i);
}

QString StatisticsWindow::shownDrill() const
{
    // Index 0 (all drills) and -1 (nothing chosen) both give an empty name, which
    // StudentStatistics::load reads as every drill.
    return drillList_->currentIndex() <= 0 ? QString() : drillList_->currentText();
}

void StatisticsWindow::load()
{
    const int index = studentList_->currentIndex();
    // Guards against calls made while the student list is empty.
    if (index < 0 || index >= students_.size())
        return;
    try {
        statistics_.load(ctx_.store.gConn, students_[index], shownDrill());
        measures_ = ReadStudentMeasures(ctx_.store.gConn, students_[index]);
    } catch (const DatabaseError& e) {
        // Both are reset so the window never mixes the previous selection's figures with the new
        // one.
        statistics_ = StudentStatistics();
        measures_ = StudentMeasures();
        // Told once: a file that cannot be read now fails the same way for every student.
        if (!readFailed_)
            TellDatabaseFailure(ctx_.dialogs, kReadFailed, e);
        readFailed_ = true;
    }
    refresh();
}

QString StatisticsWindow::figureText(const std::optional<double>& value, const QString& unit,
                                     const QString& date) const
{
    if (!value)
        return QStringLiteral("—");
    // "%" gets one decimal and no space, other units no decimals and a space: 97.26 gives "97.3%",
    // and 5432.6 with 击/小时 gives "5433 击/小时". A non-empty date follows in full-width brackets.
    const bool percent = unit == QLatin1String("%");
    QString text = Rounded(*value, percent ? 1 : 0) + (percent ? unit : QLatin1Char(' ') + unit);
    if (!date.isEmpty())
        text += QStringLiteral("（") + date + QStringLiteral("）");
    return text;
}

void StatisticsWindow::refresh()
{
    // Kept in summary_ so that shownSummary returns what is on screen.
    summary_ = statistics_.summary();
    const DrillSummary& s = summary_;
    QString count = QStringLiteral("练习次数：%1").arg(s.sessions.size());
    // The second line appears only when some sessions lack keystroke figures.
    if (s.sessionsWithFigures < s.sessions.size())
        count += QStringLiteral("\n其中有击键统计的：%1").arg(s.sessionsWithFigures);
    sessions_->setText(count);
    bestKph_->setText(QStringLiteral("最高速度：") + figureText(s.bestKph, QStringLiteral("击/小时"), s.bestKphDate));
    latestKph_->setText(QStringLiteral("最近速度：") + figureText(s.latestKph, QStringLiteral("击/小时"), {}));
    bestAccuracy_->setText(QStringLiteral("最高正确率：") +
                           figureText(s.bestAccuracy, QStringLiteral("%"), s.bestAccuracyDate));
    latestAccuracy_->setText(QStringLiteral("最近正确率：") + figureText(s.latestAccuracy, QStringLiteral("%"), {}));

    QVector<ChartPoint> speed, accuracy;
    for (int i = 0; i < s.sessions.size(); ++i) {
        const SessionFigures& f = s.sessions[i];
        // Labels number each session by its place among all sessions, so a session without a
        // figure leaves a gap. With three sessions where the second has no KPH, the speed chart
        // gets points labelled 第1次 and 第3次.
        const QString label = QStringLiteral("第%1次 %2").arg(i + 1).arg(f.recordedOn);
        if (f.kph)
            speed.push_back({label, *f.kph});
        if (f.accuracy)
            accuracy.push_back({label, *f.accuracy});
    }
    kphChart_->setPoints(std::move(speed));
    accuracyChart_->setPoints(std::move(accuracy), TrendChart::Scale::Percent);
    heatMap_->setCounts(s.keys);
    // The pair chart gets measures_, read across all drills rather than the chosen one, with
    // gTargetKph handed along.
    pairChart_->setMeasures(measures_, ctx_.state.gTargetKph);
}

void StatisticsWindow::exportCsv()
{
    const int shown = studentList_->currentIndex();
    // The student list is empty when nothing is recorded and no one is logged in.
    if (shown < 0 || shown >= students_.size()) {
        ctx_.dialogs.message(QStringLiteral("还没有练习记录可以导出。"), kTitle, MessageIcon::Information);
        return;
    }
    const Student& student = students_[shown];
    ExportScope scope{student.userClass, student.userName};
    // Entry 1 of the export list is the whole class: dropping userName widens the scope to
    // everyone in the student's class.
    if (exportScope_->currentIndex() == 1)
        scope.userName.reset();
    QString path =
        ctx_.dialogs.saveFileName(QStringLiteral("导出CSV"), QStringLiteral("CSV 文件 (*.csv)"), ExportFileName(scope));
    // An empty path is taken as a cancelled dialog.
    if (path.isEmpty())
        return;
    // A name typed without an ending gets ".csv", so a spreadsheet opens it; the dialog's own
    // question about replacing a file did not cover that name, so it is asked here.
    if (QFileInfo(path).suffix().isEmpty()) {
        // "report" becomes "report.csv"; "report.txt" keeps its own ending and is written as
        // chosen.
        path += QStringLiteral(".csv");
        if (QFileInfo::exists(path) &&
            !ctx_.dialogs.ask(QStringLiteral("文件 %1 已经存在，要替换它吗？").arg(path), kTitle, MessageIcon::Question))
            return;
    }
    // A whole class's years of history take a moment to write.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The export blocks this thread, so the wait cursor is set before the call and restored after
    // it.
    const ExportOutcome outcome = ExportHistoryCsv(ctx_.store.gConn, scope, path);
    QGuiApplication::restoreOverrideCursor();
    if (!outcome.ok) {
        ctx_.dialogs.message(QStringLiteral("没有导出到文件 %1\n%2").arg(path, outcome.problem),
                             QStringLiteral("错误"), MessageIcon::Error);
        return;
    }
    // The count is the number of history rows written, without the header record.
    ctx_.dialogs.message(QStringLiteral("已把 %1 条练习记录导出到文件 %2").arg(outcome.rows).arg(path), kTitle,
                         MessageIcon::Information);
}
