#pragma once
// The throwaway PostgreSQL server that ./test.sh starts for the server tests. Its
// administrator's connection string comes in KEYVORA_TEST_SERVER; each test makes a database
// of its own on it, set up as keyvora-make-db sets one up, with an application role of its
// own (roles belong to the whole server, and tests run side by side).
#include <QAtomicInt>
#include <QString>
#include <QTest>
#include <unistd.h>

#include "store/database.h"
#include "store/history_store.h"
#include "store/outbox.h"
#include "store/postgres_engine.h"
#include "store/server_schema.h"
#include "store/session_stats_store.h"

#define SKIP_WITHOUT_TEST_SERVER()                                                                               \
    do {                                                                                                         \
        if (TestServer::adminConninfo().isEmpty())                                                               \
            QSKIP("No test PostgreSQL server: KEYVORA_TEST_SERVER is not set. ./test.sh starts one for these tests."); \
    } while (false)

struct TestServer {
    // Over TLS, checked against the test server's own certificate, when ./test.sh made one.
    static QString adminConninfo()
    {
        const QString conninfo = qEnvironmentVariable("KEYVORA_TEST_SERVER");
        const QString ca = qEnvironmentVariable("KEYVORA_TEST_CA");
        if (conninfo.isEmpty() || ca.isEmpty())
            return conninfo;
        return conninfo + QStringLiteral(" sslmode=verify-full sslrootcert=") + ca;
    }

    QString name;              // the database's and the role's name
    QString adminConninfo_;    // the administrator, on this database
    QString appConninfo;       // the application role, on this database
    QString appPassword;

    // A new database with the practice tables and an application role that may do what the
    // trainers do. Throws DatabaseError.
    TestServer()
    {
        static QAtomicInt counter;
        name = QStringLiteral("kv_%1_%2").arg(::getpid()).arg(counter.fetchAndAddRelaxed(1));
        Database admin;
        admin.connect(adminConninfo(), 10);
        admin.execute(QStringLiteral("CREATE DATABASE %1").arg(name));
        adminConninfo_ = adminConninfo() + QStringLiteral(" dbname=") + name;
        const std::shared_ptr<PostgresEngine> engine = PostgresEngine::connect(adminConninfo_, 10);
        appPassword = GeneratedPassword();
        SetUpServerSchema(engine, name, engine->passwordVerifier(name, appPassword));
        appConninfo = ConnectionStringFor(adminConninfo_, name, appPassword);
    }

    Database admin() const
    {
        Database db;
        db.connect(adminConninfo_, 10);
        return db;
    }
    Database app() const
    {
        Database db;
        db.connect(appConninfo, 10);
        return db;
    }
};

// One session recorded as the trainer records it on either engine: on the practice file the
// row and its figures in one transaction, on the class server through the function its
// trainers' role is given (as the outbox sends it). The row's key.
inline HistoryRowKey RecordSession(const Database& db, const HistoryRecord& record,
                                   const std::optional<SessionStatistics>& figures = std::nullopt)
{
    if (db.isServer()) {
        const OutboxSession s{NewSessionId(), record, figures};
        SendSession(db, s);
        return db.query(QStringLiteral("SELECT rowid FROM 历史记录 WHERE 会话号 = ?"), {s.id})
            .rows.value(0).value(0).toLongLong();
    }
    HistoryRowKey row = 0;
    InTransaction(db, [&] {
        row = AppendHistory(db, record);
        if (figures)
            AppendSessionStatistics(db, row, *figures);
    });
    return row;
}
