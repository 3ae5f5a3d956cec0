/*
 * Reads and writes table 数据块 on whichever Database it is handed. Every SELECT of whole rows names
 * the columns in kColumns' order, so blockFrom can read them by position. Reads go straight
 * through the Database. Writes go through a BlockWrites that writesOn builds with StoreForEngine
 * from the practice-file and server kinds: the practice file updates a row in place or inserts one
 * inside a transaction, while the server refuses to write over a row it holds and adds rows
 * through its function. The file also makes the stored time text and the shared messages.
 */
#include "store/data_block_store.h"
#include "store/database_failure.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "store/database.h"
#include "store/engine_choice.h"

namespace {

// The columns in the order every statement below reads and writes them.
const QString kColumns = QStringLiteral("序号, 标题, 数据块, 密码, 生成时间, 小数位, 整数位, 个数");

// Reads by position, so the statement must select exactly kColumns in that order; the five
// nullable columns are kept as the QVariants read, so an empty column stays distinguishable from 0
// or "".
DataBlock blockFrom(const Row& row)
{
    DataBlock b;
    b.id = row[0].toLongLong();
    b.title = row[1].toString();
    b.figures = row[2].toString();
    b.password = row[3];
    b.createdAt = row[4];
    b.decimals = row[5];
    b.integers = row[6];
    b.count = row[7];
    return b;
}

// `where` is appended right after the table name, so it may carry a WHERE, an ORDER BY or a LIMIT;
// the callback stops after the first row, so only the first row the statement yields is kept, and
// nullopt means none.
std::optional<DataBlock> oneBlock(const Database& db, const QString& where, const QVariantList& params)
{
    std::optional<DataBlock> found;
    db.queryEach(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM 数据块 ") + where, params,
                 [&](const Row& row) {
                     found = blockFrom(row);
                     return false;
                 });
    return found;
}

// Writing blocks, where the two engines differ.
class BlockWrites : public EngineStore {
public:
    using EngineStore::EngineStore;
    virtual bool rewritesBlocks() const = 0;
    // `values` are the columns after 序号, in kColumns' order.
    virtual void save(const QVariantList& values, std::optional<qint64> overwriteId) const = 0;
};

// The practice file: a block is written over in place, or added.
class PracticeFileBlockWrites final : public BlockWrites {
public:
    using BlockWrites::BlockWrites;
    bool rewritesBlocks() const override { return true; }
    void save(const QVariantList& values, std::optional<qint64> overwriteId) const override;
};

// The class server: a block is added through its function, and a block once there is never
// rewritten by the trainers: another PC may be using it in an exam.
class ServerBlockWrites final : public BlockWrites {
public:
    using BlockWrites::BlockWrites;
    bool rewritesBlocks() const override { return false; }
    void save(const QVariantList& values, std::optional<qint64> overwriteId) const override;
};

// A new writer is made on each call; nothing is kept between calls.
std::unique_ptr<const BlockWrites> writesOn(const Database& db)
{
    return StoreForEngine<BlockWrites, PracticeFileBlockWrites, ServerBlockWrites>(db);
}

}   // namespace

