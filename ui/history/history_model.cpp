/*
 * Serves the history grid lazily: load() reads only the key list and numbers the rows, while
 * data() asks cellsOf(), which asks blockAt() for the 128-row block holding the row, reading it on
 * demand and keeping at most 16 blocks by least recent use. Reads happen inside const model calls,
 * so the cache, its use clock and the one-time failure flag are mutable, and failures reach the
 * dialog through a queued readFailed signal.
 */
#include "ui/history/history_model.h"

#include <algorithm>

#include "store/database_failure.h"
#include "ui/history/history_rows.h"

const QColor HistoryModel::kHighlightColour(192, 255, 255);

HistoryModel::HistoryModel(const Database& db, QObject* parent)
    : QAbstractTableModel(parent), db_(db), headers_(HistoryHeaderTexts())
{
}

QString HistoryModel::readFailureText(const DatabaseError& error)
{
    return DatabaseFailureMessage(QStringLiteral("读取历史记录失败："), error);
}

void HistoryModel::load()
{
    // Builds the new lists in locals first, so a throw from ReadHistoryIndex leaves the current
    // rows untouched. Only dated rows count: dated, blank, dated get numbers 1, 0, 2.
    std::vector<HistoryRowKey> keys;
    std::vector<int> numbers;
    int k = 0;
    ReadHistoryIndex(db_, [&](HistoryRowKey key, bool hasDate) {
        keys.push_back(key);
        numbers.push_back(hasDate ? ++k : 0);
    });
    beginResetModel();
    keys_ = std::move(keys);
    numbers_ = std::move(numbers);
    // Cached blocks belong to the old key list, so they are dropped with it.
    blocks_.clear();
    highlighted_ = -1;
    endResetModel();
}

void HistoryModel::clearRows()
{
    beginResetModel();
    keys_.clear();
    // shrink_to_fit hands the emptied lists' memory back; failureReported_ stays set.
    keys_.shrink_to_fit();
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
    // The bounds check skips -1 and a row that no longer exists after a reset; only the background
    // role is announced.
    if (old >= 0 && old < rowCount())
        emit dataChanged(index(old, 0), index(old, kHistoryColumnCount - 1), roles);
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, kHistoryColumnCount - 1), roles);
}

// Counts every slot of each cached block, unread ones included.
int HistoryModel::heldRowCount() const
{
    int n = 0;
    for (const Block& b : blocks_)
        n += static_cast<int>(b.rows.size());
    return n;
}

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(keys_.size());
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
        // Blank-date rows and column 0 return before cellsOf(), so they never cause a block read.
        if (column == 0 || number == 0)
            return QString();
        const Cells* cells = cellsOf(index.row());
        if (!cells)
            return QString();   // unread: no number either, so it cannot pass for a session
        if (column == 1)
            return QString::number(number);
        return (*cells)[static_cast<size_t>(column - 2)];
    }
    default:
        return {};
    }
}

const HistoryModel::Cells* HistoryModel::cellsOf(int row) const
{
    // With 300 keys, row 290 lies in block 2 at offset 34; that block holds rows 256 to 299, 44
    // slots.
    const Block& block = blockAt(row / kBlockRows);
    const size_t offset = static_cast<size_t>(row % kBlockRows);
    return offset < block.rows.size() && block.read[offset] ? &block.rows[offset] : nullptr;
}

void HistoryModel::reportReadFailure(const QString& message) const
{
    if (failureReported_)
        return;
    failureReported_ = true;
    // The view is painting now: a message box shown from here would paint the grid again
    // inside this paint. It is sent once the event loop is back.
    auto* self = const_cast<HistoryModel*>(this);
    QMetaObject::invokeMethod(self, [self, message] { emit self->readFailed(message); }, Qt::QueuedConnection);
}

const HistoryModel::Block& HistoryModel::blockAt(int blockIndex) const
{
    auto found = blocks_.find(blockIndex);
    if (found != blocks_.end()) {
        // Each hit or new block takes the next use-clock value, so the smallest value marks the
        // least recently used block.
        found->lastUse = ++useClock_;
        return *found;
    }
    // At 16 blocks the least recently used one is found by a linear scan and dropped before the
    // new one is read.
    if (blocks_.size() >= kKeptBlocks) {
        auto oldest = blocks_.begin();
        for (auto it = blocks_.begin(); it != blocks_.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        blocks_.erase(oldest);
    }

    const size_t first = static_cast<size_t>(blockIndex) * kBlockRows;
    const size_t end = std::min(first + kBlockRows, keys_.size());
    Block block;
    block.lastUse = ++useClock_;
    block.rows.resize(end - first);
    block.read.assign(end - first, false);
    // Maps each key to its slot so rows can arrive in any order; keys outside this block are
    // ignored.
    QHash<HistoryRowKey, size_t> slotOf;
    slotOf.reserve(static_cast<qsizetype>(end - first));
    for (size_t i = first; i < end; ++i)
        slotOf.insert(keys_[i], i - first);
    try {
        // Keys run downwards, so the block is exactly the rows between its two ends.
        ReadHistoryRows(db_, keys_[end - 1], keys_[first], [&](HistoryRowKey key, const Row& values) {
            const auto slot = slotOf.constFind(key);
            if (slot != slotOf.constEnd()) {
                block.rows[*slot] = FormatHistoryCells(values);
                block.read[*slot] = true;
            }
        });
        // A row listed at opening that is gone now was deleted by another program.
        if (std::find(block.read.begin(), block.read.end(), false) != block.read.end())
            reportReadFailure(QStringLiteral("读取历史记录失败：有些记录已被其他程序删除或改动，请关闭历史记录后重新打开。"));
    } catch (const DatabaseError& e) {
        // A throw part way marks the whole block unread, even rows already filled; the block is
        // still cached, so it is not read again until evicted.
        block.read.assign(end - first, false);
        reportReadFailure(readFailureText(e));
    }
    return *blocks_.insert(blockIndex, std::move(block));
}
