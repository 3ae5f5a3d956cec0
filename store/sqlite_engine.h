#pragma once
// The practice file on this PC: SQLCipher's sqlite3 C API behind DatabaseEngine.
#include <memory>

#include "store/database.h"

struct sqlite3;

class SqliteEngine final : public DatabaseEngine {
public:
    // Opens (or, with `create`, makes) the encrypted file. Throws DatabaseError.
    static std::shared_ptr<SqliteEngine> open(const QString& path, const QString& key, bool create);
    static void setLockWait(int milliseconds);
    static int lockWait();

    ~SqliteEngine() override;
    void run(const QString& sql, const QVariantList& params, QStringList* columns,
             const std::function<bool(const Row&)>& onRow) override;
    int execute(const QString& sql, const QVariantList& params) override;
    qint64 insert(const QString& sql, const QVariantList& params, const QString& keyColumn) override;
    std::optional<qint64> insertNew(const QString& sql, const QVariantList& params, const QString& keyColumn) override;
    void beginWrite() override;
    bool hasTable(const QString& name) override;
    bool hasIndex(const QString& name) override;
    bool isReadOnly() const override;
    bool isServer() const override { return false; }
    void rekey(const QString& newKey) override;

private:
    explicit SqliteEngine(sqlite3* db) : db_(db) {}
    static std::shared_ptr<SqliteEngine> openWithKey(const QString& path, const QString& key, bool create);
    bool hasObject(const QString& type, const QString& name);
    sqlite3* db_;
};
