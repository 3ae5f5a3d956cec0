/*
 * Builds the widgets shared by the console's pages: SortedCell orders a column by a key kept in a
 * role of its own, SetUpTable makes a table read-only with single whole-row selection and
 * accessible names, and CommandButton and AddPicker create named buttons and labelled drop-down
 * lists.
 */
#include "ui/teacher/teacher_controls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace {
// A role past Qt::UserRole keeps the sort key apart from the shown text.
constexpr int kSortRole = Qt::UserRole + 1;
}

SortedCell::SortedCell(const QString& text, const QVariant& key) : QTableWidgetItem(text)
{
    setData(kSortRole, key);
    // Only selectable and enabled: without Qt::ItemIsEditable the cell stays read-only even where
    // edit triggers are on.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

bool SortedCell::operator<(const QTableWidgetItem& other) const
{
    const QVariant a = data(kSortRole), b = other.data(kSortRole);
    // An invalid key sorts first: invalid < valid is true, while valid < invalid and invalid <
    // invalid are false, so two missing figures compare equal.
    if (!a.isValid() || !b.isValid())
        return !a.isValid() && b.isValid();
    // With both keys valid QVariant::compare decides; an unordered result, as for types it cannot
    // compare, counts as not less.
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

void SetUpTable(QTableWidget* table, const QStringList& headers, const QString& accessibleName)
{
    table->setColumnCount(int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->setAlternatingRowColors(true);
    table->setAccessibleName(accessibleName);
    table->horizontalHeader()->setAccessibleName(accessibleName + QStringLiteral("的列标题"));
    table->horizontalHeader()->setHighlightSections(false);
}

QPushButton* CommandButton(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    // Not auto-default, so focus on this button does not make it the one Enter presses.
    b->setAutoDefault(false);
    return b;
}

QComboBox* AddPicker(QHBoxLayout* row, const QString& label, const QString& name, const QString& accessibleName,
                     int minimumWidth, QWidget* parent)
{
    auto* caption = new QLabel(label, parent);
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    list->setMinimumWidth(minimumWidth);
    // As buddy, the label's mnemonic, if it has one, moves focus to the list.
    caption->setBuddy(list);
    row->addWidget(caption);
    row->addWidget(list);
    return list;
}
