/*
 * Wraps libpq as the class server's engine, turning the program's "?" statements and QVariant
 * values into text-parameter calls and each server failure into a DatabaseError of a
 * DatabaseFailure kind. connect parses the user's connection string, adds timeout, keepalive, name
 * and UTF-8 settings the user left out, and keeps the final keys and values so that release can
 * drop an idle connection and reopen can make it again before the next statement. exec converts
 * placeholders, reopens, runs, and retries once after a dropped connection only for statements
 * IsSafeToRepeat allows. run, execute, insert and insertNew all go through exec. The remaining
 * functions read or rewrite connection strings without connecting.
 */
#include "store/postgres_engine.h"
#include "store/libpq_on_demand.h"
#include "store/database_failure.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <libpq-fe.h>
#include <vector>

namespace {

// Type numbers of the server's built-in types (pg_type.oid), fixed since PostgreSQL 7.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

// libpq may hand back a null message; it becomes an empty string here rather than a crash.
QString text(const char* utf8) { return QString::fromUtf8(utf8 ? utf8 : ""); }

// libpq ends its messages with a line break.
QString connectionMessage(PGconn* conn) { return text(PQerrorMessage(conn)).trimmed(); }

// Exact codes are tested before prefixes: "KV423" also starts with "KV42", so testing the prefix
// first would make it RowRefused instead of Duplicate. Likewise "KV441" reaches RowRefused at the
// KV44 test. Any code matched by nothing, for example "22001", is Other.
DatabaseFailure failureOfState(const QString& state)
{
    if (state == QLatin1String("KV401"))   // raised by the server's teacher check: not a teacher's login
        return DatabaseFailure::WrongTeacherPassword;
    if (state == QLatin1String("KV423"))   // a name the roster holds already
        return DatabaseFailure::Duplicate;
    if (state.startsWith(QLatin1String("KV44")))   // a session kept offline the server does not take so
        return DatabaseFailure::RowRefused;
    if (state.startsWith(QLatin1String("KV43")))   // not this account's to do, or a password to change first
        return DatabaseFailure::PermissionDenied;
    if (state.startsWith(QLatin1String("KV41")))   // an exam's rules, checked by the server's functions
        return DatabaseFailure::ExamRefused;
    if (state.startsWith(QLatin1String("KV42")))   // a text or figure the server's functions refuse
        return DatabaseFailure::RowRefused;
    // The rest are standard SQLSTATE codes: unique violation, insufficient privilege, undefined
    // table or function, class 28 authorization, class 53 resources, serialization failure,
    // deadlock, lock not available, cancelled statement, and classes 08 and 57P for lost or
    // shut-down connections.
    if (state == QLatin1String("23505"))
        return DatabaseFailure::Duplicate;
    if (state == QLatin1String("42501"))
        return DatabaseFailure::PermissionDenied;
    if (state == QLatin1String("42P01") || state == QLatin1String("42883"))
        return DatabaseFailure::MissingTables;   // a table or function the set-up makes
    if (state.startsWith(QLatin1String("28")))
        return DatabaseFailure::LoginRefused;
    if (state.startsWith(QLatin1String("53")))
        return DatabaseFailure::DiskFull;
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03") ||
        state == QLatin1String("57014"))
        return DatabaseFailure::Busy;
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return DatabaseFailure::Unreachable;
    return DatabaseFailure::Other;
}


