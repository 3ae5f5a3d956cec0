#pragma once
// The history table for a grid view, read lazily: loading keeps only each row's rowid
// (newest first) and its running number; the cells of a row are read, in blocks, when the
// view first asks for them, and only a few blocks are kept. Years of history open at once.
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <array>
#include <vector>

class Database;

class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBlockRows = 128;
    static constexpr int kKeptBlocks = 16;

    explicit HistoryModel(const Database& db, QObject* parent = nullptr);

    // Reads the row list of 历史记录 (newest first). Throws DatabaseError; then the model
    // stays empty.
    void load();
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

private:
    using Cells = std::array<QString, 13>;   // grid columns 2..14
    struct Block {
        std::vector<Cells> rows;
        quint64 lastUse = 0;
    };
    const Cells& cellsOf(int row) const;
    const Block& blockAt(int blockIndex) const;

    const Database& db_;
    QStringList headers_;
    std::vector<qint64> rowids_;   // newest first
    std::vector<int> numbers_;     // running number shown in column 1; 0 for a blank row
    int highlighted_ = -1;
    mutable QHash<int, Block> blocks_;
    mutable quint64 useClock_ = 0;
};
