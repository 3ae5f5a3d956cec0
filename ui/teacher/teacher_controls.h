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

// A push button named `name`, its caption also its accessible name; Enter in a page's boxes
// does not press it.
class QPushButton;
QPushButton* CommandButton(const QString& caption, const QString& name, QWidget* parent);
