#pragma once
// The practice database: one encrypted file behind a small interface (a query with bound
// parameters that returns rows, an execute, a transaction). Every statement of the program
// goes through this class.

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <stdexcept>

struct sqlite3;

// What kind of failure a statement met, in terms that do not depend on the engine, so that
// the program can tell the user what to do about it (wait, fix a permission, fix the password).
enum class DatabaseFailure {
    Other,          // anything else; the engine's text says what
    NotFound,       // no file at the path
    Busy,           // another program held its lock past the wait
    NotADatabase,   // a wrong key, a damaged file, or no database at all
    ReadOnly,       // the file or its folder cannot be written
    Unreadable,     // the file or its folder cannot be opened or read (permissions, I/O)
    DiskFull,
    Duplicate,      // a unique rule of the table refused the row
};

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, DatabaseFailure kind = DatabaseFailure::Other)
        : std::runtime_error(message.toStdString()), message_(message), kind_(kind) {}
    // The engine's own text (or ours, for what we check before the engine is asked).
    const QString& message() const { return message_; }
    DatabaseFailure kind() const { return kind_; }

private:
    QString message_;
    DatabaseFailure kind_;
};

using Row = QVector<QVariant>;   // values in the order of the statement's columns

struct QueryResult {
    QStringList columns;
    QVector<Row> rows;
    // The value of the named column in row i (an invalid QVariant for NULL).
    QVariant value(int row, const QString& column) const;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;

    // How long a statement waits for another program's lock before it fails as Busy; taken
    // by connections opened afterwards. A second copy of the trainer holds it only briefly.
    static constexpr int kDefaultLockWaitMs = 3000;
    static void setLockWait(int milliseconds);
    static int lockWait();

    // Opens an existing file with the key. Throws DatabaseError when the file is missing,
    // is not a database, or the key is wrong (checked at once by reading the schema). A file
    // that cannot be written is opened for reading only: see isReadOnly().
    void open(const QString& path, const QString& key);
    // Creates a new encrypted file (the file must not exist yet).
    void create(const QString& path, const QString& key);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // True when the file itself could be opened for reading only.
    bool isReadOnly() const;
    // Encrypts the whole file with a new key, in one transaction: afterwards only the new
    // key opens it. Throws DatabaseError; then the old key still opens it.
    void rekey(const QString& newKey) const;

    // Runs one statement with `?` parameters bound in order; returns every row.
    QueryResult query(const QString& sql, const QVariantList& params = {}) const;
    // Runs one statement and hands each row to `onRow` as it is read, without keeping
    // them; `onRow` returns false to stop early. For tables too large to hold at once.
    void queryEach(const QString& sql, const QVariantList& params,
                   const std::function<bool(const Row&)>& onRow) const;
    // Runs one statement that returns no rows; returns the number of rows changed.
    int execute(const QString& sql, const QVariantList& params = {}) const;

    void begin() const;
    // Begins a transaction that takes the write lock at once, so that what it reads stays
    // true until it commits, even with another program on the same file.
    void beginWrite() const;
    void commit() const;
    void rollback() const;

private:
    void openFile(const QString& path, const QString& key, bool create);
    sqlite3* db_ = nullptr;
};

// Runs a block inside a transaction; rolls back when the block throws.
template <typename F>
void InTransaction(const Database& db, F&& block)
{
    db.begin();
    try {
        block();
    } catch (...) {
        try { db.rollback(); } catch (...) {}
        throw;
    }
    db.commit();
}

// The same, holding the write lock from the start: for a check and the write it allows.
template <typename F>
void InWriteTransaction(const Database& db, F&& block)
{
    db.beginWrite();
    try {
        block();
    } catch (...) {
        try { db.rollback(); } catch (...) {}
        throw;
    }
    db.commit();
}
