/*
 * Builds the teacher's class overview: a class picker with attention thresholds, a sortable table
 * of each student's practice figures, and beside it the class's keypad heat map and focus panel.
 * Where the data has accounts, it adds buttons for adding, removing and resetting students. Data
 * flows from reloadClasses to load to fillTable. load reads the shown class once into students_,
 * the heat map and the panel; fillTable only redraws the table, so changing a threshold never
 * rereads the store. Each table row carries its index into students_, which keeps clicks correct
 * after sorting. Removing and adding students emit rosterChanged and end in reloadClasses.
 */
#include "ui/teacher/class_overview_page.h"

#include "core/roster_names.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/exam/grade_bands.h"
#include "core/exam/roster_import.h"
#include "core/text_format.h"
#include "ui/stats/keypad_heat_map.h"
#include "ui/teacher/class_focus_panel.h"
#include "ui/teacher/roster_import_dialog.h"
#include "ui/teacher/teacher_data.h"
#include "ui/teacher/teacher_controls.h"

namespace {
// Title for the messages about reading the class data.
const QString kTitle = QStringLiteral("班级总览");

// The column order must match the header titles given to SetUpTable. ColumnCount bounds the
// remembered sort column in fillTable.
enum Column { Name, Number, Sessions, Time, BestKph, LatestKph, Accuracy, LastPractice, Attention, ColumnCount };

QString PracticeTimeText(double seconds)
{
    // Whole minutes, rounded down: 3725 seconds gives 62 minutes, shown as "1 小时 2 分"; 59 minutes
    // stays "59 分".
    const qint64 minutes = qint64(std::floor(seconds / 60));
    if (minutes < 60)
        return QStringLiteral("%1 分").arg(minutes);
    return QStringLiteral("%1 小时 %2 分").arg(minutes / 60).arg(minutes % 60);
}

SortedCell* KphCell(const std::optional<double>& kph)
{
    if (!kph)
        return new SortedCell(QStringLiteral("—"), {});
    // Both the text and the second value use ShownKph, so the value the cell carries for sorting
    // equals the number shown. A missing speed gets a dash and an empty value.
    return new SortedCell(QString::number(ShownKph(*kph)), QVariant::fromValue(ShownKph(*kph)));
}

QString LastPracticeText(const std::optional<QDate>& day, const QDate& today)
{
    if (!day)
        return QStringLiteral("—");
    // Whole days from the practice day to today: 0 reads "今天" and 3 reads "3 天前".
    const qint64 ago = day->daysTo(today);
    const QString when = ago == 0 ? QStringLiteral("今天") : QStringLiteral("%1 天前").arg(ago);
    // The year only when it is not this one: the column stays narrow.
    const QString date = day->toString(day->year() == today.year() ? QStringLiteral("MM-dd") : QStringLiteral("yyyy-MM-dd"));
    return date + QStringLiteral("（") + when + QStringLiteral("）");
}
}   // namespace

ClassOverviewPage::ClassOverviewPage(TeacherData& data, Dialogs& dialogs, Clock& clock, QWidget* parent)
    : QWidget(parent), data_(data), dialogs_(dialogs), clock_(clock)
{
    // Controls come first, because reloadClasses fills classList_ and loads the first class into
    // them.
    buildControls();
    reloadClasses();
}

