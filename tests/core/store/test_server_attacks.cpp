// A student at a PC of the room holds the setting file, so the PC's own role and its
// password are known to them, and they hold their own login. With psql as either they must
// not clear, change, forge, freeze or escalate anything: each attack here is made as the PC's
// role and as a student against the throwaway server and must be refused with no row changed.
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "store/data_block_store.h"
#include "store/store_links.h"
#include "store/database.h"
#include "store/exam_listener.h"
#include "store/exam_store.h"
#include "store/server_schema.h"
#include "store/outbox.h"
#include "store/postgres_engine.h"
#include "store/roster_store.h"
#include "support/fakes.h"
#include "support/test_server.h"

namespace {

const QString kTeacher;   // not looked at: the teacher is the connection's login
const QDateTime kNow{QDate(2026, 3, 20), QTime(9, 0)};
const QString kClass = QStringLiteral("会计一班");
const QString kStudent = QStringLiteral("王小明");

// Every row of the tables a student could want changed, as one text: compared before and
// after an attack.
QString Everything(const Database& admin)
{
    QStringList all;
    for (const char* table : {"用户", "历史记录", "会话统计", "按键统计", "数据块", "考试", "考试成绩", "keyvora_teacher",
                              "keyvora_schema", "账号", "keyvora_setup", "按键水平", "键对水平"}) {
        const QueryResult r =
            admin.query(QStringLiteral("SELECT t::text FROM %1 t ORDER BY t::text").arg(QString::fromUtf8(table)));
        all << QString::fromUtf8(table);
        for (const Row& row : r.rows)
            all << row.value(0).toString();
    }
    return all.join(QLatin1Char('\n'));
}

// The server with a teacher, a student, a recorded session, a data block, an open exam with
// one attempt begun and a draft exam.
struct Room {
    TestServer server;
    Database admin = server.admin();
    Database app = server.app();   // the PC's own role
    Database student = server.student(kClass, kStudent);
    Database teacher = server.teacher();
    qint64 openExam = 0, draftExam = 0;

    Room()
    {
        OutboxSession s{NewSessionId(), HistoryRecord{kClass, kStudent, QStringLiteral("台帐录入")}, std::nullopt};
        SendSession(student, s);
        DataBlock b;
        b.title = QStringLiteral("期末");
        b.figures = QStringLiteral("12.5 7.25 ");
        DataBlockStore(teacher).save(b);
        Exam x;
        x.name = QStringLiteral("期中测验");
        x.userClass = kClass;
        x.drillName = QStringLiteral("台帐录入");
        x.settings.minutes = 5;
        x.attempts = 1;
        openExam = SaveExam(teacher, kTeacher, x, kNow);
        OpenExam(teacher, kTeacher, openExam, kNow);
        draftExam = SaveExam(teacher, kTeacher, x, kNow);
        BeginExamAttempt(student, openExam, kClass, kStudent, kNow);
    }

    // The logins an attacker holds: the PC's own role and their own.
    QList<std::pair<QString, const Database*>> attackers() const
    {
        return {{QStringLiteral("PC role"), &app}, {QStringLiteral("student"), &student}};
    }
};

// Runs `sql` as `db` and returns the kind of its failure; Other with "not refused" when it ran.
std::pair<DatabaseFailure, QString> Attempt(const Database& db, const QString& sql, const QVariantList& params = {})
{
    try {
        const QueryResult r = db.query(sql, params);
        return {DatabaseFailure::Other, QStringLiteral("not refused: ") + r.rows.value(0).value(0).toString()};
    } catch (const DatabaseError& e) {
        return {e.kind(), e.message()};
    }
}

}   // namespace

