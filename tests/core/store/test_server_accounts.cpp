// Each student and each teacher logs in as a role of their own; the PC's own role (whose
// password every PC holds) reads the login list and nothing more. Who may do what is tried
// here with each kind of login against the throwaway server, and the functions that may make
// and change roles are tried with every role an attacker would want them to touch.
#include <QTest>
#include <QUuid>

#include "store/account_store.h"
#include "store/database.h"
#include "store/exam_store.h"
#include "store/history_store.h"
#include "store/outbox.h"
#include "store/postgres_engine.h"
#include "store/roster_store.h"
#include "store/server_schema.h"
#include "support/fakes.h"
#include "support/test_server.h"

namespace {

const QString kClass = QStringLiteral("会计一班");
const QString kA = QStringLiteral("王小明");
const QString kB = QStringLiteral("李小红");
const QDateTime kNow{QDate(2026, 3, 20), QTime(9, 0)};

enum class Outcome { Allowed, Refused, SeesNothing };

// Runs `f`; what became of it, with the failure's text for the test's message.
template <typename F>
std::pair<Outcome, QString> Try(F&& f)
{
    try {
        const QVariant v = f();
        if (v.isValid() && v.toString() == QLatin1String("0"))
            return {Outcome::SeesNothing, QString()};
        return {Outcome::Allowed, v.toString()};
    } catch (const DatabaseError& e) {
        return {Outcome::Refused, e.message()};
    }
}

QVariant One(const Database& db, const QString& sql, const QVariantList& params = {})
{
    return db.query(sql, params).rows.value(0).value(0);
}

OutboxSession SessionOf(const QString& name)
{
    return OutboxSession{NewSessionId(), HistoryRecord{kClass, name, QStringLiteral("台帐录入")}, std::nullopt};
}

// The roles an attack here could reach (the administrator, the built-in pg_* roles and this
// database's own; tests of other databases run alongside) and who is a member of what:
// compared before and after an attack.
QString RolesAndMembers(const Database& admin, const QString& database)
{
    const QString mine = QStringLiteral("(rolname = 'postgres' OR rolname LIKE 'pg\\_%' OR rolname = ? OR left(rolname, ?) = ?)");
    const QString prefix = QStringLiteral("kv_") + database + QLatin1Char('_');
    const QVariantList params{database, prefix.size(), prefix};
    QStringList all;
    for (const Row& r : admin.query(QStringLiteral("SELECT rolname, rolcanlogin, rolsuper, rolcreaterole, rolcreatedb, rolbypassrls, "
                                                   "coalesce(rolpassword, '') FROM pg_authid WHERE %1 ORDER BY rolname").arg(mine),
                                    params).rows)
        all << r.value(0).toString() + QLatin1Char(' ') + r.value(1).toString() + r.value(2).toString() +
                   r.value(3).toString() + r.value(4).toString() + r.value(5).toString() + QLatin1Char(' ') +
                   r.value(6).toString();
    for (const Row& r : admin.query(QStringLiteral("SELECT setrole::regrole::text, array_to_string(setconfig, ',') "
                                                   "FROM pg_db_role_setting s JOIN pg_authid a ON a.oid = s.setrole "
                                                   "WHERE %1 ORDER BY 1, 2").arg(mine),
                                    params).rows)
        all << r.value(0).toString() + QStringLiteral(" set ") + r.value(1).toString();
    for (const Row& r : admin.query(QStringLiteral("SELECT pg_get_userbyid(m.roleid), pg_get_userbyid(m.member), m.admin_option "
                                                   "FROM pg_auth_members m JOIN pg_authid a ON a.oid IN (m.roleid, m.member) "
                                                   "WHERE %1 ORDER BY 1, 2").arg(mine),
                                    params).rows)
        all << r.value(0).toString() + QStringLiteral(" <- ") + r.value(1).toString() + r.value(2).toString();
    return all.join(QLatin1Char('\n'));
}

}   // namespace

class TestServerAccounts : public QObject {
    Q_OBJECT
private slots:
    // The table of who may do what: the PC's own role, student A, student B and a teacher.
    void eachLoginDoesWhatItMayAndNoMore()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        const Database kiosk = server.app(), teacher = server.teacher();
        const Database a = server.student(kClass, kA), b = server.student(kClass, kB);
        QVERIFY(SendSession(a, SessionOf(kA)));
        const qint64 accountA = One(teacher, QStringLiteral("SELECT 序号 FROM 账号 WHERE 姓名 = ?"), {kA}).toLongLong();
        Exam x;
        x.name = QStringLiteral("期中测验");
        x.userClass = kClass;
        x.drillName = QStringLiteral("台帐录入");
        x.settings.minutes = 5;
        x.attempts = 3;
        const qint64 exam = SaveExam(teacher, QString(), x, kNow);
        OpenExam(teacher, QString(), exam, kNow);

