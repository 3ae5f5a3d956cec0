#pragma once
// Table 数据块: the stored blocks of voucher figures, and making a new block. Every
// statement on that table lives in this file, on whichever database it is handed (the
// practice database, or a file being imported).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

#include "core/generated_figures.h"

class Database;
class Clock;
class Random;

// One row of 数据块. The nullable columns are QVariants: a generated block leaves 密码
// and the three declared values empty, a text import writes them.
struct DataBlock {
    qint64 id = 0;           // 序号, given by the database when the row is added
    QString title;           // 标题
    QString figures;         // 数据块: decimal figures separated by blanks
    QVariant password;       // 密码
    QVariant createdAt;      // 生成时间, "yyyy-mm-dd hh:mm:ss"
    QVariant decimals;       // 小数位, as declared by an imported file
    QVariant integers;       // 整数位
    QVariant count;          // 个数
};

// A row's number and its title as stored (blanks kept).
struct DataBlockTitle {
    qint64 id = 0;
    QString title;
};

class DataBlockStore {
public:
    explicit DataBlockStore(const Database& db) : db_(db) {}

    // True when the database has a table 数据块 with every column above. A file without it
    // (some other program's database under the same password) cannot be imported from.
    bool hasTable() const;
    bool isEmpty() const;

    // Every title in table order, blanks at both ends removed, as the voucher window lists them.
    QStringList titles() const;
    // Every row's number and stored title, in table order (no figures are read).
    std::vector<DataBlockTitle> titleRows() const;
    // Numbers of the rows whose title is exactly `title`, lowest first: the lookup made
    // before a block is stored under a title.
    std::vector<qint64> idsWithTitle(const QString& title) const;

    // The first row (in table order) that the list shows as `listedTitle`: its stored title
    // with blanks at both ends removed equals `listedTitle` with blanks removed. A title
    // imported with blanks around it is therefore found under the name the list shows.
    std::optional<DataBlock> blockListedAs(const QString& listedTitle) const;
    std::optional<DataBlock> firstBlock() const;
    std::optional<DataBlock> block(qint64 id) const;
    // Whether a row with the same title and figures is there (a copy would add nothing).
    bool holds(const DataBlock& block) const;

    // Whether a stored block may be written over: not on the class server, where an exam keeps
    // the figures it was set on.
    bool rewritesBlocks() const;

    // Writes every column of `block` (but 序号) as a new row, or over row `overwriteId`
    // (a new row when that row has gone meanwhile). One transaction: the row is stored
    // whole or not at all. Throws DatabaseError.
    void save(const DataBlock& block, std::optional<qint64> overwriteId = std::nullopt) const;

private:
    const Database& db_;
};

// The time a block is stored, as 生成时间 holds it: "2026-03-07 08:05:09".
QString StoredTimeText(const Clock& clock);


// Shared texts of the store's questions and messages.
namespace DataBlockText {
inline const QString OverwriteQuestion = QStringLiteral("该标题已经存在，要覆盖原来数据吗？");
inline const QString ImportFailed = QStringLiteral("导入失败");
inline const QString Failed = QStringLiteral("失败");
// "该标题…" refused, or a database error: told once, with the title concerned.
QString NotStored(const QString& title, const QString& reason);
// A title the class server holds already: its block is never written over.
QString KeptOnServer(const QString& title);
}