// A result that failed, as a DatabaseError. A connection that broke meanwhile is Unreachable
// whatever the statement was.
DatabaseError resultError(PGconn* conn, PGresult* res)
{
    const QString message = res ? text(PQresultErrorMessage(res)).trimmed() : connectionMessage(conn);
    // Tested before the state, because a broken connection leaves a state that would otherwise be
    // classified by the statement's own error.
    if (PQstatus(conn) == CONNECTION_BAD)
        return DatabaseError(message.isEmpty() ? connectionMessage(conn) : message, DatabaseFailure::Unreachable);
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    // No result means no SQLSTATE to read, which is treated as the server being unreachable.
    const DatabaseFailure kind = state ? failureOfState(QString::fromLatin1(state)) : DatabaseFailure::Unreachable;
    // The server sends a refusal's code only; its words are the program's.
    if (kind == DatabaseFailure::ExamRefused || kind == DatabaseFailure::RowRefused ||
        (state && QLatin1String(state).startsWith(QLatin1String("KV")) && kind != DatabaseFailure::WrongTeacherPassword)) {
        const QString code = QString::fromLatin1(state);
        const QString words = ServerRefusalText(code);
        return DatabaseError(words.isEmpty() ? QStringLiteral("班级服务器拒绝了这个操作（%1）").arg(code) : words, kind);
    }
    return DatabaseError(message, kind);
}

// Every value is sent as text, its type left for the server to infer from where it stands.
struct Parameters {
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    explicit Parameters(const QVariantList& params)
    {
        // The reserve keeps the byte arrays in place while pointers to their data are collected in
        // values.
        texts.reserve(params.size());
        for (const QVariant& v : params) {
            // A null pointer among libpq's values is sent as SQL NULL; an empty byte array still
            // pads texts so both vectors stay the same length.
            if (!v.isValid() || v.isNull()) {
                texts.emplace_back();
                values.push_back(nullptr);
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Bool:
                // PostgreSQL reads "1" and "0" as boolean true and false, and as numbers where an
                // integer stands.
                texts.push_back(v.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
                break;
            case QMetaType::Float:
            case QMetaType::Double:
                // Seventeen significant digits read back as the same double.
                texts.push_back(QByteArray::number(v.toDouble(), 'g', 17));
                break;
            default:
                texts.push_back(v.toString().toUtf8());
            }
            values.push_back(texts.back().constData());
        }
    }
};

QVariant valueOf(const PGresult* res, int row, int column)
{
    if (PQgetisnull(res, row, column))
        return {};
    const char* v = PQgetvalue(res, row, column);
    switch (PQftype(res, column)) {
    case kBool:
        // Booleans come back as integers 1 or 0, the way the practice file's engine gives them, so
        // toBool and toInt both work on either.
        return QVariant(qlonglong(v[0] == 't' ? 1 : 0));
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(QByteArray(v).toLongLong());
    case kFloat4:
    case kFloat8:
    case kNumeric:
        // numeric is parsed into a double.
        return QVariant(QByteArray(v).toDouble());
    default:
        // Any other type is taken as UTF-8 text with its length from libpq.
        return QVariant(QString::fromUtf8(v, PQgetlength(res, row, column)));
    }
}

}   // namespace

bool IsSafeToRepeat(const QString& sql)
{
    const QString s = sql.trimmed();
    // BEGIN opens nothing yet on the server, so running it again after a reconnect repeats no
    // work.
    if (s.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0)
        return true;
    // A SELECT that calls none of the server's functions (they write: a session, an exam's
    // entry); the version table's name is no call.
    static const QRegularExpression call(QStringLiteral("keyvora_\\w*\\s*\\("));
    // For example "SELECT keyvora_add_session(?)" is refused, while "SELECT * FROM
    // keyvora_version" passes, since no parenthesis follows the name.
    return s.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && !s.contains(call);
}

QString NumberedPlaceholders(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QChar quote;
    // A question mark inside single or double quotes is left as it is. "SELECT ?, '?', ?" becomes
    // "SELECT $1, '?', $2". A doubled quote just closes and reopens the quoted run.
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
            continue;
        }
        out += c;
    }
    return out;
}

DatabaseFailure ConnectionFailureOf(const QString& message)
{
    const auto has = [&](const char* words) { return message.contains(QLatin1String(words), Qt::CaseInsensitive); };
    // Tests run in this order, so the first match decides. "role \"x\" does not exist" is
    // LoginRefused before the database test is reached, and only "database \"x\" ... does not
    // exist" is MissingTables.
    if (has("could not translate host name") || has("Name or service not known"))
        return DatabaseFailure::UnknownHost;
    if (has("certificate") || has("SSL error") || has("server does not support SSL"))
        return DatabaseFailure::CertificateRefused;
    if (has("password") || has("authentication") || has("pg_hba.conf") || has("role \"") ||
        has("permission denied for database"))
        return DatabaseFailure::LoginRefused;
    if (has("database \"") && has("does not exist"))
        return DatabaseFailure::MissingTables;
    return DatabaseFailure::Unreachable;
}

