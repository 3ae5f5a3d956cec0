#pragma once
// The practice file on this PC: SQLCipher's sqlite3 C API behind DatabaseEngine.
#include <memory>
#include <optional>

#include "store/database.h"

struct sqlite3;

// Every connection to a practice file holds a shared advisory lock on it (flock, apart from
// the engine's own locks) for as long as it is open, so that a tool that must have the file
// to itself (re-keying it) can tell that a trainer has it open. Taken without waiting: a
// connection made while the tool holds the file alone goes on without it.
class PracticeFileHold {
public:
    PracticeFileHold() = default;
    ~PracticeFileHold();
    PracticeFileHold(PracticeFileHold&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    PracticeFileHold& operator=(PracticeFileHold&& other) noexcept;
    PracticeFileHold(const PracticeFileHold&) = delete;
    PracticeFileHold& operator=(const PracticeFileHold&) = delete;

    // A connection's share of the file (none when it cannot be opened).
    static PracticeFileHold shared(const QString& path);
    // The file alone, for as long as the hold lives; nullopt while another connection, of
    // this process or any other, has it open. A file that cannot be opened is held by no one.
    static std::optional<PracticeFileHold> alone(const QString& path);

private:
    int fd_ = -1;
};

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
    void executeScript(const QString& sql) override;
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
    PracticeFileHold hold_;
};