void ClassOverviewPage::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* choice = new QHBoxLayout;
    classList_ = AddPicker(choice, QStringLiteral("班级："), QStringLiteral("classList"), QStringLiteral("班级"), 160, this);
    choice->addSpacing(20);
    choice->addWidget(new QLabel(QStringLiteral("需要关注：正确率低于"), this));
    minAccuracy_ = new QDoubleSpinBox(this);
    minAccuracy_->setObjectName(QStringLiteral("minAccuracy"));
    minAccuracy_->setAccessibleName(QStringLiteral("正确率低于多少需要关注"));
    minAccuracy_->setRange(0, 100);
    minAccuracy_->setDecimals(1);
    minAccuracy_->setSuffix(QStringLiteral(" %"));
    minAccuracy_->setValue(AttentionThresholds{}.minAccuracy);
    choice->addWidget(minAccuracy_);
    choice->addWidget(new QLabel(QStringLiteral("或"), this));
    idleDays_ = new QSpinBox(this);
    idleDays_->setObjectName(QStringLiteral("idleDays"));
    idleDays_->setAccessibleName(QStringLiteral("多少天没有练习需要关注"));
    idleDays_->setRange(1, 365);
    idleDays_->setValue(AttentionThresholds{}.maxIdleDays);
    choice->addWidget(idleDays_);
    choice->addWidget(new QLabel(QStringLiteral("天没有练习"), this));
    choice->addStretch(1);
    auto* refresh = CommandButton(QStringLiteral("刷新"), QStringLiteral("refreshOverview"), this);
    auto* import = CommandButton(QStringLiteral("名单导入"), QStringLiteral("importRoster"), this);
    choice->addWidget(refresh);
    choice->addWidget(import);
    layout->addLayout(choice);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("overviewTable"));
    SetUpTable(table_,
               {QStringLiteral("姓名"), QStringLiteral("学号"), QStringLiteral("练习次数"), QStringLiteral("练习时长"),
                QStringLiteral("最高速度"), QStringLiteral("最近速度"), QStringLiteral("正确率(%)"),
                QStringLiteral("最近练习"), QStringLiteral("需要关注")},
               QStringLiteral("全班学生"));
    // The roster's order until the teacher sorts by a column.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table_->setSortingEnabled(true);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setToolTip(QStringLiteral("单击学生查看他的练习统计；单击列标题排序"));
    left->addWidget(table_, 1);
    auto* under = new QHBoxLayout;
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("overviewSummary"));
    under->addWidget(summary_, 1);
    auto* statistics = CommandButton(QStringLiteral("查看统计"), QStringLiteral("showStatistics"), this);
    under->addWidget(statistics);
    // On the class server: the students' accounts.
    if (data_.hasAccounts()) {
        auto* reset = CommandButton(QStringLiteral("重设密码"), QStringLiteral("resetPassword"), this);
        auto* remove = CommandButton(QStringLiteral("移除学生"), QStringLiteral("removeStudent"), this);
        auto* add = CommandButton(QStringLiteral("添加学生"), QStringLiteral("addStudent"), this);
        add->setToolTip(QStringLiteral("把一名学生加入名单，并为他生成账号和初始密码条"));
        under->addWidget(add);
        connect(add, &QPushButton::clicked, this, &ClassOverviewPage::addStudent);
        auto* missing = CommandButton(QStringLiteral("生成账号"), QStringLiteral("makeAccounts"), this);
        missing->setToolTip(QStringLiteral("为名单上还没有账号的学生生成账号和初始密码条"));
        under->addWidget(reset);
        under->addWidget(remove);
        under->addWidget(missing);
        // Both act on the row that is current at click time; with none, studentOfRow tells the
        // teacher to click a student first.
        connect(reset, &QPushButton::clicked, this, [this] { resetPassword(table_->currentRow()); });
        connect(remove, &QPushButton::clicked, this, [this] { removeStudent(table_->currentRow()); });
        connect(missing, &QPushButton::clicked, this, &ClassOverviewPage::makeMissingAccounts);
    }
    left->addLayout(under);
    body->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* keypadTitle = new QLabel(QStringLiteral("全班按键错误率"), this);
    QFont bold = keypadTitle->font();
    bold.setBold(true);
    keypadTitle->setFont(bold);
    right->addWidget(keypadTitle);
    heatMap_ = new KeypadHeatMap(this);
    heatMap_->setObjectName(QStringLiteral("classHeatMap"));
    heatMap_->setAccessibleName(QStringLiteral("全班按键错误率"));
    heatMap_->setMaximumWidth(300);
    right->addWidget(heatMap_, 1);
    focus_ = new ClassFocusPanel(data_, dialogs_, this);
    focus_->setObjectName(QStringLiteral("classFocus"));
    focus_->setMaximumWidth(300);
    right->addWidget(focus_);
    body->addLayout(right);
    layout->addLayout(body, 1);

    // A new class rereads everything through load. The thresholds only change the attention
    // column, so they just redraw the table.
    connect(classList_, &QComboBox::currentIndexChanged, this, &ClassOverviewPage::load);
    connect(minAccuracy_, &QDoubleSpinBox::valueChanged, this, &ClassOverviewPage::fillTable);
    connect(idleDays_, &QSpinBox::valueChanged, this, &ClassOverviewPage::fillTable);
    connect(refresh, &QPushButton::clicked, this, &ClassOverviewPage::reloadClasses);
    connect(import, &QPushButton::clicked, this, &ClassOverviewPage::importRoster);
    connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) { chooseRow(row); });
    connect(statistics, &QPushButton::clicked, this, [this] { chooseRow(table_->currentRow()); });
}