std::shared_ptr<PostgresEngine> PostgresEngine::connect(const QString& conninfo, int timeoutSeconds)
{
    // libpq is loaded on first use; a load problem is thrown before any libpq call.
    if (const QString problem = LibpqLoadProblem(); !problem.isEmpty())
        throw DatabaseError(problem);
    const QByteArray info = conninfo.toUtf8();
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(info.constData(), &parseError);
    if (!options) {
        // libpq's words name the part it could not read, never the password's value.
        const QString why = text(parseError).trimmed();
        PQfreemem(parseError);
        throw DatabaseError(QStringLiteral("班级服务器的连接设置写错了：") + why, DatabaseFailure::Other);
    }
    std::vector<QByteArray> keys, values;
    bool hasTimeout = false, hasKeepalive = false, hasName = false;
    // Only options the user set are copied; the list ends at a null keyword.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QByteArray key(o->keyword);
        hasTimeout |= key == "connect_timeout";
        hasKeepalive |= key.startsWith("keepalives") || key == "tcp_user_timeout";
        hasName |= key == "application_name";
        keys.push_back(key);
        values.emplace_back(o->val);
    }
    PQconninfoFree(options);
    const auto add = [&](const char* key, const QByteArray& value) {
        keys.emplace_back(key);
        values.push_back(value);
    };
    if (!hasTimeout)
        add("connect_timeout", QByteArray::number(qMax(1, timeoutSeconds)));
    if (!hasKeepalive) {
        // Idle 5 s, then two probes 2 s apart: a silent peer is noticed roughly 9 s after traffic
        // stops.
        add("keepalives_idle", "5");
        add("keepalives_interval", "2");
        add("keepalives_count", "2");
        add("tcp_user_timeout", QByteArray::number(qMax(1, timeoutSeconds) * 2000));
    }
    if (!hasName)
        add("application_name", "keyvora");
    // Always added, because the program's text is sent and read as UTF-8.
    add("client_encoding", "UTF8");
    PGconn* conn = open(keys, values);
    // The keys and values are moved into the engine so reopen connects with exactly these
    // settings.
    return std::shared_ptr<PostgresEngine>(new PostgresEngine(conn, std::move(keys), std::move(values)));
}

PGconn* PostgresEngine::open(const std::vector<QByteArray>& keys, const std::vector<QByteArray>& values)
{
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    // PQconnectdbParams takes null-terminated arrays. Its last argument 0 keeps a dbname value
    // from being expanded as a connection string.
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(k.data(), v.data(), 0);
    if (!conn)
        throw DatabaseError(QStringLiteral("out of memory"));
    // A failed connection is finished before throwing, and its message decides the kind through
    // ConnectionFailureOf.
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = connectionMessage(conn);
        PQfinish(conn);
        throw DatabaseError(message, ConnectionFailureOf(message));
    }
    return conn;
}

PostgresEngine::~PostgresEngine()
{
    if (conn_)
        PQfinish(conn_);
}

bool PostgresEngine::release()
{
    // A connection inside a transaction, or already released, is kept, and false tells the caller
    // nothing was closed.
    if (!conn_ || PQtransactionStatus(conn_) != PQTRANS_IDLE)
        return false;
    PQfinish(conn_);
    conn_ = nullptr;
    return true;
}

void PostgresEngine::reopen()
{
    // Only a released connection is made again; a connection that merely broke is handled by
    // exec's reset.
    if (!conn_)
        conn_ = open(keys_, values_);
}

int PostgresEngine::listen(const QStringList& channels)
{
    for (const QString& channel : channels)
        execute(QStringLiteral("LISTEN ") + channel, {});
    // The socket is returned for the caller to watch; readNotifications collects what arrives on
    // it.
    return PQsocket(conn_);
}