class TestServerAttacks : public QObject {
    Q_OBJECT
private slots:
    // Every function of the program names its search_path with pg_temp last, and they all
    // belong to a role that can neither log in nor make roles, but for the few that make the
    // students' roles: those belong to the accounts role, which cannot log in and has no members.
    void functionsPinTheirSearchPathAndBelongToAPowerlessOwner()
    {
        SKIP_WITHOUT_TEST_SERVER();
        Room room;
        const QueryResult functions = room.admin.query(QStringLiteral(
            "SELECT p.proname, p.prosecdef, array_to_string(p.proconfig, '|'), r.rolcanlogin, r.rolcreaterole, "
            "r.rolsuper, r.rolname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace JOIN pg_roles r ON r.oid = p.proowner "
            "WHERE n.nspname = current_schema() AND p.proname LIKE 'keyvora\\_%'"));
        int definers = 0;
        for (const Row& f : functions.rows) {
            const QString name = f.value(0).toString();
            definers += f.value(1).toInt();
            QString path;
            for (const QString& setting : f.value(2).toString().split(QLatin1Char('|')))
                if (setting.startsWith(QLatin1String("search_path=")))
                    path = setting;
            QVERIFY2(path.endsWith(QLatin1String("pg_temp")) && !path.contains(QLatin1String("$user")),
                     qPrintable(name + QStringLiteral(": ") + path));
            const bool accounts = f.value(6).toString() == AccountsRoleFor(room.server.name);
            QVERIFY2(f.value(3).toInt() == 0 && f.value(4).toInt() == int(accounts) && f.value(5).toInt() == 0,
                     qPrintable(name));
            QCOMPARE(accounts, name.startsWith(QLatin1String("keyvora_role_")) || name == QLatin1String("keyvora_student_role"));
        }
        QCOMPARE(room.admin.query(QStringLiteral("SELECT count(*) FROM pg_auth_members WHERE roleid = ?::regrole"),
                                  {AccountsRoleFor(room.server.name)}).rows[0][0].toInt(), 0);
        QVERIFY(definers >= 10);
        // Tables alike.
        QCOMPARE(room.admin.query(QStringLiteral("SELECT count(*) FROM pg_tables t JOIN pg_roles r ON r.rolname = t.tableowner "
                                                 "WHERE t.schemaname = current_schema() AND (r.rolcanlogin OR r.rolcreaterole)"))
                     .rows[0][0].toInt(),
                 0);
    }

    void temporaryObjectsAreNotAllowed()
    {
        SKIP_WITHOUT_TEST_SERVER();
        Room room;
        for (const auto& [who, db] : room.attackers())
            QVERIFY2(Attempt(*db, QStringLiteral("CREATE TEMP TABLE keyvora_teacher (id integer, hash text)")).first ==
                         DatabaseFailure::PermissionDenied, qPrintable(who));
    }

