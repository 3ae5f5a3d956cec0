/*
 * Drives the exam page: a list of stored exams, a form for one exam, and command buttons enabled
 * according to the shown exam's state. shownId_ names the exam in the form (0 for a new one), and
 * filled_ holds what the form was last filled from, so reload() after any store change can refresh
 * the list without wiping the teacher's typing. Every store write goes through tryStore(), which
 * reports a refusal and rereads; a successful write reloads and emits examsEdited(). Pointers from
 * shownExam() point into exams_ and are invalid after any reload().
 */
#include "ui/teacher/exam_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/dialogs.h"
#include "ui/teacher/exam_results_export.h"
#include "ui/teacher/grade_band_editor.h"
#include "ui/teacher/live_board_window.h"
#include "ui/teacher/teacher_data.h"
#include "ui/teacher/teacher_controls.h"

namespace {
const QString kTitle = QStringLiteral("考试");

QComboBox* Choice(const QString& name, const QString& accessibleName, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setAccessibleName(accessibleName);
    return c;
}

// Selects the entry carrying `value`, else the first.
void SelectValue(QComboBox* box, const QVariant& value)
{
    // findData gives -1 for a value no entry carries, and std::max lifts that to 0.
    box->setCurrentIndex(std::max(0, box->findData(value)));
}
}   // namespace

ExamPage::ExamPage(TeacherData& data, Dialogs& dialogs, Clock& clock, QWidget* parent)
    : QWidget(parent), data_(data), dialogs_(dialogs), clock_(clock)
{
    // The widgets must exist before reload() fills the class and block lists. newExam() comes last
    // so the blank exam can take the first class and data block just read.
    buildControls();
    reload();
    newExam();
}

void ExamPage::buildControls()
{
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("考试列表："), this));
    list_ = new QTableWidget(this);
    list_->setObjectName(QStringLiteral("examList"));
    SetUpTable(list_,
               {QStringLiteral("名称"), QStringLiteral("班级"), QStringLiteral("项目"), QStringLiteral("状态"),
                QStringLiteral("开考时间")},
               QStringLiteral("考试列表"));
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list_->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(list_, 1);
    auto* commands = new QHBoxLayout;
    new_ = CommandButton(QStringLiteral("新建考试"), QStringLiteral("newExam"), this);
    delete_ = CommandButton(QStringLiteral("删除"), QStringLiteral("deleteExam"), this);
    copy_ = CommandButton(QStringLiteral("复制为新考试"), QStringLiteral("copyExam"), this);
    open_ = CommandButton(QStringLiteral("开始考试"), QStringLiteral("openExam"), this);
    close_ = CommandButton(QStringLiteral("结束考试"), QStringLiteral("closeExam"), this);
    boardButton_ = CommandButton(QStringLiteral("实时看板"), QStringLiteral("openBoard"), this);
    for (QPushButton* b : {new_, copy_, delete_, open_, close_, boardButton_})
        commands->addWidget(b);
    left->addLayout(commands);
    layout->addLayout(left, 5);
    layout->addWidget(buildForm(), 4);

    // fillList() selects rows with signals blocked, so this runs only for the user's clicks. The
    // range check guards a current row of -1, and the id check avoids refilling the form, and
    // losing edits, when the exam already shown is clicked again.
    connect(list_, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = list_->currentRow();
        if (row >= 0 && row < exams_.size() && exams_[row].id != shownId_)
            showExam(exams_[row].id);
    });
    connect(new_, &QPushButton::clicked, this, &ExamPage::newExam);
    connect(save_, &QPushButton::clicked, this, &ExamPage::saveExam);
    connect(delete_, &QPushButton::clicked, this, &ExamPage::deleteExam);
    connect(copy_, &QPushButton::clicked, this, &ExamPage::copyExam);
    connect(open_, &QPushButton::clicked, this, &ExamPage::openExam);
    connect(close_, &QPushButton::clicked, this, &ExamPage::closeExam);
    connect(boardButton_, &QPushButton::clicked, this, &ExamPage::openBoard);
    // Any change the data reports rereads everything; reload() keeps the form when its exam is
    // unchanged.
    connect(&data_, &TeacherData::examsChanged, this, [this] { reload(); });
}

