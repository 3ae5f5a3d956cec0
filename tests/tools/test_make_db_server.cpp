// Setting up a class server with keyvora-make-db: the tables and the application role made
// once and kept on a second run, the setting file written with that role and never with the
// administrator's password, the teacher password, the role held to reading and adding, and a
// PC's practice file copied over once.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "core/settings.h"
#include "store/store_links.h"
#include "store/database.h"
#include "store/history_store.h"
#include "store/practice_db.h"
#include "store/roster_store.h"
#include "store/session_stats_store.h"
#include "support/fakes.h"
#include "support/test_server.h"

namespace {

QString toolPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/keyvora-make-db"); }

struct Run {
    int exitCode = -1;
    QString out, err;
};

Run runTool(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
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
        const Run first = runTool({QStringLiteral("--server"), admin, QStringLiteral("--teacher-password"), program.path()},
                                  "老师的密码\n");
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        const QString conf = program.filePath(QLatin1String(kSettingsFileName));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(conf).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        const QString server = ReadSettingValue(program.path(), QLatin1String(kServerKey)).value_or(QString());
        QVERIFY(server.contains(QStringLiteral("user='keyvora_app'")));
        const QString adminPassword = TestServer::adminConninfo().section(QStringLiteral("password="), 1).section(' ', 0, 0);
        QVERIFY(!adminPassword.isEmpty());
        QFile stored(conf);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY2(!stored.readAll().contains(adminPassword.toUtf8()), "the administrator's password was stored");
        QVERIFY(!first.out.contains(adminPassword) && !first.err.contains(adminPassword));

        // The trainers' role: sessions and users go in; nothing recorded changes.
        Database app;
        app.connect(server);
        NewUser u{QStringLiteral("一班"), QStringLiteral("张三"), QString()};
        QCOMPARE(AddUser(app, u), AddUserResult::Added);
        AppendHistory(app, HistoryRecord{QStringLiteral("一班"), QStringLiteral("张三"), QStringLiteral("台帐录入")});
        for (const char* statement : {"DELETE FROM 历史记录", "UPDATE 历史记录 SET 成绩 = 100", "DROP TABLE 历史记录",
                                      "TRUNCATE 历史记录"}) {
            try {
                app.execute(QString::fromUtf8(statement));
                QFAIL(statement);
            } catch (const DatabaseError& e) {
                QCOMPARE(e.kind(), DatabaseFailure::PermissionDenied);
            }
        }

        // Run again: the role gets a new password, and every row stays.
        const Run second = runTool({QStringLiteral("--server"), admin, program.path()});
        QVERIFY2(second.exitCode == 0, qPrintable(second.err));
        const QString renewed = ReadSettingValue(program.path(), QLatin1String(kServerKey)).value_or(QString());
        QVERIFY(renewed != server);
        app.connect(renewed);
        QCOMPARE(count(app, QStringLiteral("历史记录")), 1);
        QCOMPARE(ReadRoster(app).size(), 1);
        // The teacher password set on the first run still clears.
        QCOMPARE(ClearHistory(app, QStringLiteral("老师的密码")), 1);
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
            const Run copy = runTool({QStringLiteral("--server-from"), programDir});
            QVERIFY2(copy.exitCode == 0, qPrintable(copy.err));
            QVERIFY2(copy.out.contains(run == 0 ? QStringLiteral("练习记录 2 条") : QStringLiteral("练习记录 0 条")),
                     qPrintable(copy.out));
        }
        Database app;
        app.connect(ReadServerSetting(programDir));
        QCOMPARE(ReadRoster(app).size(), 2);
        QCOMPARE(count(app, QStringLiteral("历史记录")), 2);
        QCOMPARE(count(app, QStringLiteral("会话统计")), 1);
        QCOMPARE(count(app, QStringLiteral("数据块")), 1);
    }
};

QTEST_GUILESS_MAIN(TestMakeDbServer)
#include "test_make_db_server.moc"