        struct Action {
            const char* what;
            std::function<QVariant(const Database&)> run;
            Outcome kiosk, a, b, teacher;
        };
        const Outcome allowed = Outcome::Allowed, refused = Outcome::Refused, none = Outcome::SeesNothing;
        const QList<Action> actions{
            {"read the roster's names",
             [](const Database& db) { return QVariant(ReadRoster(db).size()); }, allowed, allowed, allowed, allowed},
            {"read 学号",
             [](const Database& db) { return One(db, QStringLiteral("SELECT count(学号) + 1 FROM 用户")); },
             refused, refused, refused, allowed},
            {"read A's history",
             [](const Database& db) { return One(db, QStringLiteral("SELECT count(*) FROM 历史记录 WHERE 姓名 = ?"), {kA}); },
             refused, allowed, none, allowed},
            {"read A's history through the history store",
             [](const Database& db) {
                 int n = 0;
                 ReadHistoryRows(db, 0, std::numeric_limits<HistoryRowKey>::max(), [&](HistoryRowKey, const Row&) { ++n; });
                 return QVariant(n);
             },
             refused, allowed, none, allowed},
            {"read the accounts",
             [](const Database& db) { return One(db, QStringLiteral("SELECT count(*) FROM 账号")); },
             refused, refused, refused, allowed},
            {"add a session as A",
             [](const Database& db) { return QVariant(SendSession(db, SessionOf(kA))); }, refused, allowed, refused,
             refused},
            {"add a session straight into the table",
             [](const Database& db) {
                 return One(db, QStringLiteral("INSERT INTO 历史记录 (会话号, 班级, 姓名) VALUES ('x', ?, ?) RETURNING 1"),
                            {kClass, kA});
             },
             refused, refused, refused, refused},
            {"add a name to the roster",
             [](const Database& db) { return One(db, QStringLiteral("INSERT INTO 用户 (姓名) VALUES ('冒名') RETURNING 1")); },
             refused, refused, refused, refused},
            {"begin A's exam attempt",
             [&](const Database& db) { return QVariant(BeginExamAttempt(db, exam, kClass, kA, kNow)); },
             refused, allowed, refused, allowed},
            {"hand in and report A's attempt",
             [&](const Database& db) {
                 One(db, QStringLiteral("SELECT keyvora_exam_progress(?, ?, 1, 1, false, 10, 0, 10, 50, 0)"), {exam, kA});
                 return One(db, QStringLiteral("SELECT keyvora_exam_hand_in(?, ?, 1, ?, 10, 0, 10, 1)"),
                            {exam, kA, QUuid::createUuid().toString(QUuid::WithoutBraces)});
             },
             refused, allowed, refused, allowed},
            {"reset A's password",
             [&](const Database& db) {
                 ResetStudentPassword(db, accountA, FirstPassword());
                 return QVariant(true);
             },
             refused, refused, refused, allowed},
            {"remove A",
             [&](const Database& db) {
                 db.query(QStringLiteral("SELECT keyvora_student_remove(?)"), {accountA + 1000});
                 return QVariant(true);
             },
             refused, refused, refused, refused},   // no such account: refused even for the teacher
            {"make an exam",
             [&](const Database& db) { return QVariant(SaveExam(db, QStringLiteral("猜的"), x, kNow)); },
             refused, refused, refused, allowed},
            {"clear the history",
             [](const Database& db) { return One(db, QStringLiteral("SELECT keyvora_clear_history() + 1")); },
             refused, refused, refused, allowed},
        };
        const QList<std::pair<const char*, const Database*>> logins{
            {"kiosk", &kiosk}, {"student A", &a}, {"student B", &b}, {"teacher", &teacher}};
        for (const Action& action : actions) {
            const Outcome expected[] = {action.kiosk, action.a, action.b, action.teacher};
            for (int i = 0; i < logins.size(); ++i) {
                // The teacher's row runs last: a clear or reset then changes nothing the others read.
                const auto [outcome, why] = Try([&] { return action.run(*logins[i].second); });
                QVERIFY2(outcome == expected[i], qPrintable(QString::fromUtf8(action.what) + QStringLiteral(" as ") +
                                                             QLatin1String(logins[i].first) + QStringLiteral(": ") + why));
            }
        }
    }

    // A student's key measures: their own rows only, written and read.
    void keyMeasuresAreEachStudentsOwn()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        const Database a = server.student(kClass, kA), b = server.student(kClass, kB);
        const QString insert = QStringLiteral("INSERT INTO 按键水平 (班级, 姓名, 按键, 计时次数, 击键次数) VALUES (?, ?, '7', 1, 1)");
        a.execute(insert, {kClass, kA});
        for (const QString& name : {kA, kB})
            QCOMPARE(Try([&] { return QVariant(b.execute(insert, {kClass, name})); }).first,
                     name == kB ? Outcome::Allowed : Outcome::Refused);
        QCOMPARE(One(b, QStringLiteral("SELECT count(*) FROM 按键水平")).toInt(), 1);
        QCOMPARE(b.execute(QStringLiteral("DELETE FROM 按键水平 WHERE 姓名 = ?"), {kA}), 0);
        QCOMPARE(One(server.teacher(), QStringLiteral("SELECT count(*) FROM 按键水平")).toInt(), 2);
    }

    // The first password is the teacher's: it must be changed before anything is recorded,
    // then only the new one logs in; a wrong one is refused as a login.
    void aFirstPasswordMustBeChanged()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        const Database teacher = server.teacher();
        NewUser u{kClass, kA, QStringLiteral("2024001")};
        const QString first = FirstPassword();
        const AddedAccount added = AddStudentAccount(teacher, u, first);
        QCOMPARE(added.result, AddUserResult::Added);
        const std::optional<QString> role = LoginRoleFor(server.app(), kClass, kA, false);
        QVERIFY(role);
        QCOMPARE(LoginRoleFor(server.app(), QStringLiteral("别的班"), kA, false), std::nullopt);
        QCOMPARE(LoginRoleFor(server.app(), kClass, kA, true), std::nullopt);
        QVERIFY(role->startsWith(LoginRolePrefixFor(server.name)));
        const auto login = [&](const QString& password) {
            return ConnectionStringFor(server.adminConninfo_, *role, password);
        };
        const Database own = TestServer::connect(login(first));
        QVERIFY(MustChangePassword(own));
        try {
            SendSession(own, SessionOf(kA));
            QFAIL("recorded before the first password was changed");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseFailure::PermissionDenied);
        }
        ChangeOwnPassword(own, QStringLiteral("我的新密码啊"));
        QVERIFY(!MustChangePassword(own));
        QVERIFY(SendSession(own, SessionOf(kA)));
        const QList<std::pair<QString, bool>> tries{
            {first, false}, {QStringLiteral("我的新密码啊"), true}, {QStringLiteral("我的新密码"), false}, {QString(), false}};
        for (const auto& [password, works] : tries) {
            const auto [outcome, why] = Try([&] {
                TestServer::connect(login(password));
                return QVariant(true);
            });
            QVERIFY2((outcome == Outcome::Allowed) == works, qPrintable(password + QStringLiteral(": ") + why));
        }
        try {
            TestServer::connect(login(first));
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseFailure::LoginRefused);
        }
        // A reset makes a new first password, to be changed again.
        const QString second = FirstPassword();
        ResetStudentPassword(teacher, added.id, second);
        QVERIFY(MustChangePassword(TestServer::connect(login(second))));
    }

    // A session kept on a login the server could not check (the server away) goes up, but not
    // into anyone's history: it waits as 待确认 for its student (test_upload_grants.cpp), so a
    // copied practice file forges nothing.
    void anUnconfirmedSessionWaitsApartFromTheHistory()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        TestContext t;
        t.openPracticeDatabase();
        OutboxSession kept = SessionOf(kA);
        kept.unconfirmed = true;
        const OutboxSession checked = SessionOf(kA);
        KeepInOutbox(t.store.gConn, kept);
        KeepInOutbox(t.store.gConn, checked);
        const Database a = server.student(kClass, kA);
        SendOutbox(t.store.gConn, a);
        QCOMPARE(OutboxSize(t.store.gConn), 0);
        QVERIFY(ServerHoldsSession(a, checked.id));
        QVERIFY(!ServerHoldsSession(server.teacher(), kept.id));
        QCOMPARE(One(a, QStringLiteral("SELECT count(*) FROM keyvora_pending_mine()")).toInt(), 1);
    }

    void newPasswordsFollowTheRules_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<bool>("taken");
        QTest::newRow("six") << "abc123" << "abc123" << true;
        QTest::newRow("five") << "abc12" << "abc12" << false;
        QTest::newRow("six Chinese") << "我的新密码啊好" << "我的新密码啊好" << true;
        QTest::newRow("typed differently") << "abc123" << "abc124" << false;
        QTest::newRow("blank at the end") << "abc123 " << "abc123 " << false;
    }
    void newPasswordsFollowTheRules()
    {
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(bool, taken);
        QCOMPARE(AccountPasswordProblem(password, again).isEmpty(), taken);
    }

    // A removed student can no longer log in and leaves the login list; their sessions stay,
    // their account marked as removed, and a new student of the same name sees none of them.
    void aRemovedStudentsResultsStay()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        const Database teacher = server.teacher();
        const QString login = server.studentLogin(kClass, kA);
        QVERIFY(SendSession(TestServer::connect(login), SessionOf(kA)));
        RemoveUser(teacher, RosterEntry{kClass, kA});
        QVERIFY(ReadRoster(server.app()).isEmpty());
        QCOMPARE(Try([&] { return QVariant(TestServer::connect(login).isOpen()); }).first, Outcome::Refused);
        QCOMPARE(One(teacher, QStringLiteral("SELECT count(*) FROM 历史记录 h JOIN 账号 a ON a.序号 = h.账号 "
                                             "WHERE a.已移除 AND h.姓名 = ?"), {kA}).toInt(), 1);
        server.studentConninfo.clear();
        const Database again = server.student(kClass, kA);
        QCOMPARE(One(again, QStringLiteral("SELECT count(*) FROM 历史记录")).toInt(), 0);
        QVERIFY(LoginRoleFor(server.app(), kClass, kA, false) != std::nullopt);
        // The role's number is never handed out again.
        QCOMPARE(One(teacher, QStringLiteral("SELECT count(DISTINCT 角色) FROM 账号")).toInt(),
                 One(teacher, QStringLiteral("SELECT count(*) FROM 账号")).toInt());
    }

    // The functions that run as the role that may make roles: whatever account row they are
    // pointed at (planted by the administrator here, as no one else can write 账号), they
    // change no role but a student's of this database, and nothing in the roles or their
    // memberships otherwise.
    void theRoleFunctionsTouchOnlyStudents()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        const Database admin = server.admin(), teacher = server.teacher(), kiosk = server.app();
        const Database a = server.student(kClass, kA);
        const QString prefix = LoginRolePrefixFor(server.name);
        // A role of this database's name form that is no student's: made by someone with CREATEROLE.
        admin.execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(prefix + QStringLiteral("999999")));
        const QString teacherRole = One(teacher, QStringLiteral("SELECT session_user")).toString();
        const QStringList targets{
            QStringLiteral("postgres"),
            OwnerRoleFor(server.name),
            AccountsRoleFor(server.name),
            StudentsGroupFor(server.name),
            TeachersGroupFor(server.name),
            server.name,   // the PC's own role
            teacherRole,   // the teacher's own account, as it is
            QStringLiteral("pg_execute_server_program"),
            QStringLiteral("pg_read_server_files"),
            prefix + QStringLiteral("999999"),
        };
        QList<qint64> planted;
        for (const QString& role : targets)
            planted << One(admin, QStringLiteral("INSERT INTO 账号 (角色, 种类, 班级, 姓名) VALUES (?, '学生', ?, ?) "
                                            "ON CONFLICT (角色) DO UPDATE SET 角色 = EXCLUDED.角色 RETURNING 序号"),
                           {role, kClass, QStringLiteral("冒名") + QString::number(planted.size())})
                           .toLongLong();
        const QString verifier = teacher.passwordVerifier(QStringLiteral("x"), QStringLiteral("攻击者的密码"));
        const QString before = RolesAndMembers(admin, server.name);
        struct Call {
            const char* sql;
            const Database* as;
        };
        const QList<Call> calls{
            {"SELECT keyvora_student_reset(%1, '%2')", &teacher},
            {"SELECT keyvora_student_remove(%1)", &teacher},
            {"SELECT keyvora_role_password(%1, '%2')", &teacher},
            {"SELECT keyvora_role_disable(%1)", &teacher},
            {"SELECT keyvora_role_create(%1, '%2')", &teacher},
            {"SELECT keyvora_role_password(%1, '%2')", &a},
            {"SELECT keyvora_student_reset(%1, '%2')", &a},
            {"SELECT keyvora_change_my_password('%2')", &kiosk},
            {"SELECT keyvora_student_reset(%1, '%2')", &kiosk},
        };
        for (const qint64 id : planted)
            for (const Call& call : calls) {
                const QString sql = QString::fromUtf8(call.sql)
                                        .replace(QLatin1String("%1"), QString::number(id))
                                        .replace(QLatin1String("%2"), verifier);
                const auto [outcome, why] = Try([&] { return One(*call.as, sql); });
                QVERIFY2(outcome == Outcome::Refused, qPrintable(sql + QStringLiteral(" -> ") + why));
            }
        // Verifiers that are not SCRAM's, names made to break out of the quotes: refused.
        const qint64 own = One(teacher, QStringLiteral("SELECT 序号 FROM 账号 WHERE 姓名 = ?"), {kA}).toLongLong();
        for (const QString& bad : {QStringLiteral("攻击者的密码"), QStringLiteral("md5") + QString(32, QLatin1Char('a')),
                                   verifier + QStringLiteral("' SUPERUSER --"), QString(verifier).replace(14, 4, QStringLiteral("0001"))}) {
            const auto [outcome, why] = Try([&] { return One(teacher, QStringLiteral("SELECT keyvora_student_reset(?, ?)"), {own, bad}); });
            QVERIFY2(outcome == Outcome::Refused, qPrintable(bad + QStringLiteral(" -> ") + why));
        }
        QCOMPARE(RolesAndMembers(admin, server.name), before);
        // A name that would break a statement is only ever a name: the role's is generated.
        NewUser odd{kClass, QStringLiteral("x\"; ALTER ROLE postgres NOLOGIN; --"), QString()};
        QCOMPARE(AddStudentAccount(teacher, odd, FirstPassword()).result, AddUserResult::Added);
        QVERIFY(One(admin, QStringLiteral("SELECT rolcanlogin FROM pg_roles WHERE rolname = 'postgres'")).toBool());
        // The accounts role has no members, and a set-up refuses to go on while it has one.
        QCOMPARE(One(admin, QStringLiteral("SELECT count(*) FROM pg_auth_members WHERE roleid = ?::regrole"),
                     {AccountsRoleFor(server.name)}).toInt(), 0);
        admin.execute(QStringLiteral("GRANT %1 TO %2").arg(AccountsRoleFor(server.name), teacherRole));
        const std::shared_ptr<PostgresEngine> engine = PostgresEngine::connect(server.adminConninfo_, 10);
        QCOMPARE(Try([&] {
                     SetUpServerSchema(engine, server.name, std::nullopt);
                     return QVariant(true);
                 }).first,
                 Outcome::Refused);
    }

    // Teachers are made by the set-up, one more per run; a name twice is refused.
    void teachersAreMadeByTheSetUp()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        const std::shared_ptr<PostgresEngine> engine = PostgresEngine::connect(server.adminConninfo_, 10);
        const QString role = MakeTeacherAccount(engine, QStringLiteral("第二位老师"), QStringLiteral("老师的密码啊"));
        QCOMPARE(LoginRoleFor(server.app(), QString(), QStringLiteral("第二位老师"), true), std::optional<QString>(role));
        const Database second = TestServer::connect(ConnectionStringFor(server.adminConninfo_, role, QStringLiteral("老师的密码啊")));
        QVERIFY(IsTeacherLogin(second));
        QVERIFY(!MustChangePassword(second));
        ChangeOwnPassword(second, QStringLiteral("新的老师密码"));
        TestServer::connect(ConnectionStringFor(server.adminConninfo_, role, QStringLiteral("新的老师密码")));
        for (const auto& [name, password] : {std::pair{QStringLiteral("第二位老师"), QStringLiteral("老师的密码啊")},
                                             std::pair{QStringLiteral("第三位老师"), QStringLiteral("短")}})
            QCOMPARE(Try([&] { return QVariant(MakeTeacherAccount(engine, name, password)); }).first, Outcome::Refused);
    }
};

QTEST_MAIN(TestServerAccounts)
#include "test_server_accounts.moc"
