#pragma once
// "名单导入" preview: the students a roster file would add and the rows it cannot add, with
// the reason of each, before anything is written. Its OK button adds them all (accepted());
// 取消 adds none.
#include <QDialog>

#include "core/exam/roster_import.h"

class QPushButton;
class QTableWidget;

class RosterImportDialog : public QDialog {
    Q_OBJECT
public:
    RosterImportDialog(const RosterImportPlan& plan, QWidget* parent = nullptr);

    QPushButton* importButton() const { return import_; }
    QTableWidget* addedTable() const { return added_; }
    QTableWidget* refusedTable() const { return refused_; }

private:
    QPushButton* import_ = nullptr;
    QTableWidget* added_ = nullptr;
    QTableWidget* refused_ = nullptr;
};
