#include "store/class_server_setup.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include "core/settings.h"
#include "store/data_block_store.h"
#include "store/database.h"
#include "store/database_failure.h"
#include "store/history_store.h"
#include "store/outbox.h"
#include "store/postgres_engine.h"
#include "store/practice_schema.h"
#include "store/roster_store.h"
#include "store/server_schema.h"
#include "store/session_stats_store.h"

namespace {

ServerSetUpResult Failed(const QString& what, const DatabaseError& e) { return {false, DatabaseFailureMessage(what, e)}; }

// The practice file's own id, made the first time it is asked for: history rows copied from
// two PCs never share an id, and the same row copied twice always has the same one.
QString FileId(const Database& local)
{
    QString id;
    InWriteTransaction(local, [&] {
        if (!local.hasTable(QStringLiteral("本机")))
            AddMissingPracticeSchema(local);   // a file that could not be upgraded when it was opened
        const QueryResult r = local.query(QStringLiteral("SELECT 编号 FROM 本机 LIMIT 1"));
        if (!r.rows.isEmpty()) {
            id = r.rows[0][0].toString();
            return;
        }
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        local.execute(QStringLiteral("INSERT INTO 本机 (编号) VALUES (?)"), {id});
    });
    return id;
}

// The connection is not encrypted: the server has no TLS, or libpq went through a Unix socket,
// where it never uses TLS.
QString NoTlsProblem()
{
    return QStringLiteral("与班级服务器的连接没有加密：服务器没有开启 TLS，或者连接字符串的 host 是本机的 Unix 套接字目录。"
                          "请在服务器的 postgresql.conf 中设置 ssl = on、ssl_cert_file 和 ssl_key_file 并重启服务器，"
                          "连接字符串的 host 写服务器证书上的名称；只在本机测试时可加 --insecure-no-tls");
}

// Why the administrator's connection failed, told as the administrator's to fix: the
// connection string on the command line, PGPASSWORD or ~/.pgpass, the server's own settings;
// never a PC's setting file, which the set-up does not read for it.
QString AdminConnectionProblem(const QString& conninfo, const DatabaseError& e)
{
    const QString detail = QStringLiteral("（") + e.message() + QStringLiteral("）");
    const QString user = ConnectionValue(conninfo, "user").value_or(QStringLiteral("（连接字符串中的 user）"));
    if (e.message().contains(QLatin1String("server does not support SSL")))
        return NoTlsProblem() + detail;
    switch (e.kind()) {
    case DatabaseFailure::LoginRefused:
        if (e.message().contains(QLatin1String("pg_hba.conf")))
            return QStringLiteral("班级服务器的 pg_hba.conf 不允许管理员 %1 从这台电脑登录：请在服务器的 pg_hba.conf 中为它加一行 "
                                  "hostssl ... scram-sha-256，再让服务器重新读取设置（pg_ctl reload）")
                       .arg(user) + detail;
        return QStringLiteral("班级服务器拒绝了管理员 %1 的登录：用户名或密码不对。请检查命令行连接字符串中的 user，以及管理员的密码"
                              "（环境变量 PGPASSWORD，或 ~/.pgpass 中与这台服务器相符的一行）")
                   .arg(user) + detail;
    case DatabaseFailure::MissingTables: {
        // At connecting, the one thing missing can be the database itself.
        const QString database = QRegularExpression(QStringLiteral("database \"([^\"]*)\" does not exist"))
                                     .match(e.message()).captured(1);
        return QStringLiteral("班级服务器上没有数据库 %1：请先在服务器上建立它（例如以 postgres 用户运行 createdb -O %2 %1），"
                              "或改正连接字符串中的 dbname")
                   .arg(database.isEmpty() ? QStringLiteral("（连接字符串中的 dbname）") : database, user) + detail;
    }
    case DatabaseFailure::CertificateRefused:
        return QStringLiteral("班级服务器的证书没有通过验证：请检查连接字符串中的 sslrootcert（签发服务器证书的机构的证书文件），"
                              "以及 host 是否与证书上的名称一致") + detail;
    case DatabaseFailure::UnknownHost:
        return QStringLiteral("找不到班级服务器这台主机：请检查连接字符串中的 host") + detail;
    case DatabaseFailure::Unreachable:
        return QStringLiteral("班级服务器没有应答：请检查服务器是否开着、网络是否连通，以及连接字符串中的 host 和 port") + detail;
    default:
        return FailureText(e);
    }
}

// The administrator's connection for the set-up and the copy: over verified TLS unless
// insecureNoTls; the server's notices ("already exists, skipping") kept to itself.
struct AdminConnection {
    std::shared_ptr<PostgresEngine> engine;
    QString problem;   // why there is none
};
AdminConnection ConnectAsAdministrator(const QString& conninfo, bool insecureNoTls)
{
    AdminConnection c;
    try {
        c.engine = PostgresEngine::connect(conninfo, 10);
    } catch (const DatabaseError& e) {
        c.problem = AdminConnectionProblem(conninfo, e);
        return c;
    }
    if (!insecureNoTls && !c.engine->sslInUse()) {
        c.engine.reset();
        c.problem = NoTlsProblem();
        return c;
    }
    try {
        Database(c.engine).execute(QStringLiteral("SET client_min_messages = warning"));
    } catch (const DatabaseError& e) {
        c.engine.reset();
        c.problem = AdminConnectionProblem(conninfo, e);
    }
    return c;
}

// The connection string with its certificate files named from the root: libpq reads a
// relative one from the folder it runs in, which for the trainer is not the administrator's.
// A later key=value overrides an earlier one.
QString WithAbsoluteFiles(const QString& conninfo)
{
    QString out = conninfo;
    for (const char* key : {"sslrootcert", "sslcrl", "sslcert", "sslkey"}) {
        const std::optional<QString> file = ConnectionValue(conninfo, key);
        // "system" names the system's own authorities, no file.
        if (!file || file->isEmpty() || QFileInfo(*file).isAbsolute() || *file == QLatin1String("system"))
            continue;
        QString absolute = QFileInfo(*file).absoluteFilePath();
        absolute.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
        out += QStringLiteral(" %1='%2'").arg(QLatin1String(key), absolute);
    }
    return out;
}

// What the administrator lacks for the set-up: it makes the database's roles (CREATEROLE)
// and changes the database's and its schema's rights (only the database's owner may).
// Empty when a superuser, or a role with CREATEROLE that owns the database, runs it.
QString AdministratorProblem(const Database& admin)
{
    const Row who = admin.query(QStringLiteral("SELECT r.rolsuper, r.rolcreaterole, pg_has_role(current_user, d.datdba, 'MEMBER'), "
                                               "current_user, current_database(), pg_get_userbyid(d.datdba) "
                                               "FROM pg_roles r, pg_database d "
                                               "WHERE r.rolname = current_user AND d.datname = current_database()"))
                          .rows.value(0);
    if (who.value(0).toBool())
        return {};
    const QString user = who.value(3).toString(), database = who.value(4).toString();
    if (!who.value(1).toBool())
        return QStringLiteral("管理员 %1 没有建立角色的权限（CREATEROLE），而设置要为数据库 %2 建立它的几个角色：请在服务器上以 "
                              "postgres 用户运行 psql -c 'ALTER ROLE \"%1\" CREATEROLE'，或用有这个权限的用户设置")
            .arg(user, database);
    if (!who.value(2).toBool())
        return QStringLiteral("数据库 %2 属于 %3，不属于管理员 %1，而设置要更改这个数据库的权限，只有它的所有者能做：请在服务器上以 "
                              "postgres 用户运行 psql -c 'ALTER DATABASE \"%2\" OWNER TO \"%1\"'，或用 createdb -O %1 新建一个数据库")
            .arg(user, database, who.value(5).toString());
    return {};
}

HistoryRecord RecordFromValues(const Row& v)
{
    // The order of ReadHistoryRows: 记录时间, 班级, 姓名, 考试形式, 模块, 考试范围, 考试难度,
    // 整数位数, 小数位数, 持续时间, 对, 错, 成绩.
    HistoryRecord r;
    r.recordedOn = v.value(0).toString();
    r.userClass = v.value(1).toString();
    r.userName = v.value(2).toString();
    r.drillName = v.value(3).toString();
    r.module = v.value(4).toString();
    r.rangeName = v.value(5).toString();
    r.difficulty = v.value(6).toString();
    r.intDigits = v.value(7).toInt();
    r.decDigits = v.value(8).toInt();
    r.duration = v.value(9).toString();
    r.rightCount = v.value(10).toInt();
    r.wrongCount = v.value(11).toInt();
    r.score = v.value(12).toDouble();
    return r;
}

}   // namespace

