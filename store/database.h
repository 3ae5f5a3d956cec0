#pragma once
// Every statement of the program goes through this class: a query with bound parameters
// that returns rows, an execute, a transaction. Behind it lies one of two engines: the
// encrypted practice file on this PC (SQLCipher) or the class server (PostgreSQL). What the
// engines do differently (placeholders, numbering of new rows, error codes) stays in their
// own files; the stores write `?` placeholders and the same table and column names for both.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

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
    // The class server:
    Unreachable,          // no answer at the address (stopped, refused, timed out, gone meanwhile)
    UnknownHost,          // the host name is not known
    LoginRefused,         // wrong user or password, or the server does not let this PC in
    CertificateRefused,   // the server's TLS certificate did not pass the check asked for
    PermissionDenied,     // the server's rules do not allow this statement to this user
    MissingTables,        // the server has no practice tables (not set up)
    WrongTeacherPassword, // the teacher password given for a change of recorded rows is not the one set
    ExamRefused,          // an exam's rules refused the change or the entry; the message says why, in Chinese
    RowRefused,           // the server's checks refused a text or a figure for good; the message says which, in Chinese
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

// One open connection of one engine. Only the two engine files implement it.
class DatabaseEngine {
public:
    virtual ~DatabaseEngine() = default;
    // Runs one statement with `?` parameters; hands each row to onRow (false stops early);
    // the column names go to `columns` when given.
    virtual void run(const QString& sql, const QVariantList& params, QStringList* columns,
                     const std::function<bool(const Row&)>& onRow) = 0;
    // Runs one statement that returns no rows; the number of rows it changed.
    virtual int execute(const QString& sql, const QVariantList& params) = 0;
    // Runs an INSERT of one row and returns the value the engine gave its key column.
    virtual qint64 insert(const QString& sql, const QVariantList& params, const QString& keyColumn) = 0;
    // The same, but a row that a unique rule already holds is left out: nullopt then.
    virtual std::optional<qint64> insertNew(const QString& sql, const QVariantList& params,
                                            const QString& keyColumn) = 0;
    virtual void beginWrite() = 0;
    // Runs a script of statements as it stands: no parameters, no rewriting of any kind.
    virtual void executeScript(const QString& sql) = 0;
    virtual bool hasTable(const QString& name) = 0;
    virtual bool hasIndex(const QString& name) = 0;
    virtual bool isReadOnly() const = 0;
    virtual bool isServer() const = 0;
    virtual void rekey(const QString& newKey) = 0;
};

class Database {
public:
    Database() = default;
    explicit Database(std::shared_ptr<DatabaseEngine> engine) : engine_(std::move(engine)) {}
    ~Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept = default;
    Database& operator=(Database&& other) noexcept = default;

    // How long a statement on the practice file waits for another program's lock before it
    // fails as Busy; taken by connections opened afterwards. A second copy of the trainer
    // holds it only briefly.
    static constexpr int kDefaultLockWaitMs = 3000;
    static void setLockWait(int milliseconds);
    static int lockWait();

    // Opens an existing practice file with the key. Throws DatabaseError when the file is
    // missing, is not a database, or the key is wrong (checked at once by reading the schema).
    // A file that cannot be written is opened for reading only: see isReadOnly().
    void open(const QString& path, const QString& key);
    // Creates a new encrypted file (the file must not exist yet).
    void create(const QString& path, const QString& key);
    // Connects to the class server with a libpq connection string, taken as it is. Gives up
    // after `timeoutSeconds` unless the string sets its own connect_timeout. Throws
    // DatabaseError (Unreachable, UnknownHost, LoginRefused, CertificateRefused, ...).
    void connect(const QString& conninfo, int timeoutSeconds = kServerTimeoutSeconds);
    static constexpr int kServerTimeoutSeconds = 3;

    // A second handle on the same open connection, for a part of the program that must keep
    // it whichever slot the first one moves to. Same thread only.
    Database share() const { return Database(engine_); }

    void close() { engine_.reset(); }
    bool isOpen() const { return engine_ != nullptr; }
    // True when the file itself could be opened for reading only.
    bool isReadOnly() const { return engine_ && engine_->isReadOnly(); }
    // True for the class server.
    bool isServer() const { return engine_ && engine_->isServer(); }
    // On the class server: what it keeps for `role`'s password (SCRAM-SHA-256), made here on
    // the PC, so that the password itself never travels. Throws DatabaseError.
    QString passwordVerifier(const QString& role, const QString& password) const;
    // On the class server: lets the connection go when no transaction is open (true then);
    // the next statement connects anew. `statementsRun` tells whether it was used meanwhile.
    // Nothing on the practice file.
    bool releaseConnection() const;
    quint64 statementsRun() const;
    // Encrypts the whole file with a new key, in one transaction: afterwards only the new
    // key opens it. Throws DatabaseError; then the old key still opens it. Files only.
    void rekey(const QString& newKey) const;

    // Runs one statement with `?` parameters bound in order; returns every row.
    QueryResult query(const QString& sql, const QVariantList& params = {}) const;
    // Runs one statement and hands each row to `onRow` as it is read, without keeping
    // them; `onRow` returns false to stop early. For tables too large to hold at once.
    void queryEach(const QString& sql, const QVariantList& params,
                   const std::function<bool(const Row&)>& onRow) const;
    // Runs one statement that returns no rows; returns the number of rows changed.
    int execute(const QString& sql, const QVariantList& params = {}) const;
    // Runs an INSERT of one row; returns the key the engine gave it in `keyColumn`.
    qint64 insert(const QString& sql, const QVariantList& params, const QString& keyColumn) const;
    // Runs an INSERT of one row (written plainly, "INSERT INTO ..."), leaving it out when a
    // unique rule of the table already holds such a row; its key, or nullopt when left out.
    std::optional<qint64> insertNew(const QString& sql, const QVariantList& params, const QString& keyColumn) const;
    // Runs a script of one or more statements exactly as written, through the engine's own
    // exec (no `?` parameters, no rewriting): for the schema's migration files.
    void executeScript(const QString& sql) const;

    // Whether a table or an index of that name is there.
    bool hasTable(const QString& name) const;
    bool hasIndex(const QString& name) const;

    void begin() const;
    // Begins a transaction that takes the write lock at once, so that what it reads stays
    // true until it commits, even with another program on the same file.
    void beginWrite() const;
    void commit() const;
    void rollback() const;

private:
    DatabaseEngine& engine() const;
    // Shared only so that a Database can be held (and destroyed) where the engines are not
    // linked, as in the session record; it is never copied.
    std::shared_ptr<DatabaseEngine> engine_;
};

// Runs a block inside a transaction; rolls back when the block throws. With `writeLock` the
// transaction holds the write lock from the start.
template <typename F>
void RunInTransaction(const Database& db, bool writeLock, F&& block)
{
    if (writeLock)
        db.beginWrite();
    else
        db.begin();
    try {
        block();
    } catch (...) {
        try { db.rollback(); } catch (...) {}
        throw;
    }
    db.commit();
}

template <typename F>
void InTransaction(const Database& db, F&& block)
{
    RunInTransaction(db, false, std::forward<F>(block));
}

// The same, holding the write lock from the start: for a check and the write it allows.
template <typename F>
void InWriteTransaction(const Database& db, F&& block)
{
    RunInTransaction(db, true, std::forward<F>(block));
}