void ClassOverviewPage::reloadClasses()
{
    // The class shown before is chosen again after the reload. If it is gone, indexOf gives -1 and
    // the first class is chosen instead.
    const QString shown = shownClass();
    QStringList classes;
    try {
        classes = data_.classes();
    } catch (const TeacherDataError& e) {
        dialogs_.message(QStringLiteral("读取班级失败：") + e.message(), kTitle, MessageIcon::Error);
    }
    {
        // Blocked so that clearing and refilling the picker does not call load on each index
        // change; load runs once below.
        const QSignalBlocker block(classList_);
        classList_->clear();
        classList_->addItems(classes);
        classList_->setCurrentIndex(std::max(0, int(classes.indexOf(shown))));
    }
    load();
}

void ClassOverviewPage::showClass(const QString& userClass)
{
    // Changing the index loads through currentIndexChanged. When the class is already shown or is
    // not in the list, load is called directly so the page is still refreshed.
    const int at = classList_->findText(userClass);
    if (at >= 0 && at != classList_->currentIndex())
        classList_->setCurrentIndex(at);
    else
        load();
}

void ClassOverviewPage::setTargetKph(double kph)
{
    // Only the focus panel judges pairs against the target, so only it is read again.
    focus_->setTargetKph(kph);
    focus_->showClass(shownClass());
}

RosterImportDialog* ClassOverviewPage::importPreview() const { return importPreview_; }

QString ClassOverviewPage::shownClass() const { return classList_->currentText(); }

void ClassOverviewPage::load()
{
    students_.clear();
    // Zero counts unless read, so an empty or failed class clears the heat map.
    KeypadCounts keys{};
    const QString userClass = shownClass();
    if (!userClass.isEmpty()) {
        try {
            // The builder starts from the class's students and folds in each session of the class
            // as it is read; students(today) then gives the per-student figures.
            ClassOverviewBuilder builder(data_.classStudents(userClass));
            data_.readClassSessions(userClass, [&](const OverviewSession& s) { builder.add(s); });
            students_ = builder.students(clock_.today());
            keys = data_.classKeyCounts(userClass);
        } catch (const TeacherDataError& e) {
            // students_ may already hold the built figures when classKeyCounts fails, so it is
            // cleared again. keys is assigned last and so stays zero after any failure.
            students_.clear();
            dialogs_.message(QStringLiteral("读取班级“%1”的练习记录失败：").arg(userClass) + e.message(), kTitle,
                             MessageIcon::Error);
        }
    }
    heatMap_->setCounts(keys);
    // The panel does its own read and shows its own error, so it is refreshed even when this read
    // failed.
    focus_->showClass(userClass);
    fillTable();
}