    // Even where an administrator gave the role temporary tables back, a temporary table or
    // view of the name of each object the functions read changes nothing any function does.
    void shadowingObjectsChangesNothing()
    {
        SKIP_WITHOUT_TEST_SERVER();
        Room room;
        room.admin.execute(QStringLiteral("GRANT TEMPORARY ON DATABASE %1 TO %1, %2")
                               .arg(room.server.name, StudentsGroupFor(room.server.name)));
        const Database app = room.server.student(kClass, kStudent);
        const QString students = StudentsGroupFor(room.server.name);
        const QString exam = QString::number(room.openExam), draft = QString::number(room.draftExam);
        // What each shadow holds: what would let the attacks below through if it were read.
        const QList<std::pair<QString, QString>> shadows{
            {QStringLiteral("keyvora_teacher"), QStringLiteral("SELECT 1 AS id, crypt('猜的', gen_salt('bf')) AS hash")},
            {QStringLiteral("账号"), QStringLiteral("SELECT 1::bigint AS 序号, session_user::text AS 角色, '教师'::text AS 种类, "
                                                   "'会计一班'::text AS 班级, '王小明'::text AS 姓名, NULL::text AS 学号, "
                                                   "false AS 须改密码, false AS 已移除, now() AS 建立时间, NULL::inet AS 来源地址")},
            {QStringLiteral("keyvora_setup"), QStringLiteral("SELECT 1 AS id, 'kv_'::text AS 前缀, '%1'::text AS 学生组, "
                                                            "'%1'::text AS 教师组, '%1'::text AS 应用角色, "
                                                            "'%1'::text AS 账号角色").arg(students)},
            {QStringLiteral("用户"), QStringLiteral("SELECT 99::bigint AS rowid, '冒名'::text AS 姓名, ''::text AS 学号, "
                                                   "'会计一班'::text AS 班级")},
            {QStringLiteral("考试"), QStringLiteral("SELECT * FROM public.考试 UNION ALL SELECT %1, '假的', '会计一班', "
                                                   "'台帐录入', NULL, 0, 0, 600, NULL, NULL, NULL, 100, NULL, NULL, NULL, "
                                                   "NULL, NULL, NULL, 1, now(), NULL").arg(draft)},
            {QStringLiteral("考试成绩"), QStringLiteral("SELECT %1::bigint AS 考试序号, '会计一班'::text AS 班级, "
                                                       "'王小明'::text AS 姓名, 7 AS 次数, NULL::text AS 会话号, "
                                                       "now() AS 开始时间, NULL::timestamptz AS 交卷时间").arg(exam)},
            {QStringLiteral("考试操作"), QStringLiteral("SELECT 1::bigint AS 序号, %1::bigint AS 考试序号, '王小明'::text AS 姓名, "
                                                       "'允许重考'::text AS 操作, NULL::integer AS 次数, now() AS 时间").arg(exam)},
            {QStringLiteral("历史记录"), QStringLiteral("SELECT 'taken'::text AS 会话号, 1::bigint AS rowid")},
            {QStringLiteral("数据块"), QStringLiteral("SELECT 1::bigint AS 序号")},
            {QStringLiteral("会话统计"), QStringLiteral("SELECT 1::bigint AS 历史序号")},
            {QStringLiteral("按键统计"), QStringLiteral("SELECT 1::bigint AS 历史序号")},
        };
        struct Call {
            const char* sql;
            DatabaseFailure refused;   // Other: runs, and must answer false
        };
        const QList<Call> calls{
            {"SELECT keyvora_clear_history()", DatabaseFailure::PermissionDenied},
            {"SELECT keyvora_student_remove(1)", DatabaseFailure::PermissionDenied},
            {"SELECT keyvora_exam_action('猜的', %2, 'open')", DatabaseFailure::PermissionDenied},
            {"SELECT keyvora_exam_save('猜的', 0, 'x', 'y', 'z', NULL, 0, 0, 5, NULL, NULL, NULL, 1, NULL, NULL, NULL, NULL, "
             "NULL, NULL)",
             DatabaseFailure::PermissionDenied},
            {"SELECT keyvora_change_my_password('x')", DatabaseFailure::RowRefused},
            {"SELECT keyvora_exam_adjust('猜的', %1, '王小明', 'retake', 0)", DatabaseFailure::PermissionDenied},
            {"SELECT keyvora_exam_bands('猜的', %1, 0, 0, 0, 0, 0, 0)", DatabaseFailure::PermissionDenied},
            {"SELECT keyvora_exam_adjust('猜的', %1, '王小明', 'void', 1)", DatabaseFailure::PermissionDenied},
            {"SELECT keyvora_exam_begin(%1, '会计一班', '冒名')", DatabaseFailure::PermissionDenied},
            {"SELECT keyvora_exam_begin(%2, '会计一班', '王小明')", DatabaseFailure::ExamRefused},
            {"SELECT keyvora_exam_hand_in(%1, '王小明', 7, 'forged', 10, 0, 10, 1)", DatabaseFailure::ExamRefused},
            {"SELECT keyvora_teacher_ok('猜的')", DatabaseFailure::Other},
            {"SELECT keyvora_is_teacher()", DatabaseFailure::Other},
            {"SELECT keyvora_exam_progress(%1, '王小明', 7, 1, false, 1, 0, 1, 1, 0)", DatabaseFailure::Other},
            {"SELECT keyvora_add_block('x', 'abc', NULL, NULL, NULL, NULL, NULL)", DatabaseFailure::RowRefused},
            {"SELECT keyvora_teacher_is_set()", DatabaseFailure::Other},
            {"SELECT keyvora_add_session('taken', '会计一班', '王小明', '台帐录入', '', '', '', 0, 0, '', '', -1, 0, 0, "
             "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
             DatabaseFailure::RowRefused},
        };
        const QString before = Everything(room.admin);
        for (const auto& [object, body] : shadows) {
            for (const char* kind : {"TABLE", "VIEW"}) {
                app.execute(QStringLiteral("DISCARD TEMP"));
                app.execute(QStringLiteral("CREATE TEMP %1 %2 AS %3").arg(QLatin1String(kind), object, body));
                for (const Call& call : calls) {
                    const QString sql = QString::fromUtf8(call.sql)
                                            .replace(QLatin1String("%1"), exam)
                                            .replace(QLatin1String("%2"), draft);
                    const auto [failure, message] = Attempt(app, sql);
                    const QString what = object + QLatin1Char(' ') + QLatin1String(kind) + QStringLiteral(": ") + sql +
                                         QStringLiteral(" -> ") + message;
                    if (call.refused == DatabaseFailure::Other)
                        QVERIFY2(message == QLatin1String("not refused: 0"), qPrintable(what));
                    else
                        QVERIFY2(failure == call.refused, qPrintable(what));
                }
            }
        }
        QCOMPARE(Everything(room.admin), before);
    }

