#pragma once
// The throwaway PostgreSQL server that ./test.sh starts for the server tests. Its
// administrator's connection string comes in KEYVORA_TEST_SERVER; each test makes a database
// of its own on it, set up as keyvora-make-db sets one up, with an application role of its
// own (roles belong to the whole server, and tests run side by side).
#include <QAtomicInt>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QTest>
#include <unistd.h>

#include "store/account_store.h"
#include "store/database.h"
#include "store/history_store.h"
#include "store/outbox.h"
#include "store/postgres_engine.h"
#include "store/roster_store.h"
#include "store/server_schema.h"
#include "store/session_stats_store.h"

#define SKIP_WITHOUT_TEST_SERVER()                                                                               \
    do {                                                                                                         \
        if (TestServer::adminConninfo().isEmpty())                                                               \
            QSKIP("No test PostgreSQL server: KEYVORA_TEST_SERVER is not set. ./test.sh starts one for these tests."); \
    } while (false)

struct TestServer;

// The servers alive in this test, by database: RecordSession finds the student's own login
// through it.
inline QHash<QString, TestServer*>& LiveTestServers()
{
    static QHash<QString, TestServer*> servers;
    return servers;
}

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

    // The password every student made here chooses at the first login.
    static QString studentPassword() { return QStringLiteral("学生的密码123"); }

    QString name;              // the database's and the PC role's name
    QString adminConninfo_;    // the administrator, on this database
    QString appConninfo;       // the PC's own role (the setting file's server=), on this database
    QString appPassword;
    QString teacherConninfo;   // the teacher 测试教师's login
    QString teacherPassword;
    QHash<QString, QString> studentConninfo;   // "班级\n姓名" -> that student's login

    // A new database with the practice tables, the PC's role and one teacher, set up as
    // keyvora-make-db sets one up. Throws DatabaseError.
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
        teacherPassword = GeneratedPassword();
        teacherConninfo =
            ConnectionStringFor(adminConninfo_, MakeTeacherAccount(engine, QStringLiteral("测试教师"), teacherPassword),
                                teacherPassword);
        LiveTestServers().insert(name, this);
    }
    ~TestServer() { LiveTestServers().remove(name); }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    Database admin() const { return connect(adminConninfo_); }
    Database app() const { return connect(appConninfo); }
    Database teacher() const { return connect(teacherConninfo); }

    // A student on the roster with an account, logged in with the first password changed to
    // studentPassword(); made by the teacher the first time it is asked for.
    QString studentLogin(const QString& userClass, const QString& userName, const QString& number = {})
    {
        const QString key = userClass + QLatin1Char('\n') + userName;
        if (const auto it = studentConninfo.constFind(key); it != studentConninfo.constEnd())
            return *it;
        const Database t = teacher();
        NewUser u{userClass, userName, number};
        const QString first = FirstPassword();
        const AddedAccount added = AddStudentAccount(t, u, first);
        if (added.result != AddUserResult::Added)
            throw DatabaseError(QStringLiteral("test student not added: ") + userName);
        const QString role = t.query(QStringLiteral("SELECT 角色 FROM 账号 WHERE 序号 = ?"), {added.id})
                                 .rows.value(0).value(0).toString();
        ChangeOwnPassword(connect(ConnectionStringFor(adminConninfo_, role, first)), studentPassword());
        return studentConninfo[key] = ConnectionStringFor(adminConninfo_, role, studentPassword());
    }
    Database student(const QString& userClass, const QString& userName)
    {
        return connect(studentLogin(userClass, userName));
    }

    static Database connect(const QString& conninfo)
    {
        Database db;
        db.connect(conninfo, 10);
        return db;
    }
};

// The server `db` is a connection to, when it is one of this test's.
inline TestServer* TestServerOf(const Database& db)
{
    if (!db.isServer())
        return nullptr;
    return LiveTestServers().value(db.query(QStringLiteral("SELECT current_database()")).rows.value(0).value(0).toString());
}

// A student added as the trainer adds one: on the practice file by name, on the class server
// with an account (made by the teacher, as TestServer::studentLogin).
inline AddUserResult AddTestStudent(const Database& db, NewUser& user)
{
    TestServer* server = TestServerOf(db);
    if (!server)
        return AddUser(db, user);
    const Database t = server->teacher();
    const QVector<RosterEntry> before = ReadRoster(t);
    user.userName = TrimmedRosterText(user.userName);
    user.userClass = TrimmedRosterText(user.userClass);
    user.studentNumber = TrimmedRosterText(user.studentNumber);
    if (!IsAcceptableNewUser(user))
        return AddUserResult::BadName;
    for (const RosterEntry& e : before)
        if (e.userName == user.userName)
            return AddUserResult::Duplicate;
    server->studentLogin(user.userClass, user.userName, user.studentNumber);
    return AddUserResult::Added;
}

// One session recorded as the trainer records it on either engine: on the practice file the
// row and its figures in one transaction, on the class server through the function, on the
// student's own login (as the outbox sends it). The row's key.
inline HistoryRowKey RecordSession(const Database& db, const HistoryRecord& record,
                                   const std::optional<SessionStatistics>& figures = std::nullopt)
{
    if (db.isServer()) {
        const OutboxSession s{NewSessionId(), record, figures};
        TestServer* server = TestServerOf(db);
        if (server)
            SendSession(server->student(record.userClass, record.userName), s);
        else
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
