#pragma once
// Pieces every page of the console builds with: read-only table cells that sort by a value
// of their own (a speed as a number, a missing figure below every figure), not by the text
// they show; tables and command buttons with their accessible names.
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVariant>

class SortedCell : public QTableWidgetItem {
public:
    // `key` orders the column; an invalid key sorts below every valid one.
    SortedCell(const QString& text, const QVariant& key);
    bool operator<(const QTableWidgetItem& other) const override;
};

// A table of whole rows, read only, with the given column headers; every header and the
// table itself carry accessible names.
void SetUpTable(QTableWidget* table, const QStringList& headers, const QString& accessibleName);

// A page's drop-down list that picks what the page shows (a class, an exam), added to its row
// of choices after its label "班级：": the label is the list's buddy, the list is named `name`
// and carries its accessible name, and it is at least `minimumWidth` wide.
class QComboBox;
class QHBoxLayout;
QComboBox* AddPicker(QHBoxLayout* row, const QString& label, const QString& name, const QString& accessibleName,
                     int minimumWidth, QWidget* parent);

// A push button named `name`, its caption also its accessible name; Enter in a page's boxes
// does not press it.
class QPushButton;
QPushButton* CommandButton(const QString& caption, const QString& name, QWidget* parent);