// Any DatabaseError here gives false, whatever its kind, so a locked or unreadable file also reads
// as having no table.
bool DataBlockStore::hasTable() const
{
    try {
        // Preparing the statement checks the table and every column without reading a row.
        db_.query(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM 数据块 LIMIT 0"));
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

// Stops at the first row, so even a large table costs one row.
bool DataBlockStore::isEmpty() const
{
    bool any = false;
    db_.queryEach(QStringLiteral("SELECT 1 FROM 数据块 LIMIT 1"), {}, [&](const Row&) {
        any = true;
        return false;
    });
    return !any;
}

std::vector<DataBlockTitle> DataBlockStore::titleRows() const
{
    std::vector<DataBlockTitle> rows;
    db_.queryEach(QStringLiteral("SELECT 序号, 标题 FROM 数据块 ORDER BY 序号"), {}, [&](const Row& row) {
        rows.push_back({row[0].toLongLong(), row[1].toString()});
        return true;
    });
    return rows;
}

// Duplicate titles are kept, one entry per row, in 序号 order.
QStringList DataBlockStore::titles() const
{
    QStringList list;
    for (const DataBlockTitle& row : titleRows())
        list << row.title.trimmed();
    return list;
}

bool DataBlockStore::rewritesBlocks() const { return writesOn(db_)->rewritesBlocks(); }

std::vector<qint64> DataBlockStore::idsWithTitle(const QString& title) const
{
    std::vector<qint64> ids;
    db_.queryEach(QStringLiteral("SELECT 序号 FROM 数据块 WHERE 标题 = ? ORDER BY 序号"), {title},
                  [&](const Row& row) {
                      ids.push_back(row[0].toLongLong());
                      return true;
                  });
    return ids;
}

// Two reads: every title first, then the whole matching row by its 序号. For example, a stored " 甲 "
// is found by "甲". Among several rows that trim alike, the lowest 序号 wins.
std::optional<DataBlock> DataBlockStore::blockListedAs(const QString& listedTitle) const
{
    // Titles are compared here rather than in SQL so that "blanks" mean what the list's
    // trimming means (SQL's trim() removes spaces only).
    const QString wanted = listedTitle.trimmed();
    for (const DataBlockTitle& row : titleRows())
        if (row.title.trimmed() == wanted)
            return block(row.id);
    return std::nullopt;
}

std::optional<DataBlock> DataBlockStore::firstBlock() const
{
    return oneBlock(db_, QStringLiteral("ORDER BY 序号 LIMIT 1"), {});
}

std::optional<DataBlock> DataBlockStore::block(qint64 id) const
{
    return oneBlock(db_, QStringLiteral("WHERE 序号 = ?"), {id});
}

// The seven values leave out 序号 and must keep kColumns' order, since both writers bind them
// positionally.
void DataBlockStore::save(const DataBlock& b, std::optional<qint64> overwriteId) const
{
    writesOn(db_)->save({b.title, b.figures, b.password, b.createdAt, b.decimals, b.integers, b.count}, overwriteId);
}

// The id is appended last to match "WHERE 序号 = ?". When the UPDATE changes no row, because that
// row was deleted meanwhile, the block falls through to the INSERT and gets a new 序号, not
// overwriteId. Both steps share one transaction.
void PracticeFileBlockWrites::save(const QVariantList& values, std::optional<qint64> overwriteId) const
{
    InTransaction(db_, [&] {
        if (overwriteId) {
            QVariantList params = values;
            params << *overwriteId;
            const int changed = db_.execute(
                QStringLiteral("UPDATE 数据块 SET 标题 = ?, 数据块 = ?, 密码 = ?, 生成时间 = ?, 小数位 = ?, "
                               "整数位 = ?, 个数 = ? WHERE 序号 = ?"),
                params);
            if (changed > 0)
                return;
        }
        db_.execute(QStringLiteral("INSERT INTO 数据块 (标题, 数据块, 密码, 生成时间, 小数位, 整数位, 个数) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    values);
    });
}

// An overwriteId whose row still exists is refused with RowRefused. One whose row has gone, or no
// id at all, adds a new row through the server function with the seven values in order. query is
// used because the call is a SELECT.
void ServerBlockWrites::save(const QVariantList& values, std::optional<qint64> overwriteId) const
{
    if (overwriteId && DataBlockStore(db_).block(*overwriteId))
        throw DatabaseError(ServerRefusalText(QStringLiteral("KV422")), DatabaseFailure::RowRefused);
    db_.query(QStringLiteral("SELECT keyvora_add_block(?, ?, ?, ?, ?, ?, ?)"), values);
}

// Compares title and figures exactly, with no trimming. The other columns are not looked at.
bool DataBlockStore::holds(const DataBlock& block) const
{
    bool found = false;
    db_.queryEach(QStringLiteral("SELECT 1 FROM 数据块 WHERE 标题 = ? AND 数据块 = ? LIMIT 1"), {block.title, block.figures},
                  [&](const Row&) {
                      found = true;
                      return false;
                  });
    return found;
}

// Milliseconds are floored, then clamped so that a reading at or past midnight stays a valid time:
// 86400.0 s gives 86400000 ms, clamped to 86399999, shown as "23:59:59". For example, 29109.5 s
// gives "08:05:09", and the milliseconds are dropped.
QString StoredTimeText(const Clock& clock)
{
    const int ms = static_cast<int>(std::floor(clock.secondsSinceMidnight() * 1000.0));
    const QTime time = QTime::fromMSecsSinceStartOfDay(std::clamp(ms, 0, 86399999));
    return clock.today().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           time.toString(QStringLiteral("hh:mm:ss"));
}


QString DataBlockText::NotStored(const QString& title, const QString& reason)
{
    return QStringLiteral("数据块“") + title + QStringLiteral("”没有保存：") + reason;
}

QString DataBlockText::KeptOnServer(const QString& title)
{
    return QStringLiteral("班级服务器上已有标题为“%1”的数据块，不能覆盖：考试要用它原来的数字。请换一个标题再保存。").arg(title);
}