QWidget* ExamPage::buildForm()
{
    auto* box = new QGroupBox(QStringLiteral("考试设置"), this);
    auto* outer = new QVBoxLayout(box);
    formTitle_ = new QLabel(box);
    formTitle_->setObjectName(QStringLiteral("examFormTitle"));
    outer->addWidget(formTitle_);
    formPanel_ = new QWidget(box);
    form_ = new QFormLayout(formPanel_);
    form_->setContentsMargins(0, 0, 0, 0);

    name_ = new QLineEdit(formPanel_);
    name_->setObjectName(QStringLiteral("examName"));
    name_->setAccessibleName(QStringLiteral("考试名称"));
    name_->setMaxLength(kMaxExamNameLength * 2);   // characters outside the BMP take two
    name_->setPlaceholderText(QStringLiteral("例如：第三周录入测验"));
    userClass_ = Choice(QStringLiteral("examClass"), QStringLiteral("参加考试的班级"), formPanel_);
    drill_ = Choice(QStringLiteral("examDrill"), QStringLiteral("练习项目"), formPanel_);
    // Each drill item carries its name as data, which is what SelectValue() and formExam() match
    // and read.
    for (const QString& d : DrillNames(data_.drills))
        drill_->addItem(d, d);
    mode_ = Choice(QStringLiteral("examMode"), QStringLiteral("游戏模式"), formPanel_);
    mode_->addItem(GameModeName(GameMode::TimeLimit), int(GameMode::TimeLimit));
    mode_->addItem(GameModeName(GameMode::Levels), int(GameMode::Levels));
    level_ = new QSpinBox(formPanel_);
    level_->setObjectName(QStringLiteral("examLevel"));
    level_->setAccessibleName(QStringLiteral("起始关"));
    level_->setRange(1, kMaxExamLevel);
    level_->setPrefix(QStringLiteral("第 "));
    level_->setSuffix(QStringLiteral(" 关"));
    range_ = Choice(QStringLiteral("examRange"), QStringLiteral("数字范围"), formPanel_);
    for (const QString& r : ExamRangeNames())
        range_->addItem(r, r);
    intDigits_ = Choice(QStringLiteral("examIntDigits"), QStringLiteral("整数位数"), formPanel_);
    for (int d : IntDigitChoices())
        intDigits_->addItem(IntDigitsText(d), d);
    decDigits_ = Choice(QStringLiteral("examDecDigits"), QStringLiteral("小数位数"), formPanel_);
    for (int d : DecDigitChoices())
        decDigits_->addItem(DecDigitsText(d), d);
    block_ = Choice(QStringLiteral("examBlock"), QStringLiteral("数据块"), formPanel_);
    // minutes_ gets its range only in showDrillSettings(), from the drill chosen.
    minutes_ = new QSpinBox(formPanel_);
    minutes_->setObjectName(QStringLiteral("examMinutes"));
    minutes_->setAccessibleName(QStringLiteral("考试时间（分钟）"));
    minutes_->setSuffix(QStringLiteral(" 分钟"));
    attempts_ = new QSpinBox(formPanel_);
    attempts_->setObjectName(QStringLiteral("examAttempts"));
    attempts_->setAccessibleName(QStringLiteral("可考次数"));
    attempts_->setRange(1, kMaxExamAttempts);
    attempts_->setSuffix(QStringLiteral(" 次"));
    bands_ = new GradeBandEditor(formPanel_);
    bands_->setObjectName(QStringLiteral("examBands"));

    form_->addRow(QStringLiteral("考试名称："), name_);
    form_->addRow(QStringLiteral("班级："), userClass_);
    form_->addRow(QStringLiteral("练习项目："), drill_);
    form_->addRow(QStringLiteral("模式："), mode_);
    form_->addRow(QStringLiteral("起始关："), level_);
    form_->addRow(QStringLiteral("数字范围："), range_);
    form_->addRow(QStringLiteral("整数位数："), intDigits_);
    form_->addRow(QStringLiteral("小数位数："), decDigits_);
    form_->addRow(QStringLiteral("数据块："), block_);
    form_->addRow(QStringLiteral("考试时间："), minutes_);
    form_->addRow(QStringLiteral("可考次数："), attempts_);
    form_->addRow(QStringLiteral("评分标准："), bands_);
    outer->addWidget(formPanel_);
    outer->addStretch(1);
    save_ = CommandButton(QStringLiteral("保存考试"), QStringLiteral("saveExam"), box);
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    saveRow->addWidget(save_);
    outer->addLayout(saveRow);

    connect(drill_, &QComboBox::currentIndexChanged, this, &ExamPage::showDrillSettings);
    return box;
}

