#pragma once
// The history table for a grid view, read lazily: loading keeps only each row's key
// (newest first) and its running number; the cells of a row are read, in blocks, when the
// view first asks for them, and only a few blocks are kept. Years of history open at once.
// A row that could not be read shows nothing at all, not even its number, so that a failed
// read never looks like a session with empty cells; readFailed() says so once.
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <array>
#include <vector>

#include "store/history_store.h"

class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBlockRows = 128;
    static constexpr int kKeptBlocks = 16;

    explicit HistoryModel(const Database& db, QObject* parent = nullptr);

    // Reads the row list of 历史记录 (newest first). Throws DatabaseError; then the model
    // stays empty.
    void load();
    // The message for a failed read, the same for the row list and for a block of rows.
    static QString readFailureText(const DatabaseError& error);
    // Forgets every row (after the table has been cleared).
    void clearRows();

    // The row painted light cyan (the current cell's row); -1 for none.
    void setHighlightedRow(int row);
    int highlightedRow() const { return highlighted_; }

    // How many rows' cells are held now (for checking that memory follows the rows shown).
    int heldRowCount() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static const QColor kHighlightColour;   // light cyan

signals:
    // A block of rows could not be read while the grid was shown. Sent once per model, and
    // only after the painting that found it has finished, so a message box may be shown.
    void readFailed(const QString& message);

private:
    using Cells = std::array<QString, 13>;   // grid columns 2..14
    struct Block {
        std::vector<Cells> rows;
        std::vector<bool> read;   // false where the row could not be read
        quint64 lastUse = 0;
    };
    // The cells of a row, or nullptr when the row could not be read.
    const Cells* cellsOf(int row) const;
    const Block& blockAt(int blockIndex) const;
    void reportReadFailure(const QString& message) const;

    const Database& db_;
    QStringList headers_;
    std::vector<HistoryRowKey> keys_;   // newest first
    std::vector<int> numbers_;     // running number shown in column 1; 0 for a blank row
    int highlighted_ = -1;
    mutable QHash<int, Block> blocks_;
    mutable quint64 useClock_ = 0;
    mutable bool failureReported_ = false;
};
