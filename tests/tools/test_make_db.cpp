// The empty practice database of a fresh installation, and the password setting it is
// made with.
#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/database.h"
#include "core/practice_db.h"
#include "core/settings.h"
#include "support/fakes.h"

namespace {

// Sets or clears the password variable for one test and puts it back afterwards.
struct PasswordEnvironment {
    bool had = qEnvironmentVariableIsSet(kPasswordEnvironmentVariable);
    QByteArray previous = qgetenv(kPasswordEnvironmentVariable);
    explicit PasswordEnvironment(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(kPasswordEnvironmentVariable, *value);
        else
            qunsetenv(kPasswordEnvironmentVariable);
    }
    ~PasswordEnvironment()
    {
        if (had)
            qputenv(kPasswordEnvironmentVariable, previous);
        else
            qunsetenv(kPasswordEnvironmentVariable);
    }
};

QStringList columnsOf(const Database& db, const QString& table)
{
    return db.query(QStringLiteral("SELECT * FROM \"%1\" LIMIT 0").arg(table)).columns;
}

}   // namespace

using OptionalText = std::optional<QString>;
Q_DECLARE_METATYPE(OptionalText)

class TestMakeDb : public QObject {
    Q_OBJECT

private slots:
    void passwordSettingIsRead_data()
    {
        QTest::addColumn<QByteArray>("file");          // empty: no settings file at all
        QTest::addColumn<QByteArray>("environment");   // "-": the variable is not set
        QTest::addColumn<OptionalText>("password");

        const QByteArray unset("-");
        QTest::newRow("as shipped") << QByteArray("# settings\ndb_password=qrvatplemondsk\n") << unset
                                    << OptionalText(QStringLiteral("qrvatplemondsk"));
        QTest::newRow("blanks around the equals sign") << QByteArray("db_password = two words \n") << unset
                                                       << OptionalText(QStringLiteral("two words"));
        QTest::newRow("Windows line ends") << QByteArray("other=1\r\ndb_password=abc\r\n") << unset
                                           << OptionalText(QStringLiteral("abc"));
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "db_password=abc\n") << unset
                                         << OptionalText(QStringLiteral("abc"));
        QTest::newRow("equals sign inside") << QByteArray("db_password=a=b\n") << unset
                                            << OptionalText(QStringLiteral("a=b"));
        QTest::newRow("Chinese password") << QByteArray("db_password=密码123\n") << unset
                                          << OptionalText(QStringLiteral("密码123"));
        QTest::newRow("commented out") << QByteArray("# db_password=old\n") << unset << OptionalText();
        QTest::newRow("similar key only") << QByteArray("db_password_old=x\n") << unset << OptionalText();
        QTest::newRow("empty value") << QByteArray("db_password=\n") << unset << OptionalText();
        QTest::newRow("no settings file") << QByteArray() << unset << OptionalText();
        QTest::newRow("environment wins") << QByteArray("db_password=fromfile\n") << QByteArray("fromenv")
                                          << OptionalText(QStringLiteral("fromenv"));
        QTest::newRow("environment without a file") << QByteArray() << QByteArray("fromenv")
                                                    << OptionalText(QStringLiteral("fromenv"));
        QTest::newRow("empty environment falls back to the file") << QByteArray("db_password=fromfile\n")
                                                                  << QByteArray("")
                                                                  << OptionalText(QStringLiteral("fromfile"));
    }
    void passwordSettingIsRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, environment);
        QFETCH(OptionalText, password);
        QTemporaryDir dir;
        if (!file.isEmpty()) {
            QFile f(dir.filePath(QLatin1String(kSettingsFileName)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        PasswordEnvironment env(environment == "-" ? std::nullopt : std::optional<QByteArray>(environment));
        QCOMPARE(LoadDbPassword(dir.path()), password);
    }

    void emptyDatabaseHoldsEveryTable()
    {
        TestContext t;
        QDir().mkpath(QFileInfo(t.state.gDbPath).path());
        CreatePracticeDatabase(t.state.gDbPath, t.state.gDbPassword);
        QVERIFY(OpenPracticeDatabase(t.ctx));
        const Database& db = t.state.gConn;
        QCOMPARE(columnsOf(db, QStringLiteral("用户")), (QStringList{"姓名", "学号", "班级"}));
        const QStringList history = columnsOf(db, QStringLiteral("历史记录"));
        for (const char* column : {"班级", "姓名", "考试形式", "模块", "考试范围", "考试难度", "整数位数", "小数位数",
                                   "记录时间", "持续时间", "对", "错", "成绩"})
            QVERIFY2(history.contains(QString::fromUtf8(column)), column);
        QVERIFY(!columnsOf(db, QStringLiteral("数据块")).isEmpty());
        for (const char* table : {"用户", "历史记录", "数据块"})
            QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString::fromUtf8(table))).rows[0][0].toInt(), 0);
    }

    // An existing database holds the students' history: making one never overwrites it.
    void existingDatabaseIsLeftUntouched()
    {
        TestContext t;
        QDir().mkpath(QFileInfo(t.state.gDbPath).path());
        CreatePracticeDatabase(t.state.gDbPath, t.state.gDbPassword);
        QVERIFY(OpenPracticeDatabase(t.ctx));
        t.state.gUserName = QStringLiteral("张三");
        QVERIFY(RecordHistory(t.ctx));
        t.state.gConn.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, CreatePracticeDatabase(t.state.gDbPath, t.state.gDbPassword));
        QVERIFY(OpenPracticeDatabase(t.ctx));
        QCOMPARE(t.state.gConn.query(QStringLiteral("SELECT 姓名 FROM 历史记录")).rows.size(), 1);
    }

    // The tool as a fresh installation runs it: the setting beside the program decides the
    // password, a folder without one gets no database, and students' data is never replaced.
    void toolMakesTheDatabaseOnceWithTheSetting_data()
    {
        QTest::addColumn<QByteArray>("setting");       // empty: no settings file
        QTest::addColumn<QByteArray>("environment");   // "-": the variable is not set
        QTest::addColumn<bool>("existingHistory");     // a database with one row is there already
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("opensWith");        // empty: no database afterwards
        QTest::newRow("fresh folder") << QByteArray("db_password=qrvatplemondsk\n") << QByteArray("-") << false << 0
                                      << "qrvatplemondsk";
        QTest::newRow("environment overrides the file") << QByteArray("db_password=fromfile\n") << QByteArray("fromenv")
                                                        << false << 0 << "fromenv";
        QTest::newRow("no setting, no database") << QByteArray() << QByteArray("-") << false << 1 << "";
        QTest::newRow("existing database kept") << QByteArray("db_password=qrvatplemondsk\n") << QByteArray("-") << true
                                                << 0 << "qrvatplemondsk";
    }
    void toolMakesTheDatabaseOnceWithTheSetting()
    {
        QFETCH(QByteArray, setting);
        QFETCH(QByteArray, environment);
        QFETCH(bool, existingHistory);
        QFETCH(int, exitCode);
        QFETCH(QString, opensWith);
        // Tests run from build/tests, the tool lies in build/tools.
        const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/keyvora-make-db");
        QVERIFY2(QFileInfo::exists(tool), qPrintable(tool + QStringLiteral(" is not built")));

        QTemporaryDir program;
        const QString dbPath = program.filePath(QStringLiteral("db/StCkDb.vqd"));
        if (!setting.isEmpty()) {
            QFile f(program.filePath(QLatin1String(kSettingsFileName)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(setting);
        }
        if (existingHistory) {
            QDir().mkpath(program.filePath(QStringLiteral("db")));
            CreatePracticeDatabase(dbPath, opensWith);
            Database db;
            db.open(dbPath, opensWith);
            db.execute(QStringLiteral("INSERT INTO 历史记录 (姓名) VALUES (?)"), {QStringLiteral("张三")});
        }

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QLatin1String(kPasswordEnvironmentVariable));
        if (environment != "-")
            env.insert(QLatin1String(kPasswordEnvironmentVariable), QString::fromUtf8(environment));
        run.setProcessEnvironment(env);
        run.start(tool, {program.path()});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), exitCode);

        if (opensWith.isEmpty()) {
            QVERIFY(!QFileInfo::exists(dbPath));
            return;
        }
        Database db;
        db.open(dbPath, opensWith);
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM 历史记录")).rows[0][0].toInt(), existingHistory ? 1 : 0);
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM 用户")).rows[0][0].toInt(), 0);
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM 数据块")).rows[0][0].toInt(), 0);
    }

    // Without a password the file would be written unencrypted.
    void emptyPasswordIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("StCkDb.vqd"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, CreatePracticeDatabase(path, QString()));
        QVERIFY(!QFileInfo::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestMakeDb)
#include "test_make_db.moc"