ServerSetUpResult SetUpClassServer(const QString& adminConninfo, const ServerSetUpOptions& options,
                                   const QString& programDir)
{
    ServerSetUpResult result;
    if (ConnectionValue(adminConninfo, "password"))
        result.warning = QStringLiteral("警告：管理员的密码写在了命令行的连接字符串里，它会留在 shell 的历史记录和进程列表中；"
                                        "请改用 ~/.pgpass 或环境变量 PGPASSWORD。");
    if (!options.insecureNoTls && ConnectionValue(adminConninfo, "sslmode").value_or(QString()) != QLatin1String("verify-full")) {
        result.report = QStringLiteral("连接字符串中没有 sslmode=verify-full：班级服务器的密码不能不加密地在网络上传送。请在连接字符串中加上 "
                                       "sslmode=verify-full sslrootcert=签发服务器证书的机构证书文件，并让 host 与证书上的名称一致；"
                                       "确实不用 TLS 时（只在本机测试），加 --insecure-no-tls。班级服务器没有改动。");
        return result;
    }
    QString role, appConninfo, teacherRole;
    bool renewed = false;
    const AdminConnection connection = ConnectAsAdministrator(adminConninfo, options.insecureNoTls);
    if (!connection.engine) {
        result.report = connection.problem + QStringLiteral("。班级服务器没有改动。");
        return result;
    }
    try {
        const std::shared_ptr<PostgresEngine> engine = connection.engine;
        const Database admin(engine);
        if (const QString problem = AdministratorProblem(admin); !problem.isEmpty()) {
            result.report = problem + QStringLiteral("。班级服务器没有改动。");
            return result;
        }
        role = AppRoleFor(admin.query(QStringLiteral("SELECT current_database()")).rows.value(0).value(0).toString());
        // The password in the setting file is kept unless a new one is asked for or there is
        // none that belongs to this role.
        const QString written = ReadSettingValue(programDir, QLatin1String(kServerKey)).value_or(QString());
        std::optional<QString> password;
        if (!options.renewAppPassword && ServerRoleExists(admin, role) &&
            ConnectionValue(written, "user").value_or(QString()) == role)
            password = ConnectionValue(written, "password");
        renewed = !password || password->isEmpty();
        if (renewed)
            password = GeneratedPassword();
        appConninfo = ConnectionStringFor(WithAbsoluteFiles(adminConninfo), role, *password);
        // Written first: a folder that cannot take it leaves the server's password as it was.
        if (const QString problem = WriteSettingValue(programDir, QLatin1String(kServerKey), appConninfo);
            !problem.isEmpty()) {
            result.report = problem + QStringLiteral("。班级服务器没有改动。");
            return result;
        }
        SetUpServerSchema(engine, role,
                          renewed ? std::optional<QString>(engine->passwordVerifier(role, *password)) : std::nullopt);
        if (options.teacherName)
            teacherRole = MakeTeacherAccount(engine, *options.teacherName, options.teacherPassword);
    } catch (const DatabaseError& e) {
        result.report = DatabaseFailureMessage(
            renewed ? QStringLiteral("班级服务器没有设置好（设置文件 %1 中已写入的新密码还没有生效，请解决后再运行一次）：")
                          .arg(ReadPasswordSetting(programDir).filePath)
                    : QStringLiteral("班级服务器没有设置好："),
            e);
        return result;
    }
    try {
        const std::shared_ptr<PostgresEngine> app = PostgresEngine::connect(appConninfo, 10);
        if (!options.insecureNoTls && !app->sslInUse()) {
            result.report = QStringLiteral("数据表已建好，但应用用户 %1 的连接没有加密：").arg(role) + NoTlsProblem();
            return result;
        }
    } catch (const DatabaseError& e) {
        result.report = DatabaseFailureMessage(
            QStringLiteral("数据表已建好，但应用用户 %1 无法登录（请让服务器的 pg_hba.conf 允许它用密码从各台电脑登录）：").arg(role), e);
        return result;
    }
    result.ok = true;
    result.report = QStringLiteral("班级服务器已设置好（数据表版本 %1）%2。设置文件 %3 中的 server= 已写入应用用户 %4 的连接%5。")
                        .arg(kServerSchemaVersion)
                        .arg(options.teacherName ? QStringLiteral("，教师 %1 的账号已建好（登录角色 %2）")
                                                       .arg(*options.teacherName, teacherRole)
                                                 : QString())
                        .arg(ReadPasswordSetting(programDir).filePath, role)
                        .arg(renewed ? QStringLiteral("（密码是新生成的，请把这个设置文件复制到每台电脑的程序目录）")
                                     : QStringLiteral("（密码没有改变）"));
    return result;
}

