/*
 * Shows the ranked results of one exam: the picker lists every exam past Draft, and load ranks the
 * chosen exam's entries against its class list and fills the table, the grade counts and the
 * teacher's recorded acts. The buttons act on the chosen row or export what is shown. Every cell
 * carries its index into results_ under kResultRole, so a row can still be traced to its result
 * after the user sorts the table. examsChanged reloads the list and keeps the shown exam, a
 * finished report for the shown exam reloads its results, and exports write results_ as it was
 * last loaded.
 */
#include "ui/teacher/results_page.h"

#include <QHash>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/dialogs.h"
#include "ui/teacher/exam_results_export.h"
#include "ui/teacher/teacher_data.h"
#include "ui/teacher/teacher_controls.h"

namespace {
const QString kTitle = QStringLiteral("成绩");
// The place in the results of a table line's result (the cells sort by a role of their own).
constexpr int kResultRole = Qt::UserRole + 2;

// Absent students are grey whatever their grade; Fail falls through to red.
QColor GradeColour(const RankedResult& r)
{
    if (r.absent)
        return QColor(0x6B, 0x72, 0x80);
    switch (r.grade) {
    case Grade::Excellent: return QColor(0x1E, 0x8E, 0x4E);
    case Grade::Good: return QColor(0x17, 0x86, 0x8C);
    case Grade::Pass: return QColor(0x9A, 0x6B, 0x00);
    case Grade::Fail: break;
    }
    return QColor(0xC0, 0x2B, 0x22);
}
}   // namespace

ResultsPage::ResultsPage(TeacherData& data, Dialogs& dialogs, Clock& clock, QWidget* parent)
    : QWidget(parent), data_(data), dialogs_(dialogs), clock_(clock)
{
    // The controls must exist before reload, which reads the picker and fills it.
    buildControls();
    reload();
}

void ResultsPage::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* choice = new QHBoxLayout;
    examList_ = AddPicker(choice, QStringLiteral("考试："), QStringLiteral("resultsExam"),
                          QStringLiteral("查看成绩的考试"), 320, this);
    choice->addStretch(1);
    layout->addLayout(choice);
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("resultsInfo"));
    info_->setWordWrap(true);
    layout->addWidget(info_);

    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("resultsTable"));
    SetUpTable(table_,
               {QStringLiteral("名次"), QStringLiteral("姓名"), QStringLiteral("每小时击键"),
                QStringLiteral("正确率(%)"), QStringLiteral("成绩"), QStringLiteral("等级"),
                QStringLiteral("开始时间"), QStringLiteral("结束时间")},
               QStringLiteral("考试成绩"));
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_, 1);

    auto* under = new QHBoxLayout;
    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("gradeCounts"));
    under->addWidget(counts_, 1);
    auto* retake = CommandButton(QStringLiteral("允许重考"), QStringLiteral("allowRetake"), this);
    auto* voidIt = CommandButton(QStringLiteral("作废中断"), QStringLiteral("voidAttempt"), this);
    under->addWidget(retake);
    under->addWidget(voidIt);
    auto* csv = CommandButton(QStringLiteral("导出CSV"), QStringLiteral("exportResultsCsv"), this);
    auto* pdf = CommandButton(QStringLiteral("导出PDF"), QStringLiteral("exportResultsPdf"), this);
    under->addWidget(csv);
    under->addWidget(pdf);
    layout->addLayout(under);
    acts_ = new QLabel(this);
    acts_->setObjectName(QStringLiteral("examActs"));
    acts_->setWordWrap(true);
    acts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(acts_);

    connect(retake, &QPushButton::clicked, this, &ResultsPage::allowRetake);
    connect(voidIt, &QPushButton::clicked, this, &ResultsPage::voidAttempt);
    // Choosing another exam loads its results; reload blocks this signal while it refills the list
    // and then calls load once itself.
    connect(examList_, &QComboBox::currentIndexChanged, this, &ResultsPage::load);
    connect(csv, &QPushButton::clicked, this, &ResultsPage::exportCsv);
    connect(pdf, &QPushButton::clicked, this, &ResultsPage::exportPdf);
    connect(&data_, &TeacherData::examsChanged, this, &ResultsPage::reload);
    connect(&data_, &TeacherData::progressReported, this, &ResultsPage::reportArrived);
}