void ClassOverviewPage::fillTable()
{
    const AttentionThresholds thresholds{minAccuracy_->value(), idleDays_->value()};
    const QDate today = clock_.today();
    // The teacher's sort is remembered, and sorting is turned off while filling. With sorting on,
    // each setItem could move rows mid-fill, and later cells would land in the wrong row.
    const int sortColumn = table_->horizontalHeader()->sortIndicatorSection();
    const Qt::SortOrder order = table_->horizontalHeader()->sortIndicatorOrder();
    table_->setSortingEnabled(false);
    table_->setRowCount(int(students_.size()));
    int marked = 0;
    for (int r = 0; r < students_.size(); ++r) {
        const StudentOverview& s = students_[r];
        const QString reason = AttentionReason(s, thresholds, today);
        marked += !reason.isEmpty();
        auto* name = new SortedCell(s.userName, s.userName);
        name->setData(Qt::UserRole, r);   // the student's place in students_
        table_->setItem(r, Name, name);
        table_->setItem(r, Number, new SortedCell(s.studentNumber, s.studentNumber));
        table_->setItem(r, Sessions, new SortedCell(QString::number(s.sessions), s.sessions));
        table_->setItem(r, Time, new SortedCell(PracticeTimeText(s.practiceSeconds), s.practiceSeconds));
        table_->setItem(r, BestKph, KphCell(s.bestKph));
        table_->setItem(r, LatestKph, KphCell(s.latestKph));
        table_->setItem(r, Accuracy,
                        s.accuracy ? new SortedCell(AccuracyText(*s.accuracy),
                                                    QVariant::fromValue(ShownAccuracyTenths(*s.accuracy)))
                                   : new SortedCell(QStringLiteral("—"), {}));
        table_->setItem(r, LastPractice,
                        new SortedCell(LastPracticeText(s.lastPractice, today),
                                       s.lastPractice ? QVariant(s.lastPractice->toJulianDay()) : QVariant()));
        // Only students needing attention get the mark, with the reason as tooltip and sort value,
        // and the warning colours.
        auto* attention = new SortedCell(reason.isEmpty() ? QString() : QStringLiteral("！") + reason,
                                         reason.isEmpty() ? QVariant() : QVariant(reason));
        if (!reason.isEmpty()) {
            attention->setToolTip(reason);
            attention->setBackground(QColor(0xFF, 0xE3, 0xB8));
            attention->setForeground(QColor(0x8A, 0x3B, 0x00));
        }
        table_->setItem(r, Attention, attention);
    }
    table_->setSortingEnabled(true);
    // A column of -1 (never sorted) keeps the order of students_, which is the roster's order.
    if (sortColumn >= 0 && sortColumn < ColumnCount)
        table_->sortItems(sortColumn, order);
    summary_->setText(students_.isEmpty() ? QStringLiteral("这个班还没有学生。")
                                          : QStringLiteral("共 %1 名学生，需要关注 %2 名。").arg(students_.size()).arg(marked));
}

void ClassOverviewPage::chooseRow(int row)
{
    const QTableWidgetItem* name = row >= 0 ? table_->item(row, Name) : nullptr;
    if (!name)
        return;
    // The row's UserRole index, not the row number, finds the student, since sorting reorders the
    // rows but not students_.
    const StudentOverview& s = students_.at(name->data(Qt::UserRole).toInt());
    emit statisticsRequested(Student{s.userClass, s.userName});
}

std::optional<Student> ClassOverviewPage::studentOfRow(int row) const
{
    const QTableWidgetItem* name = row >= 0 ? table_->item(row, Name) : nullptr;
    if (!name) {
        dialogs_.message(QStringLiteral("请先在表中单击一名学生。"), QStringLiteral("班级总览"), MessageIcon::Information);
        return std::nullopt;
    }
    // Same lookup as chooseRow, but an empty selection is told to the teacher instead of being
    // ignored.
    const StudentOverview& s = students_.at(name->data(Qt::UserRole).toInt());
    return Student{s.userClass, s.userName};
}

