#include "store/server_schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include "store/database.h"
#include "store/postgres_engine.h"

// The migration files, built in by store/sql/server/server_sql.qrc (a static library's
// resources are registered by hand).
static void RegisterServerSql() { Q_INIT_RESOURCE(server_sql); }

namespace {

// The program's tables: one that exists already must be the owner's or the administrator's.
const QStringList kProgramTables{
    QStringLiteral("keyvora_schema"), QStringLiteral("用户"),     QStringLiteral("历史记录"),
    QStringLiteral("会话统计"),       QStringLiteral("按键统计"), QStringLiteral("数据块"),
    QStringLiteral("keyvora_teacher"), QStringLiteral("考试"),    QStringLiteral("考试成绩"),
    QStringLiteral("按键水平"),       QStringLiteral("键对水平"), QStringLiteral("账号"),
    QStringLiteral("keyvora_setup"),
};

// Migrations numbered below this run once each; the others on every set-up: as the owner,
// from kAccountsFrom as the accounts role, from kGrantsFrom as the administrator.
constexpr int kEveryRunFrom = 100;
constexpr int kAccountsFrom = 150;
constexpr int kGrantsFrom = 200;

struct Migration {
    int number = 0;
    QString name, sql;
};

// The built-in migration files in the order of their numbers.
QList<Migration> Migrations()
{
    static const bool registered = (RegisterServerSql(), true);
    Q_UNUSED(registered);
    QList<Migration> files;
    const QDir dir(QStringLiteral(":/server_sql"));
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw DatabaseError(QStringLiteral("程序内置的班级服务器数据表定义 %1 无法读取").arg(name));
        files.push_back({name.section(QLatin1Char('_'), 0, 0).toInt(), name, QString::fromUtf8(f.readAll())});
    }
    if (files.isEmpty())
        throw DatabaseError(QStringLiteral("程序里没有班级服务器的数据表定义（:/server_sql）"));
    return files;
}