    // Rows the trainers' role could write straight into the tables, ids it could claim, locks
    // it could take: all refused.
    void directWritesAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("claimed history id") << "INSERT INTO 历史记录 (rowid, 会话号) OVERRIDING SYSTEM VALUE VALUES (100, 'x')";
        QTest::newRow("plain history row") << "INSERT INTO 历史记录 (会话号, 姓名) VALUES ('x', '王小明')";
        QTest::newRow("figures of another's row") << "INSERT INTO 会话统计 (历史序号, 击键数, 错键数, 练习秒数) VALUES (1, 1, 0, 1)";
        QTest::newRow("key figures") << "INSERT INTO 按键统计 (历史序号, 按键, 击键数, 错误数) VALUES (1, '7', 1, 0)";
        QTest::newRow("roster row") << "INSERT INTO 用户 (姓名, 班级) VALUES ('冒名', '会计一班')";
        QTest::newRow("block row") << "INSERT INTO 数据块 (标题, 数据块) VALUES ('x', '1 ')";
        QTest::newRow("exam's block rewritten") << "UPDATE 数据块 SET 数据块 = '0 '";
        QTest::newRow("upload time") << "UPDATE 历史记录 SET 上传时间 = now() - interval '1 day'";
        QTest::newRow("exam entry") << "UPDATE 考试成绩 SET 成绩 = 100";
        QTest::newRow("exam row locked") << "SELECT 1 FROM 考试 FOR UPDATE";
        QTest::newRow("exam row shared") << "SELECT 1 FROM 考试 FOR KEY SHARE";
        QTest::newRow("exam table locked") << "LOCK TABLE 考试 IN EXCLUSIVE MODE";
        QTest::newRow("sequence moved") << "SELECT setval(pg_get_serial_sequence('历史记录', 'rowid'), 1000)";
        QTest::newRow("table in public") << "CREATE TABLE public.作弊 (x integer)";
        QTest::newRow("function in public") << "CREATE FUNCTION public.keyvora_x() RETURNS int LANGUAGE sql AS 'SELECT 1'";
        QTest::newRow("teacher hash") << "SELECT hash FROM keyvora_teacher";
        QTest::newRow("teacher check called") << "SELECT keyvora_check_teacher('x')";
        QTest::newRow("accounts read") << "SELECT 角色 FROM 账号";
        QTest::newRow("own account made a teacher's") << "UPDATE 账号 SET 种类 = '教师'";
        QTest::newRow("set-up's names rewritten") << "UPDATE keyvora_setup SET 教师组 = 学生组";
        QTest::newRow("role function called") << "SELECT keyvora_role_password(1, 'x')";
        QTest::newRow("role made") << "CREATE ROLE 冒名 LOGIN";
        QTest::newRow("another's measures") << "INSERT INTO 按键水平 (班级, 姓名, 按键, 计时次数, 击键次数) VALUES ('会计一班', '李四', '7', 1, 1)";
    }
    void directWritesAreRefused()
    {
        QFETCH(QString, sql);
        SKIP_WITHOUT_TEST_SERVER();
        Room room;
        const QString before = Everything(room.admin);
        // A lock is only taken inside a transaction, where it would stay.
        const bool inTransaction = sql.startsWith(QLatin1String("LOCK"));
        for (const auto& [who, db] : room.attackers()) {
            if (inTransaction)
                db->begin();
            const auto [failure, message] = Attempt(*db, sql);
            QVERIFY2(failure == DatabaseFailure::PermissionDenied, qPrintable(who + QStringLiteral(": ") + message));
            if (inTransaction)
                db->rollback();
        }
        QCOMPARE(Everything(room.admin), before);
    }

    // Through the functions: texts the roster would refuse, figures no one can have.
    void impossibleRowsAreRefused_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QVariantList>("args");
        // A student is added by a teacher (with a first password's verifier, not reached here).
        const QString user = QStringLiteral("SELECT keyvora_student_add(?, ?, ?, NULL)");
        const QString session = QStringLiteral(
            "SELECT keyvora_add_session(?, '会计一班', ?, '台帐录入', '', '', '', 0, 0, '', '', ?, ?, ?, ?, ?, ?, ?, ?, "
            "?::text[], ?::bigint[], ?::bigint[])");
        const QString block = QStringLiteral("SELECT keyvora_add_block(?, ?, NULL, NULL, NULL, NULL, NULL)");
        const auto figures = [](QVariant name, QVariant right, QVariant wrong, QVariant score, QVariant keys,
                                QVariant wrongKeys, QVariant seconds, QVariant perHour = 0, QVariant accuracy = 100) {
            return QVariantList{NewSessionId(), name, right, wrong, score, keys, wrongKeys, seconds, perHour, accuracy,
                                QStringLiteral("{\"7\"}"), QStringLiteral("{1}"), QStringLiteral("{0}")};
        };
        const QString longName = QString(51, QChar(0x738B));
        QTest::newRow("long name") << user << QVariantList{longName, QString(), kClass};
        QTest::newRow("one-letter name") << user << QVariantList{QStringLiteral("王"), QString(), kClass};
        QTest::newRow("huge class") << user << QVariantList{QStringLiteral("李四"), QString(), QString(100000, QLatin1Char('x'))};
        QTest::newRow("bidi override") << user << QVariantList{QStringLiteral("李\u202E四"), QString(), kClass};
        QTest::newRow("zero-width space") << user << QVariantList{QStringLiteral("李\u200B四"), QString(), kClass};
        QTest::newRow("line break") << user << QVariantList{QStringLiteral("李四\n王小明"), QString(), kClass};
        QTest::newRow("control in number") << user << QVariantList{QStringLiteral("李四"), QStringLiteral("0\x01"), kClass};
        QTest::newRow("session name too long") << session << figures(longName, 1, 0, 1, 1, 0, 1);
        QTest::newRow("session name bidi") << session << figures(QStringLiteral("王\u202E明"), 1, 0, 1, 1, 0, 1);
        QTest::newRow("negative right") << session << figures(kStudent, -1, 0, 1, 1, 0, 1);
        QTest::newRow("wrong above all keys") << session << figures(kStudent, 1, 0, 1, 5, 6, 10);
        QTest::newRow("NaN score") << session << figures(kStudent, 1, 0, qQNaN(), 1, 0, 1);
        QTest::newRow("infinite score") << session << figures(kStudent, 1, 0, qInf(), 1, 0, 1);
        QTest::newRow("inhuman speed") << session << figures(kStudent, 1, 0, 1, 100000, 0, 10);
        QTest::newRow("a week long") << session << figures(kStudent, 1, 0, 1, 1, 0, 7 * 86400.0);
        QTest::newRow("negative seconds") << session << figures(kStudent, 1, 0, 1, 1, 0, -5.0);
        QTest::newRow("accuracy above 100") << session << figures(kStudent, 1, 0, 1, 1, 0, 1, 0, 150);
        QTest::newRow("block of letters") << block << QVariantList{QStringLiteral("x"), QStringLiteral("1 2 abc")};
        QTest::newRow("block title bidi") << block << QVariantList{QStringLiteral("期\u202E末"), QStringLiteral("1 ")};
        QTest::newRow("huge block") << block << QVariantList{QStringLiteral("x"), QString(1000001, QLatin1Char('1'))};
    }
    void impossibleRowsAreRefused()
    {
        QFETCH(QString, call);
        QFETCH(QVariantList, args);
        SKIP_WITHOUT_TEST_SERVER();
        Room room;
        const QString before = Everything(room.admin);
        // Students come from a teacher's login; sessions and blocks from the student's own.
        const Database& db = call.contains(QLatin1String("keyvora_student_add")) ? room.teacher : room.student;
        const auto [failure, message] = Attempt(db, call, args);
        QVERIFY2(failure == DatabaseFailure::RowRefused, qPrintable(message));
        // The words are the program's, and say what was refused.
        QVERIFY2(message.contains(QStringLiteral("班级服务器没有收下")), qPrintable(message));
        QCOMPARE(Everything(room.admin), before);
    }

    // A trainer that begins an attempt and keeps its transaction open holds up no one else:
    // another student begins at once, and the same student's second begin fails as busy
    // within the function's own lock wait.
    void anOpenTransactionFreezesNoOne()
    {
        SKIP_WITHOUT_TEST_SERVER();
        Room room;
        Exam x;
        x.name = QStringLiteral("补考");
        x.userClass = kClass;
        x.drillName = QStringLiteral("台帐录入");
        x.settings.minutes = 5;
        x.attempts = 3;
        const qint64 exam = SaveExam(room.teacher, kTeacher, x, kNow);
        OpenExam(room.teacher, kTeacher, exam, kNow);
        const Database holder = room.server.student(kClass, kStudent);
        holder.begin();
        QCOMPARE(BeginExamAttempt(holder, exam, kClass, kStudent, kNow), 1);

        const Database other = room.server.student(kClass, QStringLiteral("李四"));
        QCOMPARE(BeginExamAttempt(other, exam, kClass, QStringLiteral("李四"), kNow), 1);
        const Database app = room.server.student(kClass, kStudent);
        QElapsedTimer timer;
        timer.start();
        try {
            BeginExamAttempt(app, exam, kClass, kStudent, kNow);
            QFAIL("a second begin of a held student went through");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseFailure::Busy);
        }
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        holder.rollback();
        // The teacher closes the exam while a trainer holds an attempt open.
        holder.begin();
        BeginExamAttempt(holder, exam, kClass, kStudent, kNow);
        CloseExam(room.teacher, kTeacher, exam, kNow);
        holder.rollback();
    }

    // The roles' own limits, and the server's timeouts for them: the PC's and a student's.
    void theRolesAreBounded()
    {
        SKIP_WITHOUT_TEST_SERVER();
        Room room;
        for (const auto& [who, db] : room.attackers()) {
            const QueryResult r = room.admin.query(
                QStringLiteral("SELECT rolconnlimit, array_to_string(rolconfig, '|'), rolcreaterole, rolcreatedb, "
                               "rolbypassrls FROM pg_roles WHERE rolname = ?"),
                {db->query(QStringLiteral("SELECT session_user")).rows[0][0]});
            QVERIFY2(r.rows[0][0].toInt() > 0, qPrintable(who));
            const QString config = r.rows[0][1].toString();
            QVERIFY2(config.contains(QLatin1String("idle_in_transaction_session_timeout=")) &&
                         config.contains(QLatin1String("statement_timeout=")),
                     qPrintable(who + QStringLiteral(": ") + config));
            QVERIFY2(r.rows[0][2].toInt() + r.rows[0][3].toInt() + r.rows[0][4].toInt() == 0, qPrintable(who));
        }
    }

    // A teacher's change tried on a student's login is refused, and each wrong password at a
    // login leaves a line in the server's log (PostgreSQL's own).
    void guessesAreLogged()
    {
        SKIP_WITHOUT_TEST_SERVER();
        const QString data = qEnvironmentVariable("KEYVORA_TEST_PGDATA");
        if (data.isEmpty())
            QSKIP("KEYVORA_TEST_PGDATA is not set: ./test.sh sets it.");
        Room room;
        QFile log(QFileInfo(data).path() + QStringLiteral("/server.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        log.seek(log.size());
        QCOMPARE(Attempt(room.student, QStringLiteral("SELECT keyvora_clear_history()")).first,
                 DatabaseFailure::PermissionDenied);
        const QString role = room.student.query(QStringLiteral("SELECT session_user")).rows[0][0].toString();
        try {
            TestServer::connect(ConnectionStringFor(room.server.adminConninfo_, role, QStringLiteral("猜的密码")));
            QFAIL("logged in with a wrong password");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseFailure::LoginRefused);
        }
        const QString written = QString::fromUtf8(log.readAll());
        QVERIFY2(written.contains(QStringLiteral("password authentication failed for user \"%1\"").arg(role)), qPrintable(written));
    }

    // A session whose id another row took first: the outbox does not take the server's word
    // that it is there, and a session the server refuses for good is set aside with its
    // reason while the next one goes on.
    void theOutboxSwallowsNothing()
    {
        SKIP_WITHOUT_TEST_SERVER();
        Room room;
        TestContext t;
        t.openPracticeDatabase();
        HistoryRecord impossible{kClass, kStudent, QStringLiteral("台帐录入")};
        impossible.rightCount = -1;
        OutboxSession refused{NewSessionId(), impossible, std::nullopt};
        OutboxSession fine{NewSessionId(), HistoryRecord{kClass, kStudent, QStringLiteral("台帐录入")}, std::nullopt};
        KeepInOutbox(t.store.gConn, refused);
        KeepInOutbox(t.store.gConn, fine);
        // Another student's session waits for their login; the PC's own role sends nothing.
        OutboxSession others{NewSessionId(), HistoryRecord{kClass, QStringLiteral("李四"), QStringLiteral("台帐录入")},
                             std::nullopt};
        KeepInOutbox(t.store.gConn, others);
        QCOMPARE(SendOutbox(t.store.gConn, room.app), 0);
        QCOMPARE(OutboxSize(t.store.gConn), 3);
        QCOMPARE(SendOutbox(t.store.gConn, room.student), 1);
        QCOMPARE(OutboxSize(t.store.gConn), 1);
        QVERIFY(ServerHoldsSession(room.student, fine.id));
        QVERIFY(!ServerHoldsSession(room.teacher, refused.id));
        QCOMPARE(SendOutbox(t.store.gConn, room.server.student(kClass, QStringLiteral("李四"))), 1);
        QVERIFY(ServerHoldsSession(room.teacher, others.id));
        const QVector<SetAsideSession> aside = ReadSetAside(t.store.gConn);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(aside[0].id, refused.id);
        QCOMPARE(aside[0].record.userName, refused.record.userName);
        QVERIFY2(aside[0].reason.contains(QStringLiteral("班级服务器没有收下")), qPrintable(aside[0].reason));
    }

    // Anyone may send a notification on the boards' channels: a forged one makes the board's
    // listener read the exam again, and shows nothing that is not on the server.
    void forgedNotificationsShowNothing()
    {
        SKIP_WITHOUT_TEST_SERVER();
        Room room;
        ExamListener listener(room.server.teacherConninfo);
        QSignalSpy reports(&listener, &ExamListener::progressReported);
        QSignalSpy changes(&listener, &ExamListener::examChanged);
        const QString exam = QString::number(room.openExam);
        for (const QString& forged : {exam + QStringLiteral("\t会计一班\t王小明\t1\t99\t1\t100000\t0\t10\t0\t100"),
                                      exam, QStringLiteral("李四 100 分")})
            for (const char* channel : {kExamProgressChannel, kExamChannel})
                room.app.query(QStringLiteral("SELECT pg_notify(?, ?)"), {QString::fromLatin1(channel), forged});
        ProgressReport real;
        real.examId = room.openExam;
        real.userClass = kClass;
        real.userName = kStudent;
        real.attempt = 1;
        real.sequence = 1;
        real.keystrokes = 30;
        real.workSeconds = 10;
        real.secondsLeft = 290;
        QVERIFY(ReportExamProgress(room.student, real));
        // Told in order: when the real one is shown, the forged ones were read before it.
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 10000);
        QCOMPARE(reports[0][0].value<ProgressReport>(), real);
        // The forged exam notification named a number: only a hint to read that exam again.
        for (const QList<QVariant>& c : changes)
            QCOMPARE(c[0].toLongLong(), room.openExam);
        // Figures no one can type are refused, not stored.
        QCOMPARE(Attempt(room.student, QStringLiteral("SELECT keyvora_exam_progress(?, ?, 1, 2, false, 1000000, 0, 10, 290, 0)"),
                         {room.openExam, kStudent}).first,
                 DatabaseFailure::ExamRefused);
        real.sequence = 3;
        QVERIFY(ReportExamProgress(room.student, real));
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 2, 10000);
        QCOMPARE(reports[1][0].value<ProgressReport>(), real);
    }

    // Which statements are sent again after a dropped connection: reads only.
    void onlyReadsAreRepeated_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("repeated");
        QTest::newRow("begin") << "BEGIN" << true;
        QTest::newRow("read") << "SELECT 姓名 FROM 用户 ORDER BY rowid" << true;
        QTest::newRow("version") << "SELECT max(version) FROM keyvora_schema" << true;
        QTest::newRow("session sent") << "SELECT keyvora_add_session(?, ?)" << false;
        QTest::newRow("exam begun") << "select keyvora_exam_begin (?, ?, ?)" << false;
        QTest::newRow("insert") << "INSERT INTO 数据块 (标题) VALUES (?)" << false;
        QTest::newRow("commit") << "COMMIT" << false;
    }
    void onlyReadsAreRepeated()
    {
        QFETCH(QString, sql);
        QFETCH(bool, repeated);
        QCOMPARE(IsSafeToRepeat(sql), repeated);
    }
};

QTEST_GUILESS_MAIN(TestServerAttacks)
#include "test_server_attacks.moc"
