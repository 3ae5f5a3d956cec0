#include "store/sqlite_engine.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include "store/file_key.h"

// The encrypting library's own calls (sqlite3_rekey_v2) are declared only with this.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace {

std::atomic<int> gLockWaitMs{Database::kDefaultLockWaitMs};

QString lastError(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// A text as it was stored. QString::fromUtf8 drops a byte-order mark at the start, so a text
// that begins with U+FEFF (a block imported from a file with a mark on a later line) is
// decoded keeping it.
QString storedText(const char* utf8, int size)
{
    if (size < 3 || std::memcmp(utf8, "\xef\xbb\xbf", 3) != 0)
        return QString::fromUtf8(utf8, size);
    QStringDecoder keepingMark(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return keepingMark.decode(QByteArrayView(utf8, size));
}

// The engine's result code in the program's own terms. `writes`: the statement changes the
// file, so a file the engine cannot open (its journal beside it) means the folder is not
// writable, not that anything is unreadable.
DatabaseFailure failureOf(int rc, bool writes)
{
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return DatabaseFailure::Duplicate;
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseFailure::Busy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return DatabaseFailure::NotADatabase;
    case SQLITE_READONLY:
        return DatabaseFailure::ReadOnly;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return writes ? DatabaseFailure::ReadOnly : DatabaseFailure::Unreadable;
    case SQLITE_IOERR:
        return writes ? DatabaseFailure::Other : DatabaseFailure::Unreadable;
    case SQLITE_FULL:
        return DatabaseFailure::DiskFull;
    default:
        return DatabaseFailure::Other;
    }
}

DatabaseError engineError(sqlite3* db, int rc, bool writes = false)
{
    return DatabaseError(lastError(db), failureOf(rc, writes));
}

// The key cannot be bound as a parameter: quote it as an SQL string literal.
QString quoted(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void bindAll(sqlite3* db, sqlite3_stmt* stmt, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        int rc = SQLITE_OK;
        const int index = i + 1;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(stmt, index);
        } else {
            switch (v.typeId()) {
            // Every whole-number kind: a `long` or an unsigned short bound as
            // text would compare as text where no column gives it a number's affinity.
            case QMetaType::Int:
            case QMetaType::Short:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::UShort:
            case QMetaType::ULong:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
                break;
            case QMetaType::Float:
            case QMetaType::Double:
                rc = sqlite3_bind_double(stmt, index, v.toDouble());
                break;
            default: {
                const QByteArray utf8 = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            throw engineError(db, rc);
    }
}

}   // namespace

PracticeFileHold::~PracticeFileHold()
{
    if (fd_ >= 0)
        ::close(fd_);   // the lock goes with it
}

PracticeFileHold& PracticeFileHold::operator=(PracticeFileHold&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

PracticeFileHold PracticeFileHold::shared(const QString& path)
{
    PracticeFileHold hold;
    hold.fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (hold.fd_ >= 0 && ::flock(hold.fd_, LOCK_SH | LOCK_NB) != 0) {
        ::close(hold.fd_);
        hold.fd_ = -1;
    }
    return hold;
}

std::optional<PracticeFileHold> PracticeFileHold::alone(const QString& path)
{
    PracticeFileHold hold;
    hold.fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (hold.fd_ >= 0 && ::flock(hold.fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return std::nullopt;
        ::close(hold.fd_);
        hold.fd_ = -1;
    }
    return hold;
}

void SqliteEngine::setLockWait(int milliseconds) { gLockWaitMs = qMax(0, milliseconds); }
int SqliteEngine::lockWait() { return gLockWaitMs; }

namespace {
// What lies at `path` before the engine is asked: a missing file and a folder that may not
// be looked into are different troubles for the user.
void checkExistingFile(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw DatabaseError(QStringLiteral("找不到数据库文件：") + path, DatabaseFailure::NotFound);
        throw DatabaseError(QStringLiteral("无法读取数据库文件：") + path + QStringLiteral("（") +
                                QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral("）"),
                            DatabaseFailure::Unreadable);
    }
    if (!S_ISREG(st.st_mode))
        throw DatabaseError(QStringLiteral("找不到数据库文件：") + path, DatabaseFailure::NotFound);
    // The engine would take an empty file for a new database and quietly open it.
    if (st.st_size == 0)
        throw DatabaseError(QStringLiteral("文件是空的，不是数据库：") + path, DatabaseFailure::NotADatabase);
}
}   // namespace

std::shared_ptr<SqliteEngine> SqliteEngine::open(const QString& path, const QString& key, bool create)
{
    if (create && QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("文件已存在：") + path);
    if (!create)
        checkExistingFile(path);
    // An empty key leaves the file unencrypted.
    if (create && key.isEmpty())
        throw DatabaseError(QStringLiteral("数据库密码不能为空"));
    // An existing file is opened with its key derived here (the slow part of starting, done
    // in a third of the library's time); a file this key does not open, made with other key
    // settings, is tried once more with the password as it stands.
    if (!create) {
        if (std::optional<QByteArray> raw = RawFileKey(path, key.toUtf8())) {
            const QString rawKey = QString::fromLatin1(*raw);
            OPENSSL_cleanse(raw->data(), size_t(raw->size()));
            try {
                return openWithKey(path, rawKey, false);
            } catch (const DatabaseError& e) {
                if (e.kind() != DatabaseFailure::NotADatabase)
                    throw;
            }
        }
    }
    return openWithKey(path, key, create);
}

std::shared_ptr<SqliteEngine> SqliteEngine::openWithKey(const QString& path, const QString& key, bool create)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const DatabaseError error = db ? engineError(db, rc, create) : DatabaseError(QStringLiteral("out of memory"));
        sqlite3_close(db);
        throw error;
    }
    std::shared_ptr<SqliteEngine> engine(new SqliteEngine(db));
    engine->hold_ = PracticeFileHold::shared(path);
    sqlite3_extended_result_codes(db, 1);   // tells a duplicate apart from other refusals
    // A second copy of the trainer on the same file briefly holds the lock; wait for it
    // rather than failing a history insert at once.
    sqlite3_busy_timeout(db, gLockWaitMs);
    engine->execute(QStringLiteral("PRAGMA key = ") + quoted(key), {});
    // Proof that the encrypting library is the one linked: plain SQLite has no such pragma
    // and would silently write the file in plaintext.
    bool ciphered = false;
    engine->run(QStringLiteral("PRAGMA cipher_version"), {}, nullptr, [&](const Row&) {
        ciphered = true;
        return false;
    });
    if (!ciphered)
        throw DatabaseError(QStringLiteral("数据库加密不可用"));
    // A wrong key or a file that is not a database shows only when the schema is read.
    engine->run(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, nullptr, [](const Row&) { return true; });
    return engine;
}

SqliteEngine::~SqliteEngine() { sqlite3_close_v2(db_); }

bool SqliteEngine::isReadOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

void SqliteEngine::rekey(const QString& newKey)
{
    // An empty key would write the whole file out unencrypted.
    if (newKey.isEmpty())
        throw DatabaseError(QStringLiteral("数据库密码不能为空"));
    const QByteArray key = newKey.toUtf8();
    const int rc = sqlite3_rekey_v2(db_, "main", key.constData(), key.size());
    if (rc != SQLITE_OK)
        throw engineError(db_, rc, true);
}

namespace {
Row readRow(sqlite3_stmt* stmt, int n)
{
    Row row;
    row.reserve(n);
    for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            row << QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, c)));
            break;
        case SQLITE_FLOAT:
            row << QVariant(sqlite3_column_double(stmt, c));
            break;
        case SQLITE_NULL:
            row << QVariant();
            break;
        default:
            row << QVariant(storedText(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                       sqlite3_column_bytes(stmt, c)));
        }
    }
    return row;
}
}   // namespace