void ExamPage::reload(bool tellFailure)
{
    // On failure the previous exams_, classes_ and blockTitles_ stay, and the rest of reload()
    // runs with them.
    try {
        exams_ = data_.exams();
        classes_ = data_.classes();
        blockTitles_ = data_.dataBlockTitles();
    } catch (const TeacherDataError& e) {
        if (tellFailure)
            dialogs_.message(QStringLiteral("读取考试失败：") + e.message(), kTitle, MessageIcon::Error);
    }
    {
        // Signals are blocked while the boxes are cleared and refilled. The text chosen before is
        // restored by name, and a name no longer listed falls back to the first entry (indexOf
        // gives -1, which is lifted to 0).
        const QSignalBlocker a(userClass_), b(block_);
        const QString cls = userClass_->currentText(), block = block_->currentText();
        userClass_->clear();
        userClass_->addItems(classes_);
        userClass_->setCurrentIndex(std::max(0, int(classes_.indexOf(cls))));
        block_->clear();
        block_->addItems(blockTitles_);
        block_->setCurrentIndex(std::max(0, int(blockTitles_.indexOf(block))));
    }
    fillList();
    // What the teacher is typing stays, unless the exam itself changed meanwhile.
    if (const Exam* e = shownExam()) {
        // A stored exam equal to filled_ means only the teacher has changed the form, so the
        // typing is kept. A rename saved elsewhere makes them differ, and the form is refilled.
        if (!(*e == filled_))
            fillForm(*e);
    } else if (shownId_ != 0) {
        newExam();   // deleted elsewhere
    }
    // Command states are recomputed every time, since the shown exam's state may have changed even
    // when the form was kept.
    updateCommands();
}

void ExamPage::fillList()
{
    // Blocked so that selectRow() below does not run the selection handler and call showExam()
    // again.
    const QSignalBlocker block(list_);
    // Rows are reused and overwritten; setRowCount drops the surplus rows when exams were removed.
    list_->setRowCount(int(exams_.size()));
    for (int r = 0; r < exams_.size(); ++r) {
        const Exam& e = exams_[r];
        const QStringList cells{e.name, e.userClass, e.drillName, ExamStateName(e.state),
                                ExamTimeText(e.openedAt)};
        for (int c = 0; c < cells.size(); ++c)
            list_->setItem(r, c, new SortedCell(cells[c], cells[c]));
        if (e.id == shownId_)
            list_->selectRow(r);
    }
    // With a new exam in the form, no row stays highlighted from an earlier selection.
    if (shownId_ == 0)
        list_->clearSelection();
}

const Exam* ExamPage::shownExam() const
{
    for (const Exam& e : exams_)
        if (e.id == shownId_)
            return &e;
    return nullptr;
}

void ExamPage::showExam(qint64 examId)
{
    shownId_ = examId;
    // An id not in the list (0, or a deleted exam) becomes a blank new exam, and newExam() sets
    // shownId_ back to 0.
    if (const Exam* e = shownExam())
        fillForm(*e);
    else
        newExam();
    fillList();
    updateCommands();
}