ServerSetUpResult CopyPracticeFileToServer(const QString& dbPath, const QString& key, const QString& adminConninfo,
                                           bool insecureNoTls)
{
    if (!insecureNoTls && ConnectionValue(adminConninfo, "sslmode").value_or(QString()) != QLatin1String("verify-full"))
        return {false, QStringLiteral("连接字符串中没有 sslmode=verify-full：请加上 sslmode=verify-full 和 sslrootcert=，"
                                      "只在本机测试时加 --insecure-no-tls。什么也没有复制。")};
    Database local, server;
    try {
        local.open(dbPath, key);
    } catch (const DatabaseError& e) {
        return Failed(QStringLiteral("无法打开练习数据库 %1：").arg(dbPath), e);
    }
    const AdminConnection connection = ConnectAsAdministrator(adminConninfo, insecureNoTls);
    if (!connection.engine)
        return {false, connection.problem + QStringLiteral("。什么也没有复制。")};
    server = Database(connection.engine);
    try {
        if (ServerSchemaVersion(server) < 6)
            throw DatabaseError(QStringLiteral("班级服务器上没有练习数据表"), DatabaseFailure::MissingTables);
        // The rows go in as the tables' owner, through the same checks as the trainers' own.
        const QString database = server.query(QStringLiteral("SELECT current_database()")).rows.value(0).value(0).toString();
        server.execute(QStringLiteral("SET ROLE \"%1\"").arg(OwnerRoleFor(database)));
    } catch (const DatabaseError& e) {
        return Failed(QStringLiteral("无法连接班级服务器："), e);
    }
    int users = 0, sessions = 0, blocks = 0;
    try {
        const QString fileId = FileId(local);
        // A name the roster's rules refuse now (from an old file) is left out, as one taken.
        for (const Row& u : local.query(QStringLiteral("SELECT 姓名, 学号, 班级 FROM 用户 ORDER BY rowid")).rows) {
            NewUser user{u.value(2).toString(), u.value(0).toString(), u.value(1).toString()};
            if (!TrimAndCheckNewUser(user))
                continue;
            users += server.query(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级, 上传时间) SELECT ?, ?, ?, now() "
                                                 "WHERE keyvora_text_ok(?, 50) AND keyvora_text_ok(?, 50) AND keyvora_text_ok(?, 50) "
                                                 "ON CONFLICT (姓名) DO NOTHING RETURNING 1"),
                                  {user.userName, user.studentNumber, user.userClass, user.userName, user.studentNumber,
                                   user.userClass})
                         .rows.size();
        }
        std::vector<std::pair<HistoryRowKey, Row>> rows;
        ReadHistoryRows(local, 0, std::numeric_limits<HistoryRowKey>::max(),
                        [&](HistoryRowKey k, const Row& values) { rows.emplace_back(k, values); });
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [k, values] : rows) {
            // A session is known by the id made when it was recorded. A row recorded before
            // rows had ids takes the one earlier copies gave it (the file's id and its row
            // number), kept now so that it never changes.
            const HistoryRowKey row = k;
            std::optional<QString> id = SessionIdOf(local, row);
            if (!id) {
                id = fileId + QLatin1Char(':') + QString::number(row);
                InWriteTransaction(local, [&] { KeepSessionId(local, row, *id); });
            }
            const OutboxSession s{*id, RecordFromValues(values), ReadSessionStatistics(local, k)};
            sessions += CopySessionToServer(server, s) ? 1 : 0;
        }
        const DataBlockStore from(local), into(server);
        for (const DataBlockTitle& t : from.titleRows()) {
            const std::optional<DataBlock> b = from.block(t.id);
            if (b && !into.holds(*b)) {
                into.save(*b);
                ++blocks;
            }
        }
    } catch (const DatabaseError& e) {
        return Failed(QStringLiteral("复制没有做完（已复制的保留，再运行一次会接着复制）："), e);
    }
    return {true, QStringLiteral("已复制到班级服务器：用户 %1 个，练习记录 %2 条，数据块 %3 个（服务器上已有的没有重复复制）。"
                                 "复制来的学生还没有账号：请教师在“教师管理”中为他们生成初始密码。")
                      .arg(users)
                      .arg(sessions)
                      .arg(blocks)};
}
