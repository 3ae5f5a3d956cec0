// Setting up a class server with keyvora-make-db: the tables and the application role made
// once and kept on a second run, the setting file written with that role and never with the
// administrator's password, the teacher password, the role held to reading and adding, and a
// PC's practice file copied over once.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "core/settings.h"
#include "store/store_links.h"
#include "store/account_store.h"
#include "store/database.h"
#include "store/exam_store.h"
#include "store/history_store.h"
#include "store/practice_db.h"
#include "store/postgres_engine.h"
#include "store/server_schema.h"
#include "store/roster_store.h"
#include "store/session_stats_store.h"
#include "support/fakes.h"
#include "support/test_server.h"

// The migration files built into the store library, for making an older server here.
static void RegisterServerSql() { Q_INIT_RESOURCE(server_sql); }

namespace {

QString toolPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/keyvora-make-db"); }

struct Run {
    int exitCode = -1;
    QString out, err;
};

Run runTool(const QStringList& args, const QByteArray& input = {}, const QString& workingFolder = {})
{
    QProcess p;
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(toolPath(), args);
    p.write(input);
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

int count(const Database& db, const QString& table)
{
    return db.query(QStringLiteral("SELECT count(*) FROM ") + table).rows[0][0].toInt();
}

// A fresh database on the test server, and its administrator's connection string.
QString freshDatabase()
{
    static int n = 0;
    const QString name = QStringLiteral("kv_tool_%1_%2").arg(::getpid()).arg(n++);
    Database admin;
    admin.connect(TestServer::adminConninfo(), 10);
    admin.execute(QStringLiteral("CREATE DATABASE %1").arg(name));
    return TestServer::adminConninfo() + QStringLiteral(" dbname=") + name;
}

QString Resource(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool Exists(const Database& db, const QString& sql, const QVariantList& params = {})
{
    return db.query(sql, params).rows.value(0).value(0).toInt() != 0;
}

// A server as the set-up of version 2 left it: the tables the administrator's, functions that
// took the caller's search_path, an old function since dropped, and the trainers' role
// allowed to insert rows and rewrite data blocks; with a row in every table.
void MakeVersionTwoServer(const QString& adminConninfo, const QString& role)
{
    RegisterServerSql();
    const std::shared_ptr<PostgresEngine> engine = PostgresEngine::connect(adminConninfo, 10);
    const Database admin(engine);
    admin.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pgcrypto"));
    engine->executeScript(Resource(QStringLiteral(":/server_sql/001_tables.sql")));
    engine->executeScript(Resource(QStringLiteral(":/server_sql/002_exams.sql")));
    engine->executeScript(QStringLiteral(
        "CREATE TABLE keyvora_schema (version integer NOT NULL); INSERT INTO keyvora_schema VALUES (2);"
        "CREATE FUNCTION keyvora_clear_history(teacher_password text) RETURNS integer LANGUAGE plpgsql "
        "SECURITY DEFINER SET search_path FROM CURRENT AS $f$ BEGIN DELETE FROM 历史记录; RETURN 0; END $f$;"
        "CREATE FUNCTION keyvora_retired(teacher_password text) RETURNS integer LANGUAGE sql "
        "SECURITY DEFINER SET search_path FROM CURRENT AS $f$ SELECT 1 $f$;"
        "CREATE FUNCTION keyvora_notify_session() RETURNS trigger LANGUAGE plpgsql AS $f$ "
        "BEGIN PERFORM pg_notify('keyvora_session', COALESCE(NEW.班级, '')); RETURN NEW; END $f$;"
        "CREATE TRIGGER keyvora_session_recorded AFTER INSERT ON 历史记录 FOR EACH ROW "
        "EXECUTE FUNCTION keyvora_notify_session();"
        "INSERT INTO keyvora_teacher VALUES (1, crypt('老师的密码', gen_salt('bf', 4)));"
        "INSERT INTO 用户 (姓名, 班级) VALUES ('张三', '一班'), ('李四', '一班');"
        "INSERT INTO 历史记录 (会话号, 班级, 姓名, 考试形式) VALUES ('a', '一班', '张三', '台帐录入'), "
        "('b', '一班', '李四', '打地鼠');"
        "INSERT INTO 会话统计 SELECT rowid, 10, 1, 5, 7200, 90 FROM 历史记录 WHERE 会话号 = 'a';"
        "INSERT INTO 按键统计 SELECT rowid, '7', 10, 1 FROM 历史记录 WHERE 会话号 = 'a';"
        "INSERT INTO 数据块 (标题, 数据块) VALUES ('第一本', '1.5 ');"
        "INSERT INTO 考试 (名称, 班级, 练习, 分钟, 次数, 状态) VALUES ('期中', '一班', '台帐录入', 5, 1, 1);"
        "INSERT INTO 考试成绩 (考试序号, 班级, 姓名, 次数, 开始时间) SELECT 序号, '一班', '张三', 1, now() FROM 考试;"));
    admin.execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
    engine->executeScript(QStringLiteral("GRANT SELECT, INSERT ON 用户, 历史记录, 会话统计, 按键统计 TO %1;"
                                         "GRANT SELECT, INSERT, UPDATE ON 数据块 TO %1;"
                                         "GRANT EXECUTE ON FUNCTION keyvora_clear_history(text) TO %1;")
                              .arg(role));
}

}   // namespace

class TestMakeDbServer : public QObject {
    Q_OBJECT
private slots:
    void serverIsSetUpOnceAndTheSettingNamesTheApplicationRole()
    {
        SKIP_WITHOUT_TEST_SERVER();
        const QString admin = freshDatabase();
        QTemporaryDir program;
        TestContext t;
        const Run first = runTool({QStringLiteral("--server"), admin, QStringLiteral("--teacher"), QStringLiteral("张老师"),
                                   program.path()},
                                  "老师的密码啊\n");
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        const QString conf = program.filePath(QLatin1String(kSettingsFileName));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(conf).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        const QString server = ReadSettingValue(program.path(), QLatin1String(kServerKey)).value_or(QString());
        // The trainers' role is the database's own, and the line asks for TLS.
        const QString database = admin.section(QStringLiteral("dbname="), -1).section(' ', 0, 0);
        QVERIFY(server.contains(QStringLiteral("user='%1'").arg(AppRoleFor(database))));
        QVERIFY(server.contains(QStringLiteral("sslmode='verify-full'")));
        const QString adminPassword = TestServer::adminConninfo().section(QStringLiteral("password="), 1).section(' ', 0, 0);
        QVERIFY(!adminPassword.isEmpty());
        QFile stored(conf);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY2(!stored.readAll().contains(adminPassword.toUtf8()), "the administrator's password was stored");
        QVERIFY(!first.out.contains(adminPassword) && !first.err.contains(adminPassword));

        // The teacher logs in by name; a student made by the teacher records a session on
        // their own login; the PC's role changes nothing recorded.
        Database app;
        app.connect(server);
        const std::optional<QString> teacherRole = LoginRoleFor(app, QString(), QStringLiteral("张老师"), true);
        QVERIFY(teacherRole);
        Database teacher;
        teacher.connect(ConnectionStringFor(server, *teacherRole, QStringLiteral("老师的密码啊")));
        NewUser u{QStringLiteral("一班"), QStringLiteral("张三"), QString()};
        const QString slip = FirstPassword();
        QCOMPARE(AddStudentAccount(teacher, u, slip).result, AddUserResult::Added);
        Database student;
        student.connect(ConnectionStringFor(server, *LoginRoleFor(app, u.userClass, u.userName, false), slip));
        ChangeOwnPassword(student, QStringLiteral("张三的新密码"));
        QVERIFY(SendSession(student, OutboxSession{NewSessionId(), HistoryRecord{QStringLiteral("一班"), QStringLiteral("张三"),
                                                                                 QStringLiteral("台帐录入")}, std::nullopt}));
        for (const char* statement : {"DELETE FROM 历史记录", "UPDATE 历史记录 SET 成绩 = 100", "DROP TABLE 历史记录",
                                      "TRUNCATE 历史记录", "SELECT count(*) FROM 历史记录"}) {
            try {
                app.execute(QString::fromUtf8(statement));
                QFAIL(statement);
            } catch (const DatabaseError& e) {
                QCOMPARE(e.kind(), DatabaseFailure::PermissionDenied);
            }
        }
        // A second teacher is one more run; a name taken, a short password: refused.
        const Run another = runTool({QStringLiteral("--server"), admin, QStringLiteral("--teacher"), QStringLiteral("李老师"),
                                     program.path()}, "另一位老师的密码\n");
        QVERIFY2(another.exitCode == 0, qPrintable(another.err));
        QVERIFY(LoginRoleFor(app, QString(), QStringLiteral("李老师"), true));
        for (const auto& [name, password] : {std::pair{"张老师", "老师的密码啊\n"}, std::pair{"王老师", "短\n"}}) {
            const Run refused = runTool({QStringLiteral("--server"), admin, QStringLiteral("--teacher"), QString::fromUtf8(name),
                                         program.path()}, password);
            QVERIFY2(refused.exitCode != 0, name);
        }

        // Run again: the role keeps its password unless asked, and every row stays.
        const Run kept = runTool({QStringLiteral("--server"), admin, program.path()});
        QVERIFY2(kept.exitCode == 0, qPrintable(kept.err));
        QCOMPARE(ReadSettingValue(program.path(), QLatin1String(kServerKey)).value_or(QString()), server);
        const Run second = runTool({QStringLiteral("--server"), admin, QStringLiteral("--new-app-password"), program.path()});
        QVERIFY2(second.exitCode == 0, qPrintable(second.err));
        const QString renewed = ReadSettingValue(program.path(), QLatin1String(kServerKey)).value_or(QString());
        QVERIFY(renewed != server);
        app.connect(renewed);
        QCOMPARE(ReadRoster(app).size(), 1);
        // The teacher made on the first run still logs in and clears.
        teacher.connect(ConnectionStringFor(renewed, *teacherRole, QStringLiteral("老师的密码啊")));
        QCOMPARE(count(teacher, QStringLiteral("历史记录")), 1);
        QCOMPARE(ClearHistory(teacher, QString()), 1);
    }

    // A server of the older version is upgraded by the set-up without losing a row: its
    // tables become the owner role's, its functions are made anew, the retired one is gone,
    // and the trainers' role loses the right to write the tables.
    void olderServerIsUpgradedWithEveryRow()
    {
        SKIP_WITHOUT_TEST_SERVER();
        const QString admin = freshDatabase();
        const QString database = admin.section(QStringLiteral("dbname="), -1).section(' ', 0, 0);
        MakeVersionTwoServer(admin, AppRoleFor(database));
        Database before;
        before.connect(admin);
        const auto counts = [](const Database& db) {
            QStringList n;
            for (const char* table : {"用户", "历史记录", "会话统计", "按键统计", "数据块", "考试", "考试成绩", "keyvora_teacher"})
                n << QString::number(count(db, QString::fromUtf8(table)));
            return n.join(QLatin1Char(' '));
        };
        const QString rows = counts(before);
        QCOMPARE(rows, QStringLiteral("2 2 1 1 1 1 1 1"));

        QTemporaryDir program;
        const Run run = runTool({QStringLiteral("--server"), admin, QStringLiteral("--teacher"), QStringLiteral("张老师"),
                                 program.path()}, "老师的密码啊\n");
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        Database after;
        after.connect(admin);
        QCOMPARE(counts(after), rows);
        QCOMPARE(ServerSchemaVersion(after), kServerSchemaVersion);
        const QString owner = OwnerRoleFor(database), role = AppRoleFor(database);
        QVERIFY(!Exists(after, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() "
                                              "AND tableowner <> ?"),
                        {owner}));
        QVERIFY(!Exists(after, QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'keyvora_retired'")));
        QVERIFY(!Exists(after, QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname LIKE 'keyvora\\_%' AND NOT EXISTS "
                                              "(SELECT 1 FROM unnest(proconfig) c WHERE c LIKE 'search\\_path=%pg\\_temp')")));
        for (const char* table : {"用户", "历史记录", "会话统计", "按键统计", "数据块"})
            QVERIFY2(!Exists(after, QStringLiteral("SELECT has_table_privilege(?::name, ?::text, 'INSERT, UPDATE')::integer"),
                             {role, QString::fromUtf8(table)}),
                     table);
        // The login list shows the rows that were there; the teacher gives them accounts, and
        // an account takes over the sessions recorded under its name before.
        Database app;
        app.connect(ReadServerSetting(program.path()));
        QCOMPARE(ReadRoster(app).size(), 2);
        Database teacher;
        teacher.connect(ConnectionStringFor(ReadServerSetting(program.path()),
                                            *LoginRoleFor(app, QString(), QStringLiteral("张老师"), true),
                                            QStringLiteral("老师的密码啊")));
        const QVector<RosterRowWithoutAccount> waiting = ReadRosterRowsWithoutAccount(teacher);
        QCOMPARE(waiting.size(), 2);
        const qint64 account = MakeStudentAccount(teacher, waiting[0].row, FirstPassword());
        QVERIFY(Exists(after, QStringLiteral("SELECT count(*) FROM 历史记录 WHERE 账号 = ?"), {account}));
        QCOMPARE(ReadRosterRowsWithoutAccount(teacher).size(), 1);
        QCOMPARE(ClearHistory(teacher, QString()), 2);
    }

    // A program table someone else made before the set-up (a student, where the schema was
    // open to everyone) is refused, by name, and nothing is set up.
    void tableOfAnotherOwnerIsRefused()
    {
        SKIP_WITHOUT_TEST_SERVER();
        const QString admin = freshDatabase();
        const QString database = admin.section(QStringLiteral("dbname="), -1).section(' ', 0, 0);
        const QString intruder = database + QStringLiteral("_student");
        {
            Database db;
            db.connect(admin);
            db.execute(QStringLiteral("CREATE ROLE %1").arg(intruder));
            db.execute(QStringLiteral("GRANT CREATE ON SCHEMA public TO %1").arg(intruder));
            db.execute(QStringLiteral("SET ROLE %1").arg(intruder));
            db.execute(QStringLiteral("CREATE TABLE 考试 (序号 bigint)"));
            db.execute(QStringLiteral("RESET ROLE"));
        }
        QTemporaryDir program;
        const Run run = runTool({QStringLiteral("--server"), admin, program.path()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("考试")) && run.err.contains(intruder), qPrintable(run.err));
        Database db;
        db.connect(admin);
        QVERIFY(!db.hasTable(QStringLiteral("keyvora_schema")));
        QVERIFY(!db.hasTable(QStringLiteral("历史记录")));
    }

    // The administrator's connection must ask for a verified TLS connection; without it the
    // set-up changes nothing, unless the administrator says plainly that it is meant.
    void setUpWithoutVerifiedTlsIsRefused_data()
    {
        QTest::addColumn<QString>("sslmode");
        QTest::newRow("none") << QString();
        QTest::newRow("disable") << "disable";
        QTest::newRow("require") << "require";
        QTest::newRow("verify-ca") << "verify-ca";
    }
    void setUpWithoutVerifiedTlsIsRefused()
    {
        QFETCH(QString, sslmode);
        SKIP_WITHOUT_TEST_SERVER();
        const QString admin = freshDatabase();
        const QString database = admin.section(QStringLiteral("dbname="), -1).section(' ', 0, 0);
        QString plain = qEnvironmentVariable("KEYVORA_TEST_SERVER") + QStringLiteral(" dbname=") + database;
        if (!sslmode.isEmpty())
            plain += QStringLiteral(" sslmode=") + sslmode;
        // The authority is known: the certificate would pass, but its name is not checked.
        if (sslmode == QLatin1String("verify-ca"))
            plain += QStringLiteral(" sslrootcert=") + qEnvironmentVariable("KEYVORA_TEST_CA");
        QTemporaryDir program;
        const Run refused = runTool({QStringLiteral("--server"), plain, program.path()});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("sslmode=verify-full")) &&
                     refused.err.contains(QStringLiteral("--insecure-no-tls")),
                 qPrintable(refused.err));
        // The password written on the command line is warned of, and never shown.
        QVERIFY2(refused.err.contains(QStringLiteral("PGPASSWORD")), qPrintable(refused.err));
        const QString adminPassword = plain.section(QStringLiteral("password="), 1).section(' ', 0, 0);
        QVERIFY(!refused.err.contains(adminPassword));
        QVERIFY(!QFile::exists(program.filePath(QLatin1String(kSettingsFileName))));
        Database db;
        db.connect(admin);
        QVERIFY(!db.hasTable(QStringLiteral("keyvora_schema")));

        const Run meant = runTool({QStringLiteral("--server"), plain, QStringLiteral("--insecure-no-tls"), program.path()});
        QVERIFY2(meant.exitCode == 0, qPrintable(meant.err));
        QVERIFY(db.hasTable(QStringLiteral("keyvora_schema")));
    }