void ExamPage::newExam()
{
    shownId_ = 0;
    Exam blank;
    blank.userClass = userClass_->currentText();
    // The first drill of plain figures against the clock (the ledger, the trade's own exercise).
    for (const DrillFacts& d : data_.drills)
        if (d.examSettings == DrillSettingsUse{.range = true, .digits = true}) {
            blank.drillName = d.recordedName;
            break;
        }
    // value(0) gives an empty title when there are no data blocks.
    blank.settings.dataBlockTitle = blockTitles_.value(0);
    fillForm(blank);
    fillList();
    updateCommands();
    name_->setFocus();
}

void ExamPage::fillForm(const Exam& e)
{
    // Recorded first, so reload() can later tell whether the store still matches what the form was
    // given.
    filled_ = e;
    name_->setText(e.name);
    userClass_->setCurrentIndex(std::max(0, int(classes_.indexOf(e.userClass))));
    SelectValue(drill_, e.drillName);
    SelectValue(mode_, int(e.settings.mode));
    level_->setValue(e.settings.level);
    SelectValue(range_, e.settings.rangeName);
    SelectValue(intDigits_, e.settings.intDigits);
    SelectValue(decDigits_, e.settings.decDigits);
    block_->setCurrentIndex(std::max(0, int(blockTitles_.indexOf(e.settings.dataBlockTitle))));
    // This is called explicitly because SelectValue() emits nothing when the drill index is
    // unchanged. It must run before minutes_->setValue, because it sets this drill's minutes range
    // and setValue clamps to the range in force; a former drill's lower maximum would cut the
    // exam's minutes.
    showDrillSettings();
    minutes_->setValue(e.settings.minutes);
    attempts_->setValue(e.attempts);
    bands_->setBands(e.bands);
    // The title separates three cases: unsaved (id 0), still editable, and opened, where only the
    // grade bands may change.
    if (e.id == 0)
        formTitle_->setText(QStringLiteral("新考试：填好后按“保存考试”。"));
    else if (CanEditExam(e))
        formTitle_->setText(QStringLiteral("“%1”尚未开考，可以修改。").arg(e.name));
    else
        formTitle_->setText(QStringLiteral("“%1”%2，设置不能再修改；评分标准可以更正，成绩按新的标准重新评定。")
                                .arg(e.name, ExamStateName(e.state)));
}

void ExamPage::showDrillSettings()
{
    const QString drill = drill_->currentData().toString();
    const DrillSettingsUse use = SettingsUsedBy(data_.drills, drill);
    // Hidden rows are also skipped by formExam(), which reads only the settings the drill uses.
    form_->setRowVisible(mode_, use.game);
    form_->setRowVisible(level_, use.game);
    form_->setRowVisible(range_, use.range);
    form_->setRowVisible(intDigits_, use.digits);
    form_->setRowVisible(decDigits_, use.digits);
    form_->setRowVisible(block_, use.dataBlock);
    minutes_->setRange(1, MaxExamMinutes(data_.drills, drill));
}

Exam ExamPage::formExam() const
{
    Exam e;
    // Starting from the stored exam keeps its id, state and times; only what the form shows is
    // overwritten.
    if (const Exam* shown = shownExam())
        e = *shown;
    e.name = name_->text().trimmed();
    e.userClass = userClass_->currentText();
    e.drillName = drill_->currentData().toString();
    e.settings = ExamSettings{};   // what the drill does not use stays at its default
    const DrillSettingsUse use = SettingsUsedBy(data_.drills, e.drillName);
    if (use.game) {
        e.settings.mode = GameMode(mode_->currentData().toInt());
        e.settings.level = level_->value();
    }
    if (use.range)
        e.settings.rangeName = range_->currentData().toString();
    if (use.digits) {
        e.settings.intDigits = intDigits_->currentData().toInt();
        e.settings.decDigits = decDigits_->currentData().toInt();
    }
    if (use.dataBlock)
        e.settings.dataBlockTitle = block_->currentText();
    e.settings.minutes = minutes_->value();
    e.attempts = attempts_->value();
    e.bands = bands_->bands();
    return e;
}

