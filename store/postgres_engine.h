#pragma once
#include <vector>
// The class server: a PostgreSQL connection through libpq behind DatabaseEngine. The stores
// write `?` placeholders; they become $1, $2, ... here.
#include <memory>
#include <optional>

#include "store/database.h"

struct pg_conn;
struct pg_result;

class PostgresEngine final : public DatabaseEngine {
public:
    // Connects with the connection string as it is; a connect_timeout of `timeoutSeconds` is
    // added when the string has none, and so are keepalives, so that a server gone away is
    // noticed in seconds rather than minutes. Throws DatabaseError.
    static std::shared_ptr<PostgresEngine> connect(const QString& conninfo, int timeoutSeconds);

    ~PostgresEngine() override;
    void run(const QString& sql, const QVariantList& params, QStringList* columns,
             const std::function<bool(const Row&)>& onRow) override;
    int execute(const QString& sql, const QVariantList& params) override;
    qint64 insert(const QString& sql, const QVariantList& params, const QString& keyColumn) override;
    std::optional<qint64> insertNew(const QString& sql, const QVariantList& params, const QString& keyColumn) override;
    void beginWrite() override;
    bool hasTable(const QString& name) override;
    bool hasIndex(const QString& name) override;
    bool isReadOnly() const override { return false; }
    bool isServer() const override { return true; }
    void rekey(const QString& newKey) override;

    // Runs a file of statements as it stands, in one round trip (PQexec): no `?` is
    // rewritten, so `$f$` bodies and `?` inside them reach the server untouched, and nothing
    // is run again after a dropped connection. Throws DatabaseError.
    void executeScript(const QString& sql) override;

    // Lets the connection go when no transaction is open (true then); the next statement
    // connects anew with the same settings. A school's server has room for few connections, so
    // a trainer that sits idle gives its own back. Never for a connection that listens.
    bool release();
    // How many statements this connection has run: unchanged between two looks, it was idle.
    quint64 uses() const { return uses_; }

    // Whether this connection is encrypted with TLS.
    bool sslInUse() const;

    // What the server keeps for a role's password (SCRAM), made here, so that the password
    // itself never travels to the server or into its log.
    QString passwordVerifier(const QString& role, const QString& password);

    // Listens on `channels`; returns the connection's socket, which becomes readable when a
    // notification arrives (for a QSocketNotifier). Throws DatabaseError.
    int listen(const QStringList& channels);
    // Hands on each notification the server has sent (channel, payload); false when the
    // connection is lost.
    bool readNotifications(const std::function<void(const QString& channel, const QString& payload)>& onNotify);

private:
    struct Result {
        pg_result* res = nullptr;
        Result() = default;
        Result(Result&& other) noexcept : res(other.res) { other.res = nullptr; }
        Result(const Result&) = delete;
        ~Result();
    };
    PostgresEngine(pg_conn* conn, std::vector<QByteArray> keys, std::vector<QByteArray> values)
        : conn_(conn), keys_(std::move(keys)), values_(std::move(values)) {}
    // Connects with the settings it was made with. Throws DatabaseError.
    static pg_conn* open(const std::vector<QByteArray>& keys, const std::vector<QByteArray>& values);
    // Connects anew after release().
    void reopen();
    // Runs one statement; throws DatabaseError when it fails.
    Result exec(const QString& sql, const QVariantList& params);
    pg_conn* conn_;
    std::vector<QByteArray> keys_, values_;   // the connection's settings, for reopen()
    quint64 uses_ = 0;
};

// Whether a statement may be sent again after the connection broke under it: BEGIN, and a
// SELECT that calls none of the server's functions. Anything else may have been done.
bool IsSafeToRepeat(const QString& sql);

// `?` placeholders outside quoted texts and names as $1, $2, ...
QString NumberedPlaceholders(const QString& sql);

// The value a connection string gives `key` (sslmode, user, password, dbname, ...); nullopt
// when it gives none or cannot be read.
std::optional<QString> ConnectionValue(const QString& conninfo, const char* key);

// The same connection string with another user and password (and no passfile), quoted so
// that libpq reads every value back as it is.
QString ConnectionStringFor(const QString& conninfo, const QString& user, const QString& password);

// What a failed connection attempt means, from libpq's message.
DatabaseFailure ConnectionFailureOf(const QString& message);