void ResultsPage::reload()
{
    // The shown exam's id is read before the list is cleared, so after the reload the same exam
    // stays chosen if it is still listed, and otherwise the first one is.
    const qint64 shown = shownExamId();
    exams_.clear();
    try {
        for (const Exam& e : data_.exams())
            if (e.state != ExamState::Draft)
                exams_ << e;
    } catch (const TeacherDataError& e) {
        // The picker is still refilled from whatever exams_ holds after the failure.
        dialogs_.message(QStringLiteral("读取考试失败：") + e.message(), kTitle, MessageIcon::Error);
    }
    {
        const QSignalBlocker block(examList_);
        examList_->clear();
        int at = 0;
        for (int i = 0; i < exams_.size(); ++i) {
            const Exam& e = exams_[i];
            examList_->addItem(QStringLiteral("%1（%2，%3）").arg(e.name, e.userClass, ExamStateName(e.state)), e.id);
            if (e.id == shown)
                at = i;
        }
        // -1 when there are no exams, so shownExamId gives 0 and load shows the no-exam notice.
        examList_->setCurrentIndex(exams_.isEmpty() ? -1 : at);
    }
    load();
}

void ResultsPage::showExam(qint64 examId)
{
    // An id that is not in the picker leaves the choice as it is; otherwise the index change emits
    // currentIndexChanged, which loads that exam.
    const int at = examList_->findData(examId);
    if (at >= 0)
        examList_->setCurrentIndex(at);
}

// Gives 0 when nothing is chosen.
qint64 ResultsPage::shownExamId() const { return examList_->currentIndex() >= 0 ? examList_->currentData().toLongLong() : 0; }

// The pointer points into exams_ and holds only until the next reload.
const Exam* ResultsPage::shownExam() const
{
    const qint64 id = shownExamId();
    for (const Exam& e : exams_)
        if (e.id == id)
            return &e;
    return nullptr;
}

void ResultsPage::reportArrived(const ProgressReport& report)
{
    // A finished attempt is a new entry of the exam shown.
    if (report.finished && report.examId == shownExamId())
        load();
}

void ResultsPage::load()
{
    // Results and acts are cleared first, so a failed read leaves an empty table rather than the
    // previous exam's.
    results_.clear();
    acts_->clear();
    const Exam* exam = shownExam();
    if (!exam) {
        info_->setText(QStringLiteral("还没有开始过的考试。"));
    } else {
        try {
            QVector<StudentName> names;
            QHash<QString, QString> numbers;   // name → 学号: schools match grade sheets by it
            for (const ClassStudent& s : data_.classStudents(exam->userClass)) {
                names << StudentName{s.userClass, s.userName};
                numbers.insert(s.userName, s.studentNumber);
            }
            // The class's names go in with the entries, so the ranking covers the class as well as
            // those who typed.
            results_ = RankResults(data_.examEntries(exam->id), exam->bands, exam->settings.minutes, names);
            for (RankedResult& r : results_)
                r.number = numbers.value(r.userName);
            QStringList acts;
            for (const ExamAct& a : data_.examActs(exam->id))
                acts << ExamActText(a);
            acts_->setText(acts.isEmpty() ? QString() : QStringLiteral("老师的操作：\n") + acts.join(QLatin1Char('\n')));
        } catch (const TeacherDataError& e) {
            dialogs_.message(QStringLiteral("读取考试“%1”的成绩失败：").arg(exam->name) + e.message(), kTitle,
                             MessageIcon::Error);
        }
        // The info line is written even after a failed read, because it needs only the exam record
        // and the drills.
        info_->setText(QStringLiteral("%1　%2　%3\n开考：%4　结束：%5")
                           .arg(exam->drillName, ExamSettingsText(*exam, data_.drills), QStringLiteral("可考次数：%1").arg(exam->attempts),
                                ExamTimeText(exam->openedAt),
                                exam->closedAt.isValid() ? ExamTimeText(exam->closedAt) : QStringLiteral("考试进行中")) +
                       QLatin1Char('\n') + BandsUsedText(exam->bands, exam->settings.minutes));
    }
    table_->setRowCount(int(results_.size()));
    for (int r = 0; r < results_.size(); ++r) {
        // The loop runs only when there are results, which load fills only for a shown exam, so
        // exam is not null here.
        const QStringList cells = ResultCells(results_[r], ExamOver(*exam));
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new SortedCell(cells[c], cells[c]);
            item->setData(kResultRole, r);   // the line's result, whatever the sorting
            // Column 5 is 等级, coloured by the grade.
            if (c == 5)
                item->setForeground(GradeColour(results_[r]));
            table_->setItem(r, c, item);
        }
    }
    counts_->setText(exam ? QStringLiteral("成绩分布：") + GradeCountsText(CountGrades(results_), ExamOver(*exam)) : QString());
}

const RankedResult* ResultsPage::chosenResult() const
{
    // The 姓名 cell is read for the row's result index; every cell of the row carries the same one.
    const int row = table_->currentRow();
    if (row < 0 || !table_->item(row, 1))
        return nullptr;
    const qsizetype at = table_->item(row, 1)->data(kResultRole).toLongLong();
    // The index is checked against results_, so a row left over from before a reload gives no
    // result.
    return at >= 0 && at < results_.size() ? &results_[at] : nullptr;
}