void ExamPage::updateCommands()
{
    const Exam* e = shownExam();
    // With nothing shown, the form describes a new exam, which is editable.
    const bool editable = !e || CanEditExam(*e);
    const bool bandsOnly = e && CanChangeBandsOnly(*e);
    // For an exam whose bands alone may change, the panel stays enabled so bands_ (absent from the
    // list below) can be edited, while every other field is disabled.
    formPanel_->setEnabled(editable || bandsOnly);
    for (QWidget* w : std::initializer_list<QWidget*>{name_, userClass_, drill_, mode_, level_, range_, intDigits_,
                                                      decDigits_, block_, minutes_, attempts_})
        w->setEnabled(editable);
    save_->setEnabled(editable || bandsOnly);
    save_->setText(bandsOnly ? QStringLiteral("保存评分标准") : QStringLiteral("保存考试"));
    save_->setAccessibleName(save_->text());
    copy_->setEnabled(e != nullptr);
    delete_->setEnabled(e && CanDeleteExam(*e));
    open_->setEnabled(e && CanOpenExam(*e));
    close_->setEnabled(e && CanCloseExam(*e));
    boardButton_->setEnabled(e && e->state != ExamState::Draft);
}

bool ExamPage::tryStore(const QString& what, const std::function<void()>& call)
{
    try {
        call();
    } catch (const TeacherDataError& e) {
        dialogs_.message(what + e.message(), kTitle, MessageIcon::Error);
        // reload(false) keeps a failed reread from adding a second error message to the first.
        reload(false);   // shows what the store holds now, as it refused
        return false;
    }
    return true;
}

void ExamPage::saveExam()
{
    const Exam exam = formExam();
    // formExam() carries the stored state, so an opened exam takes the bands-only path and never
    // reaches the full checks or updateExam().
    if (exam.id != 0 && CanChangeBandsOnly(exam)) {
        saveBands(exam);
        return;
    }
    // Checks the exam against the drills, classes and data blocks last read; nothing is stored
    // while a problem remains.
    const QStringList problems = ExamProblems(exam, data_.drills, classes_, blockTitles_);
    if (!problems.isEmpty()) {
        dialogs_.message(QStringLiteral("考试没有保存，请先改正：\n") + problems.join(QLatin1Char('\n')), kTitle,
                         MessageIcon::Warning);
        return;
    }
    qint64 id = exam.id;
    // id is captured by reference so createExam()'s new id comes out of the lambda; an existing
    // exam keeps its own id.
    if (!tryStore(QStringLiteral("考试没有保存："), [&] {
            if (id == 0)
                id = data_.createExam(exam);
            else
                data_.updateExam(exam);
        }))
        return;
    // This is set before reload(), so the saved exam is the one found, selected and refilled from
    // the store.
    shownId_ = id;
    reload();
    emit examsEdited();
}

void ExamPage::saveBands(const Exam& exam)
{
    const QStringList problems = GradeBandProblems(exam.bands);
    if (!problems.isEmpty()) {
        dialogs_.message(QStringLiteral("评分标准没有保存，请先改正：\n") + problems.join(QLatin1Char('\n')), kTitle,
                         MessageIcon::Warning);
        return;
    }
    // Unchanged bands save nothing and ask nothing.
    if (exam.bands == filled_.bands)
        return;
    if (!dialogs_.ask(QStringLiteral("更正考试“%1”的评分标准吗？\n已交的成绩都将按新的标准重新评定，成绩页和导出的文件随之改变。")
                          .arg(exam.name),
                      kTitle, MessageIcon::Question))
        return;
    if (!tryStore(QStringLiteral("评分标准没有保存："), [&] { data_.setExamBands(exam.id, exam.bands); }))
        return;
    reload();
    emit examsEdited();
}

void ExamPage::copyExam()
{
    const Exam* e = shownExam();
    if (!e)
        return;
    const Exam copy = CopyOfExam(*e);
    qint64 id = 0;
    if (!tryStore(QStringLiteral("考试没有复制："), [&] { id = data_.createExam(copy); }))
        return;
    // reload() must come before showExam() so the new id is already in exams_; otherwise
    // showExam() would find nothing and start a blank exam.
    reload();
    showExam(id);
    emit examsEdited();
    name_->setFocus();
    name_->selectAll();
}