    // A set-up that cannot be done says what to fix, as the administrator's to fix (the command
    // line, PGPASSWORD, ~/.pgpass, the server's own settings), and changes nothing; an
    // administrator made as the README says sets the server up.
    void setUpMistakesNameTheirFix_data()
    {
        QTest::addColumn<QString>("mistake");
        QTest::addColumn<QStringList>("says");
        QTest::newRow("wrong password") << "password" << QStringList{QStringLiteral("PGPASSWORD"), QStringLiteral("~/.pgpass")};
        QTest::newRow("no such database") << "database" << QStringList{QStringLiteral("createdb"), QStringLiteral("没有数据库")};
        QTest::newRow("no TLS (Unix socket)") << "socket" << QStringList{QStringLiteral("没有加密"), QStringLiteral("ssl = on")};
        QTest::newRow("owner without CREATEROLE") << "no-createrole" << QStringList{QStringLiteral("CREATEROLE")};
        QTest::newRow("CREATEROLE, not the owner") << "not-owner" << QStringList{QStringLiteral("不属于管理员"), QStringLiteral("OWNER TO")};
        QTest::newRow("as the README makes it") << "readme" << QStringList();
    }
    void setUpMistakesNameTheirFix()
    {
        QFETCH(QString, mistake);
        QFETCH(QStringList, says);
        SKIP_WITHOUT_TEST_SERVER();
        const QString admin = freshDatabase();
        const QString database = admin.section(QStringLiteral("dbname="), -1).section(' ', 0, 0);
        const QString role = database + QStringLiteral("_adm");
        QString conninfo = admin;
        Database postgres;
        postgres.connect(admin, 10);
        const auto asRole = [&] { return ConnectionStringFor(admin, role, QStringLiteral("adm-password")); };
        if (mistake == QLatin1String("password")) {
            conninfo = ConnectionStringFor(admin, ConnectionValue(admin, "user").value_or(QString()), QStringLiteral("wrong"));
        } else if (mistake == QLatin1String("database")) {
            conninfo = admin + QStringLiteral("_missing");
        } else if (mistake == QLatin1String("socket")) {
            // libpq never uses TLS over a Unix socket, whatever sslmode asks.
            conninfo = admin + QStringLiteral(" host=") + QFileInfo(qEnvironmentVariable("KEYVORA_TEST_PGDATA")).path();
        } else {
            const bool createRole = mistake != QLatin1String("no-createrole");
            postgres.execute(QStringLiteral("CREATE ROLE %1 LOGIN %2 PASSWORD 'adm-password'")
                                 .arg(role, createRole ? QStringLiteral("CREATEROLE") : QString()));
            if (mistake != QLatin1String("not-owner"))
                postgres.execute(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(database, role));
            conninfo = asRole();
        }
        QTemporaryDir program;
        const Run run = runTool({QStringLiteral("--server"), conninfo, program.path()});
        if (says.isEmpty()) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            // A second run has nothing to tell but the result: no notice of the server's.
            const Run again = runTool({QStringLiteral("--server"), conninfo, program.path()});
            QVERIFY2(again.exitCode == 0 && !again.err.contains(QLatin1String("NOTICE")), qPrintable(again.err));
            return;
        }
        QCOMPARE(run.exitCode, 1);
        for (const QString& words : says)
            QVERIFY2(run.err.contains(words), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QLatin1String(kSettingsFileName)) && !run.err.contains(QStringLiteral("证书没有通过验证")),
                 qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("班级服务器没有改动")));
        QVERIFY(!QFile::exists(program.filePath(QLatin1String(kSettingsFileName))));
        QVERIFY(!postgres.hasTable(QStringLiteral("keyvora_schema")));
        QVERIFY(!ServerRoleExists(postgres, AppRoleFor(database)));
    }

    // --check tries the PC's set-up as the trainer meets it and tells each thing that works or
    // needs fixing; 0 only when everything works.
    void checkTellsWhatWorksAndWhatToFix_data()
    {
        QTest::addColumn<QString>("mistake");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("all well") << "" << 0 << QStringLiteral("正常：登录名单可以读取");
        QTest::newRow("a wrong password in server=") << "password" << 1 << QStringLiteral("需要处理：训练程序的用户");
        QTest::newRow("a database that is not there") << "database" << 1 << QStringLiteral("需要处理：班级服务器上没有");
        QTest::newRow("KEYVORA_SERVER empty") << "empty" << 0 << QStringLiteral("KEYVORA_SERVER 已设置但是空的");
    }
    void checkTellsWhatWorksAndWhatToFix()
    {
        QFETCH(QString, mistake);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        SKIP_WITHOUT_TEST_SERVER();
        const QString admin = freshDatabase();
        QTemporaryDir program;
        QFile conf(program.filePath(QLatin1String(kSettingsFileName)));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("db_password=check-password\n");
        conf.close();
        QVERIFY(runTool({program.path()}).exitCode == 0);
        QVERIFY(runTool({QStringLiteral("--server"), admin, program.path()}).exitCode == 0);
        const QString server = ReadServerSetting(program.path());
        if (mistake == QLatin1String("password"))
            WriteSettingValue(program.path(), QLatin1String(kServerKey),
                              ConnectionStringFor(server, ConnectionValue(server, "user").value_or(QString()), QStringLiteral("wrong")));
        if (mistake == QLatin1String("database"))
            WriteSettingValue(program.path(), QLatin1String(kServerKey), server + QStringLiteral(" dbname=kv_not_there"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QLatin1String(kServerEnvironmentVariable));
        env.remove(QLatin1String(kPasswordEnvironmentVariable));
        if (mistake == QLatin1String("empty"))
            env.insert(QLatin1String(kServerEnvironmentVariable), QString());
        p.setProcessEnvironment(env);
        p.start(toolPath(), {QStringLiteral("--check"), program.path()});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(out.contains(says), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("正常：练习数据库")), qPrintable(out));
        QCOMPARE(out.contains(QStringLiteral("需要处理")), exitCode != 0);
        QVERIFY(!out.contains(ConnectionValue(server, "password").value_or(QStringLiteral("-"))));
    }

    // A certificate file named relative to the administrator's folder is written from the
    // root: the trainer runs elsewhere.
    void relativeCertificateFileIsStoredAbsolute()
    {
        SKIP_WITHOUT_TEST_SERVER();
        const QString admin = freshDatabase();
        const QFileInfo ca(qEnvironmentVariable("KEYVORA_TEST_CA"));
        if (!ca.exists())
            QSKIP("The test server has no certificate of its own.");
        const QString relative = admin.section(QStringLiteral(" sslrootcert="), 0, 0) + QStringLiteral(" sslrootcert=") +
                                 ca.fileName() + QStringLiteral(" dbname=") +
                                 admin.section(QStringLiteral("dbname="), -1).section(' ', 0, 0);
        QTemporaryDir program;
        const Run run = runTool({QStringLiteral("--server"), relative, program.path()}, {}, ca.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString server = ReadServerSetting(program.path());
        QCOMPARE(ConnectionValue(server, "sslrootcert"), std::optional<QString>(ca.absoluteFilePath()));
        Database app;
        app.connect(server);   // from this test's own folder
    }

    // The setting file is written before the server's password changes: where it cannot be
    // written, the server is left as it was.
    void unwritableProgramFolderChangesNothing()
    {
        SKIP_WITHOUT_TEST_SERVER();
        const QString admin = freshDatabase();
        const QString database = admin.section(QStringLiteral("dbname="), -1).section(' ', 0, 0);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a-file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A folder inside a file: not even root can write there.
        const Run run = runTool({QStringLiteral("--server"), admin, file.fileName() + QStringLiteral("/程序")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("程序")), qPrintable(run.err));
        Database db;
        db.connect(admin);
        QVERIFY(!db.hasTable(QStringLiteral("keyvora_schema")));
        QVERIFY(!ServerRoleExists(db, AppRoleFor(database)));
    }

    void practiceFileIsCopiedOnce()
    {
        SKIP_WITHOUT_TEST_SERVER();
        const QString admin = freshDatabase();
        TestContext t;
        t.openPracticeDatabase();
        const QString programDir = t.dir.path();
        QFile conf(programDir + QLatin1Char('/') + QLatin1String(kSettingsFileName));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("db_password=test-password\n");
        conf.close();
        ::chmod(QFile::encodeName(conf.fileName()).constData(), 0600);
        const Database& local = t.store.gConn;
        NewUser a{QStringLiteral("一班"), QStringLiteral("张三"), QStringLiteral("01")};
        NewUser b{QStringLiteral("一班"), QStringLiteral("李四"), QStringLiteral("02")};
        AddUser(local, a);
        AddUser(local, b);
        InTransaction(local, [&] {
            const HistoryRowKey k = AppendHistory(local, HistoryRecord{QStringLiteral("一班"), QStringLiteral("张三"),
                                                                       QStringLiteral("台帐录入")});
            SessionStatistics s;
            s.keystrokes = 3;
            s.keys[size_t(PadKey::Seven)] = {3, 0};
            s.workSeconds = 2;
            AppendSessionStatistics(local, k, s);
            AppendHistory(local, HistoryRecord{QStringLiteral("一班"), QStringLiteral("李四"), QStringLiteral("打地鼠")});
        });
        local.execute(QStringLiteral("INSERT INTO 数据块 (标题, 数据块) VALUES ('第一本', '1.5 ')"));
        t.store.gConn.close();

        QVERIFY(runTool({QStringLiteral("--server"), admin, programDir}).exitCode == 0);
        for (int run = 0; run < 2; ++run) {
            const Run copy = runTool({QStringLiteral("--server-from"), admin, programDir});
            QVERIFY2(copy.exitCode == 0, qPrintable(copy.err));
            QVERIFY2(copy.out.contains(run == 0 ? QStringLiteral("练习记录 2 条") : QStringLiteral("练习记录 0 条")),
                     qPrintable(copy.out));
        }
        Database app;
        app.connect(admin);
        QCOMPARE(ReadRoster(app).size(), 2);
        QCOMPARE(count(app, QStringLiteral("历史记录")), 2);
        QCOMPARE(count(app, QStringLiteral("会话统计")), 1);
        QCOMPARE(count(app, QStringLiteral("数据块")), 1);
        // The copied students have no accounts yet; a teacher's makes one, and the copied
        // session becomes that student's.
        QCOMPARE(count(app, QStringLiteral("用户 WHERE 账号 IS NULL")), 2);

        // The history cleared, the next session takes row 1 again; and a copy of the file (a
        // cloned disk) records one more on each: every new session is copied, nothing twice.
        const HistoryRecord next{QStringLiteral("一班"), QStringLiteral("张三"), QStringLiteral("传票录入")};
        {
            Database file;
            file.open(t.state.gDbPath, t.state.gDbPassword);
            SetLocalTeacherPassword(file, QStringLiteral("老师"));
            QCOMPARE(ClearHistory(file, QStringLiteral("老师")), 2);
            RecordInPracticeFile(file, next, nullptr);
        }
        QTemporaryDir clone;
        QVERIFY(QDir().mkpath(clone.path() + QStringLiteral("/db")));
        QVERIFY(QFile::copy(conf.fileName(), clone.path() + QLatin1Char('/') + QLatin1String(kSettingsFileName)));
        QVERIFY(QFile::copy(t.state.gDbPath, clone.path() + QStringLiteral("/db/StCkDb.vqd")));
        for (const QString& dir : {programDir, clone.path()}) {
            Database file;
            file.open(dir + QStringLiteral("/db/StCkDb.vqd"), t.state.gDbPassword);
            RecordInPracticeFile(file, next, nullptr);
        }
        for (const auto& [dir, copied] : {std::pair{programDir, 2}, std::pair{clone.path(), 1}}) {
            const Run copy = runTool({QStringLiteral("--server-from"), admin, dir});
            QVERIFY2(copy.exitCode == 0, qPrintable(copy.err));
            QVERIFY2(copy.out.contains(QStringLiteral("练习记录 %1 条").arg(copied)), qPrintable(copy.out));
        }
        QCOMPARE(count(app, QStringLiteral("历史记录")), 5);
    }
};

QTEST_GUILESS_MAIN(TestMakeDbServer)
#include "test_make_db_server.moc"