void ResultsPage::chooseResult(qsizetype index)
{
    // Every row is searched, since sorting may have moved the result's line anywhere.
    for (int row = 0; row < table_->rowCount(); ++row)
        if (table_->item(row, 1) && table_->item(row, 1)->data(kResultRole).toLongLong() == index)
            table_->setCurrentCell(row, 1);
}

void ResultsPage::allowRetake()
{
    const Exam* exam = shownExam();
    const RankedResult* r = chosenResult();
    if (!exam || !r) {
        dialogs_.message(QStringLiteral("请先在表中选出要重考的学生。"), kTitle, MessageIcon::Information);
        return;
    }
    // The name is copied before the question, since a load during the dialog clears results_,
    // which r points into.
    const QString name = r->userName;
    if (!dialogs_.ask(QStringLiteral("允许%1再考一次“%2”吗？").arg(name, exam->name), kTitle, MessageIcon::Question))
        return;
    const qint64 id = exam->id;
    try {
        data_.allowRetake(id, name);
    } catch (const TeacherDataError& e) {
        dialogs_.message(QStringLiteral("没有允许重考：") + e.message(), kTitle, MessageIcon::Warning);
    }
}

void ResultsPage::voidAttempt()
{
    const Exam* exam = shownExam();
    const RankedResult* r = chosenResult();
    // Only an interrupted attempt can be voided; any other row gets the hint instead.
    if (!exam || !r || r->unfinished != AttemptState::Interrupted) {
        dialogs_.message(QStringLiteral("请先在表中选出考试中断了的学生。"), kTitle, MessageIcon::Information);
        return;
    }
    const QString name = r->userName;
    // The attempt number comes from the result's entry, so the attempt voided is the one that row
    // shows.
    const int attempt = r->entry.attempt;
    if (!dialogs_.ask(QStringLiteral("作废%1的第 %2 次考试吗？\n作废后这次考试不再算作考过，也不计成绩。").arg(name).arg(attempt),
                      kTitle, MessageIcon::Question))
        return;
    const qint64 id = exam->id;
    try {
        data_.voidAttempt(id, name, attempt);
    } catch (const TeacherDataError& e) {
        dialogs_.message(QStringLiteral("没有作废：") + e.message(), kTitle, MessageIcon::Warning);
    }
}

QString ResultsPage::chooseFile(const QString& title, const QString& suffix)
{
    const Exam* exam = shownExam();
    if (!exam) {
        dialogs_.message(QStringLiteral("还没有可以导出的成绩。"), kTitle, MessageIcon::Information);
        return {};
    }
    // Any suffix other than "pdf" gets the CSV filter.
    const QString filter = suffix == QLatin1String("pdf") ? QStringLiteral("PDF 文件 (*.pdf)")
                                                          : QStringLiteral("CSV 文件 (*.csv)");
    QString path = dialogs_.saveFileName(title, filter, ExamResultsFileName(*exam, suffix));
    if (path.isEmpty())
        return {};
    // A name typed without an ending gets one, so the file opens in the right program; the
    // dialog's own question about replacing a file did not cover that name.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QLatin1Char('.') + suffix;
        // Asked only when the ending was added, since the dialog's question covered only the name
        // as typed.
        if (QFileInfo::exists(path) &&
            !dialogs_.ask(QStringLiteral("文件 %1 已经存在，要替换它吗？").arg(path), kTitle, MessageIcon::Question))
            return {};
    }
    return path;
}

void ResultsPage::exportCsv()
{
    const QString path = chooseFile(QStringLiteral("导出CSV"), QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    // chooseFile returns a path only while an exam is shown, so shownExam() is not null here.
    const ExportOutcome outcome = ExportExamResultsCsv(*shownExam(), results_, path);
    if (!outcome.ok)
        dialogs_.message(QStringLiteral("没有导出到文件 %1\n%2").arg(path, outcome.problem), QStringLiteral("错误"),
                         MessageIcon::Error);
    else
        dialogs_.message(QStringLiteral("已把 %1 名学生的成绩导出到文件 %2").arg(outcome.rows).arg(path), kTitle,
                         MessageIcon::Information);
}

void ResultsPage::exportPdf()
{
    const QString path = chooseFile(QStringLiteral("导出PDF"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    // The wait cursor covers only the building of the PDF and is restored before any message box
    // appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const ExportOutcome outcome = ExportExamResultsPdf(*shownExam(), results_, path,
                                                        WallDateTime(clock_),
                                                        data_.drills);
    QGuiApplication::restoreOverrideCursor();
    if (!outcome.ok)
        dialogs_.message(QStringLiteral("没有导出到文件 %1\n%2").arg(path, outcome.problem), QStringLiteral("错误"),
                         MessageIcon::Error);
    else
        dialogs_.message(QStringLiteral("成绩报告已保存到文件 %1").arg(path), kTitle, MessageIcon::Information);
}