void ExamPage::deleteExam()
{
    const Exam* e = shownExam();
    if (!e || !dialogs_.ask(QStringLiteral("删除考试“%1”吗？").arg(e->name), kTitle, MessageIcon::Question))
        return;
    // The id is copied out before the store call because tryStore() reloads on failure, which
    // replaces exams_ and leaves e dangling; openExam() and closeExam() do the same.
    const qint64 id = e->id;
    if (!tryStore(QStringLiteral("考试没有删除："), [&] { data_.deleteExam(id); }))
        return;
    // This is cleared before reload() so it does not look for the deleted exam; newExam() then
    // fills a blank form.
    shownId_ = 0;
    reload();
    newExam();
    emit examsEdited();
}

void ExamPage::openExam()
{
    const Exam* e = shownExam();
    if (!e)
        return;
    QString question =
        QStringLiteral("开始考试“%1”吗？\n开始后%2的学生就可以参加，考试设置不能再修改。").arg(e->name, e->userClass);
    // A second open exam for one class: the students must choose, and may take the wrong one.
    QStringList alsoOpen;
    // Other open exams of the same class add a warning paragraph naming them, a separate title and
    // a warning icon to the question.
    for (const Exam& other : exams_)
        if (other.id != e->id && other.state == ExamState::Open && other.userClass == e->userClass)
            alsoOpen << QStringLiteral("“%1”").arg(other.name);
    if (!alsoOpen.isEmpty())
        question += QStringLiteral("\n\n注意：%1还有正在进行的考试%2。学生进入考试时要从中选择；"
                                   "如果那场已经考完，请先结束它。")
                        .arg(e->userClass, alsoOpen.join(QStringLiteral("、")));
    if (!dialogs_.ask(question, alsoOpen.isEmpty() ? kTitle : QStringLiteral("同一班级有两场考试"),
                      alsoOpen.isEmpty() ? MessageIcon::Question : MessageIcon::Warning))
        return;
    const qint64 id = e->id;
    if (tryStore(QStringLiteral("考试没有开始："), [&] { data_.openExam(id); })) {
        reload();
        emit examsEdited();
    }
}

void ExamPage::closeExam()
{
    const Exam* e = shownExam();
    if (!e)
        return;
    // How many are still typing: their trainers end the attempt within half a minute and hand it in.
    int typing = 0;
    try {
        // Each entry in the Typing state adds 1 to the count.
        for (const ExamEntry& a : data_.examEntries(e->id))
            typing += a.state == AttemptState::Typing;
    } catch (const TeacherDataError&) {
        // Not known now: the question says what closing does all the same.
    }
    QString question = QStringLiteral("结束考试“%1”吗？\n结束后学生不能再进入这场考试；正在答题的学生半分钟内自动交卷，"
                                      "成绩照常记录；断网时存在电脑上的成绩，结束后 30 分钟内交上的也收下，记为迟交。")
                           .arg(e->name);
    question += typing > 0 ? QStringLiteral("\n现在还有 %1 人正在答题。").arg(typing)
                           : QStringLiteral("\n现在没有人正在答题。");
    if (!dialogs_.ask(question, kTitle, MessageIcon::Question))
        return;
    const qint64 id = e->id;
    if (tryStore(QStringLiteral("考试没有结束："), [&] { data_.closeExam(id); })) {
        reload();
        emit examsEdited();
    }
}

LiveBoardWindow* ExamPage::board() const { return board_; }

void ExamPage::openBoard()
{
    const Exam* e = shownExam();
    if (!e)
        return;
    // One board is kept at a time, and the open one is closed first. board_ is a QPointer, so it
    // is null once a board closed with WA_DeleteOnClose has been deleted.
    if (board_)
        board_->close();
    auto* board = new LiveBoardWindow(data_, dialogs_, clock_, *e, this);
    board->setAttribute(Qt::WA_DeleteOnClose);
    board_ = board;
    board->show();
}