void ClassOverviewPage::resetPassword(int row)
{
    const std::optional<Student> student = studentOfRow(row);
    // Nothing happens unless a student is chosen and the teacher confirms.
    if (!student || !dialogs_.ask(QStringLiteral("为%1生成新的初始密码？旧密码将不能再登录。").arg(student->userName),
                                  QStringLiteral("重设密码"), MessageIcon::Question))
        return;
    try {
        // The returned slip is passed to saveSlips, the only place the new password is shown.
        saveSlips({data_.resetPassword(*student)});
    } catch (const TeacherDataError& e) {
        dialogs_.message(QStringLiteral("密码没有重设：") + e.message(), QStringLiteral("重设密码"), MessageIcon::Error);
    }
}

void ClassOverviewPage::removeStudent(int row)
{
    const std::optional<Student> student = studentOfRow(row);
    if (!student || !dialogs_.ask(QStringLiteral("把%1从名单中移除？他将不能再登录，已有的成绩保留并标明是已移除学生的。")
                                      .arg(student->userName),
                                  QStringLiteral("移除学生"), MessageIcon::Question))
        return;
    try {
        data_.removeStudent(*student);
    } catch (const TeacherDataError& e) {
        dialogs_.message(QStringLiteral("没有移除：") + e.message(), QStringLiteral("移除学生"), MessageIcon::Error);
        return;
    }
    // Told only after the store removed the student; the list is reread so the row disappears.
    emit rosterChanged();
    reloadClasses();
}

void ClassOverviewPage::makeMissingAccounts()
{
    QVector<AccountSlip> slips;
    try {
        slips = data_.makeMissingAccounts();
    } catch (const TeacherDataError& e) {
        dialogs_.message(QStringLiteral("没有生成账号：") + e.message(), QStringLiteral("生成账号"), MessageIcon::Error);
        return;
    }
    // No slips means every student already had an account, which is told rather than asking for a
    // file.
    if (slips.isEmpty()) {
        dialogs_.message(QStringLiteral("名单上的学生都已有账号。"), QStringLiteral("生成账号"), MessageIcon::Information);
        return;
    }
    saveSlips(slips);
}

void ClassOverviewPage::importRoster()
{
    const QString path =
        dialogs_.openFileName(QStringLiteral("名单导入"), QStringLiteral("CSV 文件 (*.csv *.txt);;所有文件 (*)"));
    // An empty path means the teacher cancelled the file dialog.
    if (path.isEmpty())
        return;
    QVector<RosterEntry> roster;
    try {
        // The plan is made against the current roster, so a failed read stops the import before
        // the file is examined.
        roster = data_.roster();
    } catch (const TeacherDataError& e) {
        dialogs_.message(QStringLiteral("读取名单失败，没有导入：") + e.message(), QStringLiteral("名单导入"),
                         MessageIcon::Error);
        return;
    }
    const RosterImportPlan plan = PlanRosterImportFile(path, roster);
    // A problem in the file stops the import with nothing added.
    if (!plan.problem.isEmpty()) {
        dialogs_.message(plan.problem, QStringLiteral("名单导入"), MessageIcon::Warning);
        return;
    }
    auto* preview = new RosterImportDialog(plan, this);
    // The preview deletes itself when closed. Opened with open(), it does not block, and the
    // students are added only when it is accepted.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    QVector<NewUser> students;
    // The students to add are copied into the lambda now, so accepting commits exactly the plan
    // that was previewed.
    for (const PlannedStudent& s : plan.toAdd)
        students << s.user;
    connect(preview, &QDialog::accepted, this, [this, students] { commitImport(students); });
    importPreview_ = preview;
    preview->open();
}

