#include "ui/history/history_model.h"

#include "core/database.h"
#include "ui/history/history_rows.h"

const QColor HistoryModel::kHighlightColour(192, 255, 255);

HistoryModel::HistoryModel(const Database& db, QObject* parent)
    : QAbstractTableModel(parent), db_(db), headers_(HistoryHeaderTexts())
{
}

void HistoryModel::load()
{
    std::vector<qint64> rowids;
    std::vector<int> numbers;
    int k = 0;
    // The table's own order is rowid order, so newest first is rowid descending.
    // The database tells whether a date is there, so no text is copied for each row.
    db_.queryEach(QStringLiteral("SELECT rowid, ifnull(记录时间, '') <> '' FROM 历史记录 ORDER BY rowid DESC"), {},
                  [&](const Row& row) {
                      rowids.push_back(row.at(0).toLongLong());
                      numbers.push_back(row.at(1).toInt() != 0 ? ++k : 0);
                      return true;
                  });
    beginResetModel();
    rowids_ = std::move(rowids);
    numbers_ = std::move(numbers);
    blocks_.clear();
    highlighted_ = -1;
    endResetModel();
}

void HistoryModel::clearRows()
{
    beginResetModel();
    rowids_.clear();
    rowids_.shrink_to_fit();
    numbers_.clear();
    numbers_.shrink_to_fit();
    blocks_.clear();
    highlighted_ = -1;
    endResetModel();
}

void HistoryModel::setHighlightedRow(int row)
{
    if (row == highlighted_)
        return;
    const int old = highlighted_;
    highlighted_ = row;
    const QList<int> roles{Qt::BackgroundRole};
    if (old >= 0 && old < rowCount())
        emit dataChanged(index(old, 0), index(old, kHistoryColumnCount - 1), roles);
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, kHistoryColumnCount - 1), roles);
}

int HistoryModel::heldRowCount() const
{
    int n = 0;
    for (const Block& b : blocks_)
        n += static_cast<int>(b.rows.size());
    return n;
}

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rowids_.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kHistoryColumnCount;
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return headers_.at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex& index) const
{
    // Column 0 is fixed: it cannot become the current cell.
    if (!index.isValid() || index.column() == 0)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::BackgroundRole:
        return index.row() == highlighted_ ? kHighlightColour : QColor(Qt::white);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::DisplayRole: {
        const int column = index.column();
        const int number = numbers_[static_cast<size_t>(index.row())];
        if (column == 0 || number == 0)
            return QString();
        if (column == 1)
            return QString::number(number);
        return cellsOf(index.row())[static_cast<size_t>(column - 2)];
    }
    default:
        return {};
    }
}

const HistoryModel::Cells& HistoryModel::cellsOf(int row) const
{
    const Block& block = blockAt(row / kBlockRows);
    const size_t offset = static_cast<size_t>(row % kBlockRows);
    static const Cells kEmpty{};
    return offset < block.rows.size() ? block.rows[offset] : kEmpty;
}

const HistoryModel::Block& HistoryModel::blockAt(int blockIndex) const
{
    auto found = blocks_.find(blockIndex);
    if (found != blocks_.end()) {
        found->lastUse = ++useClock_;
        return *found;
    }
    if (blocks_.size() >= kKeptBlocks) {
        auto oldest = blocks_.begin();
        for (auto it = blocks_.begin(); it != blocks_.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        blocks_.erase(oldest);
    }

    const size_t first = static_cast<size_t>(blockIndex) * kBlockRows;
    const size_t end = std::min(first + kBlockRows, rowids_.size());
    Block block;
    block.lastUse = ++useClock_;
    block.rows.resize(end - first);
    QHash<qint64, size_t> slotOf;
    slotOf.reserve(static_cast<qsizetype>(end - first));
    for (size_t i = first; i < end; ++i)
        slotOf.insert(rowids_[i], i - first);
    try {
        // Rowids run downwards, so the block is exactly the rows between its two ends.
        db_.queryEach(QStringLiteral("SELECT rowid, ") + kHistoryColumns +
                          QStringLiteral(" FROM 历史记录 WHERE rowid BETWEEN ? AND ?"),
                      {rowids_[end - 1], rowids_[first]}, [&](const Row& row) {
                          const auto slot = slotOf.constFind(row.at(0).toLongLong());
                          if (slot != slotOf.constEnd())
                              block.rows[*slot] = FormatHistoryCells(row.mid(1));
                          return true;
                      });
    } catch (const DatabaseError&) {
        // A row that cannot be read shows blank; the grid stays usable.
    }
    return *blocks_.insert(blockIndex, std::move(block));
}
