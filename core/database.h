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

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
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

    // Opens an existing file with the key. Throws DatabaseError when the file is missing,
    // is not a database, or the key is wrong (checked at once by reading the schema).
    void open(const QString& path, const QString& key);
    // Creates a new encrypted file (the file must not exist yet).
    void create(const QString& path, const QString& key);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Runs one statement with `?` parameters bound in order; returns every row.
    QueryResult query(const QString& sql, const QVariantList& params = {}) const;
    // Runs one statement and hands each row to `onRow` as it is read, without keeping
    // them; `onRow` returns false to stop early. For tables too large to hold at once.
    void queryEach(const QString& sql, const QVariantList& params,
                   const std::function<bool(const Row&)>& onRow) const;
    // Runs one statement that returns no rows; returns the number of rows changed.
    int execute(const QString& sql, const QVariantList& params = {}) const;

    void begin() const;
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