QString RoleFor(const QString& database, const char* suffix)
{
    QString base;
    for (const QChar c : database.toLower())
        base += (c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'))) ? c : QLatin1Char('_');
    if (base != database.toLower() || base.size() > 40)
        base = base.left(40) + QLatin1Char('_') +
               QString::fromLatin1(QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    return QStringLiteral("kv_") + base + QLatin1Char('_') + QLatin1String(suffix);
}

QString Quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

QString One(const Database& db, const QString& sql, const QVariantList& params = {})
{
    return db.query(sql, params).rows.value(0).value(0).toString();
}

// The owner role: no login, no rights to make roles or databases, inheriting nothing; the
// administrator running the set-up is made a member, so that what it makes can be the owner's.
void MakeOwnerRole(const Database& admin, const QString& owner)
{
    if (!ServerRoleExists(admin, owner))
        admin.execute(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(Quoted(owner)));
    admin.execute(QStringLiteral("ALTER ROLE %1 NOLOGIN NOCREATEROLE NOCREATEDB NOINHERIT")
                      .arg(Quoted(owner)));
    if (One(admin, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")) != QLatin1String("1"))
        admin.execute(QStringLiteral("GRANT %1 TO CURRENT_USER").arg(Quoted(owner)));
}

// A group of login roles, or the accounts role: no login; the accounts role may make roles
// and nothing else.
void MakeGroupRole(const Database& admin, const QString& role, bool createRole)
{
    if (!ServerRoleExists(admin, role))
        admin.execute(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(Quoted(role)));
    // Only a superuser may name REPLICATION or BYPASSRLS at all, even to take them away: they
    // are named only when the role has them (then an administrator who is not one is refused).
    const Row has = admin.query(QStringLiteral("SELECT rolreplication, rolbypassrls FROM pg_roles WHERE rolname = ?"), {role})
                        .rows.value(0);
    admin.execute(QStringLiteral("ALTER ROLE %1 NOLOGIN NOCREATEDB NOINHERIT %2%3%4")
                      .arg(Quoted(role), has.value(0).toBool() ? QStringLiteral("NOREPLICATION ") : QString(),
                           has.value(1).toBool() ? QStringLiteral("NOBYPASSRLS ") : QString(),
                           createRole ? QStringLiteral("CREATEROLE") : QStringLiteral("NOCREATEROLE")));
}

// A program table or function that someone else made (a student on a server whose public
// schema was open to all, say) is never taken over: its rows or body could be anything.
void RefuseForeignObjects(const Database& admin, const QString& owner)
{
    const QueryResult tables = admin.query(
        QStringLiteral("SELECT c.relname, pg_get_userbyid(c.relowner) FROM pg_class c "
                       "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                       "AND c.relname = ANY (string_to_array(?, ',')) "
                       "AND pg_get_userbyid(c.relowner) NOT IN (?, current_user)"),
        {kProgramTables.join(QLatin1Char(',')), owner});
    for (const Row& r : tables.rows)
        throw DatabaseError(QStringLiteral("班级服务器上已有的数据表 %1 属于 %2，不是本程序或管理员建的；"
                                           "请管理员查明来历后把它删除或改名，再运行 keyvora-make-db --server")
                                .arg(r.value(0).toString(), r.value(1).toString()));
    const QueryResult functions = admin.query(
        QStringLiteral("SELECT p.oid::regprocedure::text, pg_get_userbyid(p.proowner) FROM pg_proc p "
                       "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = current_schema() "
                       "AND p.proname LIKE 'keyvora\\_%' AND pg_get_userbyid(p.proowner) NOT IN (?, ?, current_user)"),
        {owner, AccountsRoleFor(One(admin, QStringLiteral("SELECT current_database()")))});
    for (const Row& r : functions.rows)
        throw DatabaseError(QStringLiteral("班级服务器上已有的函数 %1 属于 %2，不是本程序或管理员建的；"
                                           "请管理员查明来历后把它删除，再运行 keyvora-make-db --server")
                                .arg(r.value(0).toString(), r.value(1).toString()));
}

// The tables of an older set-up (the administrator's) become the owner's; the functions of
// the older version go, so that none of them stays callable under an old signature.
void TakeOverOlderObjects(const Database& admin, const QString& owner)
{
    const QueryResult tables = admin.query(
        QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') "
                       "AND c.relname = ANY (string_to_array(?, ','))"),
        {kProgramTables.join(QLatin1Char(','))});
    for (const Row& r : tables.rows)
        admin.execute(QStringLiteral("ALTER TABLE %1 OWNER TO %2").arg(Quoted(r.value(0).toString()), Quoted(owner)));
    const QueryResult functions = admin.query(
        QStringLiteral("SELECT p.oid::regprocedure::text FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                       "WHERE n.nspname = current_schema() AND p.proname LIKE 'keyvora\\_%'"));
    for (const Row& r : functions.rows)
        admin.execute(QStringLiteral("DROP FUNCTION IF EXISTS %1 CASCADE").arg(r.value(0).toString()));
}

}   // namespace

QString AppRoleFor(const QString& database) { return RoleFor(database, "app"); }
QString OwnerRoleFor(const QString& database) { return RoleFor(database, "owner"); }
QString StudentsGroupFor(const QString& database) { return RoleFor(database, "students"); }
QString TeachersGroupFor(const QString& database) { return RoleFor(database, "teachers"); }
QString AccountsRoleFor(const QString& database) { return RoleFor(database, "accounts"); }
QString LoginRolePrefixFor(const QString& database) { return RoleFor(database, ""); }

bool ServerRoleExists(const Database& db, const QString& role)
{
    return !db.query(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {role}).rows.isEmpty();
}

int ServerSchemaVersion(const Database& db)
{
    if (!db.hasTable(QStringLiteral("keyvora_schema")))
        return 0;
    const QueryResult r = db.query(QStringLiteral("SELECT max(version) FROM keyvora_schema"));
    return r.rows.value(0).value(0).toInt();
}

void SetUpServerSchema(const std::shared_ptr<PostgresEngine>& engine, const QString& role,
                       const std::optional<QString>& passwordVerifier)
{
    // The role's name goes into the statements as it stands: letters, digits and _ only.
    for (const QChar c : role)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            throw DatabaseError(QStringLiteral("应用用户名只能由字母、数字和下划线组成：") + role);
    if (passwordVerifier && passwordVerifier->contains(QLatin1Char('\'')))
        throw DatabaseError(QStringLiteral("密码校验值不对"));
    const QList<Migration> migrations = Migrations();
    const Database admin(engine);
    InTransaction(admin, [&] {
        // One set-up at a time: a second one waits here instead of racing the first.
        admin.execute(QStringLiteral("SELECT pg_advisory_xact_lock(20250321)"));
        const QString schema = One(admin, QStringLiteral("SELECT current_schema()"));
        if (schema.isEmpty())
            throw DatabaseError(QStringLiteral("没有可用的模式（search_path 为空）"));
        const QString database = One(admin, QStringLiteral("SELECT current_database()"));
        const QString owner = OwnerRoleFor(database), accounts = AccountsRoleFor(database);
        const QString students = StudentsGroupFor(database), teachers = TeachersGroupFor(database);
        const bool superuser =
            One(admin, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")) == QLatin1String("1");
        MakeOwnerRole(admin, owner);
        MakeGroupRole(admin, students, false);
        MakeGroupRole(admin, teachers, false);
        MakeGroupRole(admin, accounts, true);
        if (!ServerRoleExists(admin, role)) {
            if (!passwordVerifier)
                throw DatabaseError(QStringLiteral("班级服务器上还没有应用用户 %1，需要为它生成密码").arg(role));
            admin.execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
        }
        admin.execute(QStringLiteral("ALTER ROLE %1 WITH LOGIN NOCREATEDB NOCREATEROLE NOINHERIT")
                          .arg(role));
        // A SCRAM verifier holds letters, digits and + / = $ : only: safe inside the quotes.
        if (passwordVerifier)
            admin.execute(QStringLiteral("ALTER ROLE %1 WITH PASSWORD '%2'").arg(role, *passwordVerifier));
        // Only for this transaction: what the accounts role owns is made and dropped by it,
        // and at the end it has no members again.
        if (!superuser)
            admin.execute(QStringLiteral("GRANT %1 TO CURRENT_USER").arg(Quoted(accounts)));

        RefuseForeignObjects(admin, owner);
        admin.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pgcrypto"));
        admin.execute(QStringLiteral("GRANT USAGE, CREATE ON SCHEMA %1 TO %2").arg(Quoted(schema), Quoted(owner)));
        admin.execute(QStringLiteral("GRANT USAGE, CREATE ON SCHEMA %1 TO %2").arg(Quoted(schema), Quoted(accounts)));
        TakeOverOlderObjects(admin, owner);

        // What follows is made by the owner, and every function takes this search_path with
        // it: the program's schema, then the temporary schema, searched last.
        admin.execute(QStringLiteral("SELECT set_config('search_path', ?, true)"),
                      {Quoted(schema) + QStringLiteral(", pg_temp")});
        admin.execute(QStringLiteral("SET LOCAL ROLE %1").arg(Quoted(owner)));
        admin.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS keyvora_schema (version integer NOT NULL)"));
        const int version = ServerSchemaVersion(admin);
        if (version > kServerSchemaVersion)
            throw DatabaseError(QStringLiteral("班级服务器上的数据表版本（%1）比本程序新，请用新版的 keyvora-make-db")
                                    .arg(version));
        for (const Migration& m : migrations) {
            if (m.number < kEveryRunFrom && m.number <= version)
                continue;
            if (m.number >= kAccountsFrom)
                break;
            engine->executeScript(m.sql);
            if (m.number < kEveryRunFrom && m.number >= 6)
                // The functions read the roles' names from here; written before they are made.
                admin.execute(QStringLiteral("INSERT INTO keyvora_setup (id, 前缀, 学生组, 教师组, 应用角色, 账号角色) "
                                             "VALUES (1, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET 前缀 = EXCLUDED.前缀, "
                                             "学生组 = EXCLUDED.学生组, 教师组 = EXCLUDED.教师组, "
                                             "应用角色 = EXCLUDED.应用角色, 账号角色 = EXCLUDED.账号角色"),
                              {LoginRolePrefixFor(database), students, teachers, role, accounts});
        }
        if (version >= 6)
            admin.execute(QStringLiteral("UPDATE keyvora_setup SET 前缀 = ?, 学生组 = ?, 教师组 = ?, 应用角色 = ?, 账号角色 = ?"),
                          {LoginRolePrefixFor(database), students, teachers, role, accounts});
        if (version < kServerSchemaVersion) {
            admin.execute(QStringLiteral("DELETE FROM keyvora_schema"));
            admin.execute(QStringLiteral("INSERT INTO keyvora_schema (version) VALUES (?)"), {kServerSchemaVersion});
        }
        admin.execute(QStringLiteral("SET LOCAL ROLE %1").arg(Quoted(accounts)));
        for (const Migration& m : migrations)
            if (m.number >= kAccountsFrom && m.number < kGrantsFrom)
                engine->executeScript(m.sql);
        admin.execute(QStringLiteral("RESET ROLE"));
        admin.execute(QStringLiteral("REVOKE CREATE ON SCHEMA %1 FROM %2").arg(Quoted(schema), Quoted(accounts)));
        admin.execute(QStringLiteral("SELECT set_config('keyvora.app_role', ?, true), set_config('keyvora.owner_role', ?, true), "
                                     "set_config('keyvora.students', ?, true), set_config('keyvora.teachers', ?, true), "
                                     "set_config('keyvora.accounts_role', ?, true)"),
                      {role, owner, students, teachers, accounts});
        for (const Migration& m : migrations)
            if (m.number >= kGrantsFrom)
                engine->executeScript(m.sql);
        if (!superuser)
            admin.execute(QStringLiteral("REVOKE %1 FROM CURRENT_USER").arg(Quoted(accounts)));
        // The accounts role may make and change roles; the one way to that right is through
        // its functions' checks, so no role may be a member of it.
        const QString members = One(admin, QStringLiteral("SELECT string_agg(pg_get_userbyid(member), ', ') FROM pg_auth_members "
                                                          "WHERE roleid = (SELECT oid FROM pg_roles WHERE rolname = ?)"),
                                    {accounts});
        if (!members.isEmpty())
            throw DatabaseError(QStringLiteral("班级服务器的账号角色 %1 不能有成员，现在有：%2。请管理员用 REVOKE 取消后再运行 "
                                               "keyvora-make-db --server")
                                    .arg(accounts, members));
    });
}

QString MakeTeacherAccount(const std::shared_ptr<PostgresEngine>& engine, const QString& name, const QString& password)
{
    if (password.size() < kShortestPassword)
        throw DatabaseError(QStringLiteral("教师密码至少要 %1 个字符").arg(kShortestPassword));
    const Database admin(engine);
    QString role;
    InTransaction(admin, [&] {
        const QString database = One(admin, QStringLiteral("SELECT current_database()"));
        if (ServerSchemaVersion(admin) < 6)
            throw DatabaseError(QStringLiteral("班级服务器还没有设置好：请先运行 keyvora-make-db --server"),
                                DatabaseFailure::MissingTables);
        admin.execute(QStringLiteral("SET LOCAL ROLE %1").arg(Quoted(OwnerRoleFor(database))));
        role = One(admin, QStringLiteral("SELECT keyvora_teacher_account(?)"), {name});
        admin.execute(QStringLiteral("RESET ROLE"));
        // The verifier holds letters, digits and + / = $ : only (checked): safe in the quotes.
        const QString verifier = engine->passwordVerifier(role, password);
        if (One(admin, QStringLiteral("SELECT keyvora_verifier_ok(?)"), {verifier}) != QLatin1String("1"))
            throw DatabaseError(QStringLiteral("密码校验值不对"));
        admin.execute(QStringLiteral("CREATE ROLE %1 LOGIN NOCREATEDB NOCREATEROLE INHERIT CONNECTION LIMIT 5 "
                                     "PASSWORD '%2' IN ROLE %3")
                          .arg(Quoted(role), verifier, Quoted(TeachersGroupFor(database))));
        admin.execute(QStringLiteral("ALTER ROLE %1 SET idle_in_transaction_session_timeout = '20s'").arg(Quoted(role)));
        admin.execute(QStringLiteral("ALTER ROLE %1 SET statement_timeout = '60s'").arg(Quoted(role)));
    });
    return role;
}

QString GeneratedPassword()
{
    static const QLatin1String letters("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 32; ++i)
        password += letters[int(QRandomGenerator::system()->bounded(quint32(letters.size())))];
    return password;
}