// Prepares, binds and steps one statement; the column names go to `columns` when given.
static void runOn(sqlite3* db, const QString& sql, const QVariantList& params, QStringList* columns,
                const std::function<bool(const Row&)>& onRow)
{
    if (!db)
        throw DatabaseError(QStringLiteral("数据库未打开"));
    Statement s;
    const QByteArray text = sql.toUtf8();
    const int prepared = sqlite3_prepare_v2(db, text.constData(), text.size(), &s.stmt, nullptr);
    if (prepared != SQLITE_OK)
        throw engineError(db, prepared);
    if (!s.stmt)
        return;   // only whitespace or a comment
    // A statement run inside a transaction (COMMIT among them, which the engine calls
    // read-only) fails as a write: the disk it could not write to is what the user must hear of.
    const bool writes = sqlite3_stmt_readonly(s.stmt) == 0 || sqlite3_get_autocommit(db) == 0;
    bindAll(db, s.stmt, params);
    const int n = sqlite3_column_count(s.stmt);
    if (columns)
        for (int c = 0; c < n; ++c)
            *columns << QString::fromUtf8(sqlite3_column_name(s.stmt, c));
    for (;;) {
        const int rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw engineError(db, rc, writes);
        if (!onRow(readRow(s.stmt, n)))
            break;
    }
}

void SqliteEngine::run(const QString& sql, const QVariantList& params, QStringList* columns,
                       const std::function<bool(const Row&)>& onRow)
{
    runOn(db_, sql, params, columns, onRow);
}

int SqliteEngine::execute(const QString& sql, const QVariantList& params)
{
    runOn(db_, sql, params, nullptr, [](const Row&) { return true; });
    return sqlite3_changes(db_);
}

qint64 SqliteEngine::insert(const QString& sql, const QVariantList& params, const QString&)
{
    // The same connection, straight after the insert: the key of the row just added.
    execute(sql, params);
    return sqlite3_last_insert_rowid(db_);
}

std::optional<qint64> SqliteEngine::insertNew(const QString& sql, const QVariantList& params, const QString&)
{
    // "INSERT INTO ..." becomes "INSERT OR IGNORE INTO ...".
    const QString ignoring = QStringLiteral("INSERT OR IGNORE") + sql.mid(6);
    if (execute(ignoring, params) == 0)
        return std::nullopt;
    return sqlite3_last_insert_rowid(db_);
}

void SqliteEngine::beginWrite() { execute(QStringLiteral("BEGIN IMMEDIATE"), {}); }

void SqliteEngine::executeScript(const QString& sql)
{
    const QByteArray script = sql.toUtf8();
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, script.constData(), nullptr, nullptr, &message);
    sqlite3_free(message);   // the same text as sqlite3_errmsg, which engineError reads
    if (rc != SQLITE_OK)
        throw engineError(db_, rc, true);
}

bool SqliteEngine::hasObject(const QString& type, const QString& name)
{
    bool found = false;
    runOn(db_, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?"), {type, name}, nullptr,
          [&](const Row&) {
              found = true;
              return false;
          });
    return found;
}

bool SqliteEngine::hasTable(const QString& name) { return hasObject(QStringLiteral("table"), name); }
bool SqliteEngine::hasIndex(const QString& name) { return hasObject(QStringLiteral("index"), name); }