bool PostgresEngine::readNotifications(const std::function<void(const QString&, const QString&)>& onNotify)
{
    // False when there is no connection or libpq could not read from the socket.
    if (!conn_ || PQconsumeInput(conn_) == 0)
        return false;
    while (PGnotify* n = PQnotifies(conn_)) {
        const QString channel = QString::fromUtf8(n->relname);
        const QString payload = QString::fromUtf8(n->extra);
        // Channel and payload are copied into QStrings before the notice is freed.
        PQfreemem(n);
        onNotify(channel, payload);
    }
    return true;
}

PostgresEngine::Result::~Result() { PQclear(res); }

PostgresEngine::Result PostgresEngine::exec(const QString& sql, const QVariantList& params)
{
    const QByteArray statement = NumberedPlaceholders(sql).toUtf8();
    const Parameters p(params);
    // Placeholders and parameters are prepared before reopening, so a bad parameter never costs a
    // connection.
    reopen();
    ++uses_;
    // A connection the server dropped (it was restarted, say) is made anew once, when no
    // transaction was open and the statement only reads: a write may have been committed
    // before the connection broke, so it is never run twice here; its caller checks by the
    // row's id whether the server holds it. One known to be broken already is made anew first.
    if (PQstatus(conn_) == CONNECTION_BAD)
        PQreset(conn_);
    // Decided before the statement runs: once it fails, the transaction state no longer tells
    // whether one was open.
    const bool outsideTransaction = PQtransactionStatus(conn_) == PQTRANS_IDLE && IsSafeToRepeat(sql);
    for (int attempt = 0;; ++attempt) {
        Result r;
        r.res = PQexecParams(conn_, statement.constData(), int(p.values.size()), nullptr, p.values.data(), nullptr,
                             nullptr, 0);
        // A null result, as on running out of memory, counts as a fatal error.
        const ExecStatusType status = r.res ? PQresultStatus(r.res) : PGRES_FATAL_ERROR;
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
            return r;
        // Only the first failure is retried, so a server that keeps dropping the connection
        // surfaces as an error.
        if (attempt == 0 && outsideTransaction && PQstatus(conn_) == CONNECTION_BAD) {
            PQreset(conn_);
            if (PQstatus(conn_) == CONNECTION_OK)
                continue;
        }
        throw resultError(conn_, r.res);
    }
}

void PostgresEngine::executeScript(const QString& sql)
{
    const QByteArray script = sql.toUtf8();
    reopen();
    Result r;
    // PQexec without parameters may run several statements separated by semicolons. It has no
    // placeholder conversion and no retry.
    r.res = PQexec(conn_, script.constData());
    const ExecStatusType status = r.res ? PQresultStatus(r.res) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw resultError(conn_, r.res);
}

bool PostgresEngine::sslInUse() const { return conn_ && PQsslInUse(conn_) == 1; }

void PostgresEngine::run(const QString& sql, const QVariantList& params, QStringList* columns,
                         const std::function<bool(const Row&)>& onRow)
{
    const Result r = exec(sql, params);
    const int n = PQnfields(r.res);
    // Column names are appended to what the caller passes in, not replacing it.
    if (columns)
        for (int c = 0; c < n; ++c)
            *columns << text(PQfname(r.res, c));
    const int rows = PQntuples(r.res);
    Row row;
    for (int i = 0; i < rows; ++i) {
        row.clear();
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row << valueOf(r.res, i, c);
        // Returning false from onRow stops the reading; the row buffer is reused for each row.
        if (!onRow(row))
            break;
    }
}

int PostgresEngine::execute(const QString& sql, const QVariantList& params)
{
    const Result r = exec(sql, params);
    // PQcmdTuples gives an empty string for commands without a row count, which reads as 0.
    return QByteArray(PQcmdTuples(r.res)).toInt();
}

