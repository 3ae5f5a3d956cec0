/*
 * Passes every Database call to the one engine it holds: SqliteEngine after open or create,
 * PostgresEngine after connect. Each of these closes the current engine first, and engine() throws
 * on a closed Database, so every statement on it fails as DatabaseError. Features only the server
 * has are reached by dynamic_cast to PostgresEngine.
 */
#include "store/database.h"

#include "store/postgres_engine.h"
#include "store/sqlite_engine.h"

// Unknown column names and out-of-range rows give an invalid QVariant. For example, with columns
// {"a","b"}, value(0, "c") returns {}.
QVariant QueryResult::value(int row, const QString& column) const
{
    const int c = columns.indexOf(column);
    if (c < 0 || row < 0 || row >= rows.size())
        return {};
    return rows[row][c];
}

// The wait is kept by SqliteEngine, not by this Database, so it applies to every Database in the
// program.
void Database::setLockWait(int milliseconds) { SqliteEngine::setLockWait(milliseconds); }
int Database::lockWait() { return SqliteEngine::lockWait(); }

// Closing first means a failed open leaves this Database closed, not on its previous engine.
void Database::open(const QString& path, const QString& key)
{
    close();
    engine_ = SqliteEngine::open(path, key, false);
}

void Database::create(const QString& path, const QString& key)
{
    close();
    engine_ = SqliteEngine::open(path, key, true);
}

void Database::connect(const QString& conninfo, int timeoutSeconds)
{
    close();
    engine_ = PostgresEngine::connect(conninfo, timeoutSeconds);
}

DatabaseEngine& Database::engine() const
{
    if (!engine_)
        throw DatabaseError(QStringLiteral("数据库未打开"));
    return *engine_;
}

void Database::rekey(const QString& newKey) const { engine().rekey(newKey); }

// Keeps every row in memory and fills the column names, unlike queryEach.
QueryResult Database::query(const QString& sql, const QVariantList& params) const
{
    QueryResult result;
    engine().run(sql, params, &result.columns, [&](const Row& row) {
        result.rows << row;
        return true;
    });
    return result;
}

void Database::queryEach(const QString& sql, const QVariantList& params,
                         const std::function<bool(const Row&)>& onRow) const
{
    engine().run(sql, params, nullptr, onRow);
}

int Database::execute(const QString& sql, const QVariantList& params) const { return engine().execute(sql, params); }

qint64 Database::insert(const QString& sql, const QVariantList& params, const QString& keyColumn) const
{
    return engine().insert(sql, params, keyColumn);
}

std::optional<qint64> Database::insertNew(const QString& sql, const QVariantList& params,
                                         const QString& keyColumn) const
{
    return engine().insertNew(sql, params, keyColumn);
}

void Database::executeScript(const QString& sql) const { engine().executeScript(sql); }

bool Database::hasTable(const QString& name) const { return engine().hasTable(name); }
bool Database::hasIndex(const QString& name) const { return engine().hasIndex(name); }

// begin, commit and rollback are plain statements through execute; only beginWrite leaves its form
// to the engine.
void Database::begin() const { execute(QStringLiteral("BEGIN")); }
void Database::beginWrite() const { engine().beginWrite(); }
void Database::commit() const { execute(QStringLiteral("COMMIT")); }
void Database::rollback() const { execute(QStringLiteral("ROLLBACK")); }

// False on a closed Database or a practice file; otherwise the server engine's own answer.
bool Database::releaseConnection() const
{
    auto* server = engine_ ? dynamic_cast<PostgresEngine*>(engine_.get()) : nullptr;
    return server && server->release();
}

quint64 Database::statementsRun() const
{
    auto* server = engine_ ? dynamic_cast<PostgresEngine*>(engine_.get()) : nullptr;
    return server ? server->uses() : 0;
}

// A closed Database throws "数据库未打开" through engine() before the check for the server.
QString Database::passwordVerifier(const QString& role, const QString& password) const
{
    auto* server = dynamic_cast<PostgresEngine*>(&engine());
    if (!server)
        throw DatabaseError(QStringLiteral("只有班级服务器上的账号才有密码"));
    return server->passwordVerifier(role, password);
}