// The first passwords are shown nowhere else: the slips are saved as a PDF to print and cut
// out, and a teacher who saves none is told how to make new ones.
void ClassOverviewPage::saveSlips(const QVector<AccountSlip>& slips)
{
    // Loops until the slips are saved, the teacher gives up choosing a file, or the teacher
    // declines to try another file after a write problem.
    for (;;) {
        const QString path = dialogs_.saveFileName(QStringLiteral("保存初始密码条（PDF）"), QStringLiteral("PDF 文件 (*.pdf)"),
                                                   QStringLiteral("初始密码.pdf"));
        if (path.isEmpty()) {
            dialogs_.message(QStringLiteral("没有保存初始密码条。这些学生的初始密码不会再显示；需要时请在名单中为他们重设密码。"),
                             QStringLiteral("初始密码条"), MessageIcon::Warning);
            return;
        }
        const PdfOutcome outcome = WriteAccountSlipsPdf(slips, QStringLiteral("班级服务器的初始密码（首次登录后须更改）"), path);
        if (outcome.ok) {
            // The count, path and page count let the teacher check that the PDF holds every slip.
            dialogs_.message(QStringLiteral("已把 %1 张初始密码条保存到 %2，共 %3 页。").arg(slips.size()).arg(path).arg(outcome.pages),
                             QStringLiteral("初始密码条"), MessageIcon::Information);
            return;
        }
        if (!dialogs_.ask(outcome.problem + QStringLiteral("\n换一个文件再试？"), QStringLiteral("初始密码条"),
                          MessageIcon::Warning))
            return;
    }
}

void ClassOverviewPage::addStudent()
{
    const QString title = QStringLiteral("添加学生");
    NewUser user;
    // The shown class is offered as the default, so adding to the current class needs no typing
    // there.
    user.userClass = shownClass();
    for (;;) {
        const std::optional<QString> userClass = dialogs_.input(QStringLiteral("班级："), title, user.userClass);
        // Cancelling any of the three inputs abandons the addition with nothing stored.
        if (!userClass)
            return;
        const std::optional<QString> userName = dialogs_.input(QStringLiteral("姓名："), title, user.userName);
        if (!userName)
            return;
        const std::optional<QString> number = dialogs_.input(QStringLiteral("学号（可以不填）："), title, user.studentNumber);
        if (!number)
            return;
        // The trimmed values are kept in user, so after a refusal the inputs come back filled with
        // what was typed, trimmed.
        user = {TrimmedRosterText(*userClass), TrimmedRosterText(*userName), TrimmedRosterText(*number)};
        if (IsAcceptableNewUser(user))
            break;
        dialogs_.message(QStringLiteral("“%1”不能加入名单：姓名至少 2 个字，班级、姓名和学号都不超过 %2 个字，"
                                        "并且不能含有控制字符或看不见的字符。请重新填写。")
                             .arg(user.userName)
                             .arg(kMaxRosterTextLength),
                         title, MessageIcon::Warning);
    }
    // A single student goes through the same commit as an import, with its own title and failure
    // wording.
    commitImport({user}, title, QStringLiteral("没有添加学生："));
}

void ClassOverviewPage::commitImport(const QVector<NewUser>& students, const QString& title, const QString& failure)
{
    QVector<AccountSlip> slips;
    try {
        // All students are added in one call. On failure only the error message runs, so no slips
        // are asked for.
        slips = data_.addStudents(students);
    } catch (const TeacherDataError& e) {
        dialogs_.message(failure + e.message(), title, MessageIcon::Error);
        return;
    }
    dialogs_.message(QStringLiteral("已把 %1 名学生加入名单。").arg(students.size()), title, MessageIcon::Information);
    emit rosterChanged();
    // Slips are saved before the reload, so the password slips come first and the teacher then
    // sees the updated class.
    if (!slips.isEmpty())
        saveSlips(slips);
    reloadClasses();
    // After the reload the first added student's class is in the picker, so showClass can select
    // it.
    if (!students.isEmpty())
        showClass(students.front().userClass);
}