qint64 PostgresEngine::insert(const QString& sql, const QVariantList& params, const QString& keyColumn)
{
    qint64 key = 0;
    run(sql + QStringLiteral(" RETURNING ") + keyColumn, params, nullptr, [&](const Row& row) {
        key = row.value(0).toLongLong();
        // Only the first returned key is read; 0 is returned when the statement returned no row.
        return false;
    });
    return key;
}

std::optional<qint64> PostgresEngine::insertNew(const QString& sql, const QVariantList& params,
                                               const QString& keyColumn)
{
    std::optional<qint64> key;
    // On a conflicting row nothing is inserted or returned, so the optional stays empty.
    run(sql + QStringLiteral(" ON CONFLICT DO NOTHING RETURNING ") + keyColumn, params, nullptr, [&](const Row& row) {
        key = row.value(0).toLongLong();
        return false;
    });
    return key;
}

QString PostgresEngine::passwordVerifier(const QString& role, const QString& password)
{
    const QByteArray r = role.toUtf8(), p = password.toUtf8();
    reopen();
    // libpq computes the SCRAM verifier on this side, so the plain password is not sent in the
    // statement; the connection gives the algorithm context.
    char* verifier = PQencryptPasswordConn(conn_, p.constData(), r.constData(), "scram-sha-256");
    if (!verifier)
        throw DatabaseError(connectionMessage(conn_));
    const QString result = QString::fromUtf8(verifier);
    PQfreemem(verifier);
    return result;
}

std::optional<QString> ConnectionValue(const QString& conninfo, const char* key)
{
    const QByteArray info = conninfo.toUtf8();
    PQconninfoOption* options = PQconninfoParse(info.constData(), nullptr);
    if (!options)
        return std::nullopt;
    std::optional<QString> value;
    // An unparsable string or an unset key both give nullopt.
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && qstrcmp(o->keyword, key) == 0)
            value = QString::fromUtf8(o->val);
    PQconninfoFree(options);
    return value;
}

QString ConnectionStringFor(const QString& conninfo, const QString& user, const QString& password)
{
    const QByteArray info = conninfo.toUtf8();
    PQconninfoOption* options = PQconninfoParse(info.constData(), nullptr);
    if (!options)
        throw DatabaseError(QStringLiteral("班级服务器的连接设置写错了"));
    // Values in single quotes, with \ and ' escaped: any value reads back as it is.
    const auto quoted = [](const QString& v) {
        QString q = v;
        // For example O'Brien is written as 'O\'Brien', which libpq reads back unchanged.
        q.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
        return QLatin1Char('\'') + q + QLatin1Char('\'');
    };
    QStringList parts;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        const QByteArray key(o->keyword);
        // The login parts are dropped so the given user and password are the only ones.
        if (!o->val || key == "user" || key == "password" || key == "passfile")
            continue;
        parts << QString::fromLatin1(key) + QLatin1Char('=') + quoted(QString::fromUtf8(o->val));
    }
    PQconninfoFree(options);
    parts << QStringLiteral("user=") + quoted(user) << QStringLiteral("password=") + quoted(password);
    return parts.join(QLatin1Char(' '));
}

// Two trainers adding the same name meet the unique index on 姓名, which refuses the second.
void PostgresEngine::beginWrite() { execute(QStringLiteral("BEGIN"), {}); }

bool PostgresEngine::hasTable(const QString& name)
{
    bool found = false;
    // Only the connection's current schema is searched, so a table of that name elsewhere gives
    // false.
    run(QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = ?"),
        {name}, nullptr, [&](const Row&) {
            found = true;
            return false;
        });
    return found;
}

bool PostgresEngine::hasIndex(const QString& name)
{
    bool found = false;
    run(QStringLiteral("SELECT 1 FROM pg_catalog.pg_indexes WHERE schemaname = current_schema() AND indexname = ?"),
        {name}, nullptr, [&](const Row&) {
            found = true;
            return false;
        });
    return found;
}

void PostgresEngine::rekey(const QString&)
{
    // Always throws: the server's password is not changed through this engine.
    throw DatabaseError(QStringLiteral("班级服务器的密码由服务器管理，不能在这里更改"));
}
