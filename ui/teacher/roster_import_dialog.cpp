/*
 * Builds the modal preview of a roster import plan: a summary, a table of the students to add, a
 * table of refused rows with their reasons only when there are any, and the import and cancel
 * buttons. The dialog only shows the plan it is given; import accepts it and cancel rejects it, so
 * the caller decides from the dialog's result whether to write.
 */
#include "ui/teacher/roster_import_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/teacher/teacher_controls.h"

namespace {
// Appends a row after the last one and fills it left to right; each cell's sort key is its own
// text, so the line-number column sorts as text, with "10" before "9".
void AddRow(QTableWidget* table, const QStringList& cells)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int c = 0; c < cells.size(); ++c)
        table->setItem(row, c, new SortedCell(cells[c], cells[c]));
}
}   // namespace

RosterImportDialog::RosterImportDialog(const RosterImportPlan& plan, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("rosterImportPreview"));
    setWindowTitle(QStringLiteral("名单导入"));
    setModal(true);
    resize(760, 560);
    auto* layout = new QVBoxLayout(this);

    // The summary is built in parts: the count to add always, the refused count only when some
    // rows were refused, and the all-or-nothing note last.
    QString summary = QStringLiteral("将把 %1 名学生加入名单。").arg(plan.toAdd.size());
    if (!plan.refused.isEmpty())
        summary += QStringLiteral("有 %1 行不能导入，原因见下表；它们不会被添加。").arg(plan.refused.size());
    summary += QStringLiteral("确认之前不会写入任何内容；导入时要么全部加入，要么一个也不加。");
    auto* summaryLabel = new QLabel(summary, this);
    summaryLabel->setObjectName(QStringLiteral("importSummary"));
    summaryLabel->setWordWrap(true);
    layout->addWidget(summaryLabel);

    layout->addWidget(new QLabel(QStringLiteral("将要添加的学生："), this));
    added_ = new QTableWidget(this);
    added_->setObjectName(QStringLiteral("importAdded"));
    SetUpTable(added_, {QStringLiteral("行"), QStringLiteral("班级"), QStringLiteral("姓名"), QStringLiteral("学号")},
               QStringLiteral("将要添加的学生"));
    for (const PlannedStudent& s : plan.toAdd)
        AddRow(added_, {QString::number(s.line), s.user.userClass, s.user.userName, s.user.studentNumber});
    added_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    added_->horizontalHeader()->setStretchLastSection(true);
    // Stretch factors 3 here and 2 for the refused table give this table the larger share of spare
    // height when both are shown.
    layout->addWidget(added_, 3);

    // The refused table is created only when rows were refused; otherwise refused_ stays null and
    // refusedTable() returns null.
    if (!plan.refused.isEmpty()) {
        layout->addWidget(new QLabel(QStringLiteral("不能导入的行："), this));
        refused_ = new QTableWidget(this);
        refused_->setObjectName(QStringLiteral("importRefused"));
        SetUpTable(refused_,
                   {QStringLiteral("行"), QStringLiteral("班级"), QStringLiteral("姓名"), QStringLiteral("学号"),
                    QStringLiteral("原因")},
                   QStringLiteral("不能导入的行"));
        for (const RefusedRow& r : plan.refused)
            AddRow(refused_, {QString::number(r.line), r.user.userClass, r.user.userName, r.user.studentNumber,
                              r.reason});
        refused_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        refused_->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(refused_, 2);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    import_ = new QPushButton(QStringLiteral("导入这 %1 名学生").arg(plan.toAdd.size()), this);
    import_->setObjectName(QStringLiteral("confirmImport"));
    import_->setAccessibleName(import_->text());
    // With nothing to add, the import button is disabled, so the dialog cannot be accepted through
    // it.
    import_->setEnabled(!plan.toAdd.isEmpty());
    // As the default button it is the one Enter presses; the cancel button from CommandButton is
    // not auto-default.
    import_->setDefault(true);
    auto* cancel = CommandButton(QStringLiteral("取消"), QStringLiteral("cancelImport"), this);
    buttons->addWidget(import_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(import_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
