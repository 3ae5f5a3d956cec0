/*
 * Shows a read-only table of the practice sessions kept on this PC, one row per session, under a
 * label giving their count and the practice file's path.
 */
#include "ui/teacher/set_aside_page.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/text_format.h"

SetAsidePage::SetAsidePage(const QVector<SetAsideSession>& sessions, const QString& practiceFile, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("setAsidePage"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("这台电脑上有 %1 条练习记录，班级服务器不接收，没有上传。"
                                            "它们留在这台电脑的练习数据库 %2 中；原因见最后一列。")
                                 .arg(sessions.size())
                                 .arg(practiceFile),
                             this);
    intro->setObjectName(QStringLiteral("setAsideIntro"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    const QStringList headers{QStringLiteral("放下时间"), QStringLiteral("班级"), QStringLiteral("姓名"),
                              QStringLiteral("形式"),     QStringLiteral("模块"), QStringLiteral("范围"),
                              QStringLiteral("记录时间"), QStringLiteral("成绩"), QStringLiteral("原因")};
    // The table is sized up front to one row per session and one column per header, so the loop
    // below only fills cells.
    table_ = new QTableWidget(int(sessions.size()), int(headers.size()), this);
    table_->setObjectName(QStringLiteral("setAsideTable"));
    table_->setAccessibleName(QStringLiteral("未上传的练习记录"));
    table_->setHorizontalHeaderLabels(headers);
    // Editing is off and selection is by whole row; this table uses plain QTableWidgetItem cells
    // rather than SortedCell.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    for (int row = 0; row < sessions.size(); ++row) {
        const SetAsideSession& s = sessions[row];
        const HistoryRecord& r = s.record;
        // The cells follow the header order: the set-aside time and reason come from the session,
        // the rest from its record, with the score written through ShortestDecimal.
        const QStringList cells{s.when,        r.userClass,   r.userName, r.drillName, r.module,
                                r.rangeName,   r.recordedOn,  ShortestDecimal(r.score), s.reason};
        for (int column = 0; column < cells.size(); ++column)
            table_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // Columns first fit their contents, then the last column, the reason, takes any spare width.
    table_->resizeColumnsToContents();
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_, 1);
}
