// The empty practice database of a fresh installation, and the password setting it is
// made with.
#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sys/stat.h>

#include "store/database.h"
#include "store/store_links.h"
#include "store/exam_store.h"
#include "store/practice_db.h"
#include "core/settings.h"
#include "store/practice_password.h"
#include "support/fakes.h"
#include "support/permissions.h"
#include "ui/storage/practice_file.h"
#include "support/session_recording.h"
#include "ui/storage/recording.h"

namespace {

// Sets or clears the password variable for one test and puts it back afterwards.
struct PasswordEnvironment {
    // These two members are initialised before the constructor body touches the variable, so they
    // hold what the test found: whether it was set and its value. The destructor uses them to put
    // that state back.
    bool had = qEnvironmentVariableIsSet(kPasswordEnvironmentVariable);
    QByteArray previous = qgetenv(kPasswordEnvironmentVariable);
    // A value is passed to qputenv as given, so an empty QByteArray still leaves the variable set,
    // only empty. The "empty environment" row relies on that. Only nullopt unsets the variable.
    explicit PasswordEnvironment(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(kPasswordEnvironmentVariable, *value);
        else
            qunsetenv(kPasswordEnvironmentVariable);
    }
    // Restores the state found at construction: the old value if the variable was set before,
    // otherwise it unsets it. This holds even when the test set it.
    ~PasswordEnvironment()
    {
        if (had)
            qputenv(kPasswordEnvironmentVariable, previous);
        else
            qunsetenv(kPasswordEnvironmentVariable);
    }
};

// LIMIT 0 returns no rows, but the result still carries the column names, so a table's columns can
// be read whether or not it holds data. A missing table makes the query throw DatabaseError.
QStringList columnsOf(const Database& db, const QString& table)
{
    return db.query(QStringLiteral("SELECT * FROM \"%1\" LIMIT 0").arg(table)).columns;
}

// The 07777 mask keeps the permission bits, with setuid, setgid and sticky, and drops the
// file-type bits. So a folder compares with 0700 just as a file does with 0600. If stat fails, the
// zeroed struct gives 0.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// The path is relative to the test binary's own folder, not to the working directory, so the tests
// find the tool wherever they are started from.
QString toolPath()
{
    // Tests run from build/tests, the tool lies in build/tools.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/keyvora-make-db");
}

// The default 0600 is the owner-only mode that raises no warning at start. A QVERIFY failure here
// returns only from this helper, so the calling test still fails but goes on running its next
// lines.
void writeSetting(const QTemporaryDir& program, const QByteArray& text, mode_t mode = 0600)
{
    const QString path = program.filePath(QLatin1String(kSettingsFileName));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// True when the file at `path` is a whole empty practice database: it opens with the key
// and holds every table, and the roster's names are kept unique.
bool isWholeEmptyDatabase(const QString& path, const QString& key)
{
    // Any DatabaseError, for a wrong key, a file that is not a database, or a missing table,
    // counts as not whole.
    try {
        Database db;
        db.open(path, key);
        // Each of the three tables must exist and be empty. One leftover row makes the file not a
        // fresh one.
        for (const char* table : {"用户", "历史记录", "数据块"})
            if (db.query(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString::fromUtf8(table))).rows[0][0].toInt() != 0)
                return false;
        // Tried inside a transaction that is undone, so the check changes nothing.
        db.begin();
        // This starts false, so if both inserts below succeed, because the roster has no unique
        // rule on names, the check fails.
        bool unique = false;
        try {
            // The same name is inserted twice. Only the second insert may fail, and it must fail
            // as a duplicate.
            db.execute(QStringLiteral("INSERT INTO 用户 (姓名) VALUES ('甲乙')"));
            db.execute(QStringLiteral("INSERT INTO 用户 (姓名) VALUES ('甲乙')"));
        } catch (const DatabaseError& e) {
            // An error of any other kind, or a failure on the first insert, leaves unique false.
            unique = e.kind() == DatabaseFailure::Duplicate;
        }
        // Rolling back removes whatever the inserts added. The file stays empty for the later
        // isWholeEmptyDatabase call on the same path and for the tool's second run.
        db.rollback();
        return unique;
    } catch (const DatabaseError&) {
        return false;
    }
}

}   // namespace

using OptionalText = std::optional<QString>;
// Registers the alias with Qt's metatype system so that QTest::addColumn and QFETCH can carry
// std::optional<QString>. Here nullopt means no password was found.
Q_DECLARE_METATYPE(OptionalText)

class TestMakeDb : public QObject {
    Q_OBJECT

private slots:
    void passwordSettingIsRead_data()
    {
        QTest::addColumn<QByteArray>("file");          // empty: no settings file at all
        QTest::addColumn<QByteArray>("environment");   // "-": the variable is not set
        QTest::addColumn<OptionalText>("password");

        // "-" marks an unset variable because an empty QByteArray is a real value here: it sets
        // the variable to empty.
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
        // This row and the next two expect nullopt: a key behind "#", a longer key that only
        // begins with db_password, and an empty value all count as no password.
        QTest::newRow("commented out") << QByteArray("# db_password=old\n") << unset << OptionalText();
        QTest::newRow("similar key only") << QByteArray("db_password_old=x\n") << unset << OptionalText();
        QTest::newRow("empty value") << QByteArray("db_password=\n") << unset << OptionalText();
        QTest::newRow("no settings file") << QByteArray() << unset << OptionalText();
        // When both sources give a password, the environment's value is the one returned.
        QTest::newRow("environment wins") << QByteArray("db_password=fromfile\n") << QByteArray("fromenv")
                                          << OptionalText(QStringLiteral("fromenv"));
        QTest::newRow("environment without a file") << QByteArray() << QByteArray("fromenv")
                                                    << OptionalText(QStringLiteral("fromenv"));
        // A variable that is set but empty counts as not given, so the file's value is used.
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
        // An empty file column means no settings file at all. This data cannot describe a settings
        // file that exists but is empty.
        if (!file.isEmpty()) {
            QFile f(dir.filePath(QLatin1String(kSettingsFileName)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        // Set after the file is written and restored when env goes out of scope at the end of the
        // test function.
        PasswordEnvironment env(environment == "-" ? std::nullopt : std::optional<QByteArray>(environment));
        QCOMPARE(LoadDbPassword(dir.path()), password);
    }

    // Makes the parent folder of TestContext's database path, creates the file with the context's
    // password, then opens it the way the trainer does.
    void emptyDatabaseHoldsEveryTable()
    {
        TestContext t;
        QDir().mkpath(QFileInfo(t.state.gDbPath).path());
        CreatePracticeDatabase(t.state.gDbPath, t.state.gDbPassword);
        QVERIFY(OpenPracticeDatabase(t.ctx));
        const Database& db = t.store.gConn;
        // The roster's columns are compared exactly and in order. The history only has to contain
        // each listed column, so extra columns there pass.
        QCOMPARE(columnsOf(db, QStringLiteral("用户")), (QStringList{"姓名", "学号", "班级"}));
        const QStringList history = columnsOf(db, QStringLiteral("历史记录"));
        for (const char* column : {"班级", "姓名", "考试形式", "模块", "考试范围", "考试难度", "整数位数", "小数位数",
                                   "记录时间", "持续时间", "对", "错", "成绩"})
            QVERIFY2(history.contains(QString::fromUtf8(column)), column);
        // The blocks table only has to exist. If it were missing, columnsOf would throw and fail
        // the test.
        QVERIFY(!columnsOf(db, QStringLiteral("数据块")).isEmpty());
        for (const char* table : {"用户", "历史记录", "数据块"})
            QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QString::fromUtf8(table))).rows[0][0].toInt(), 0);
    }

    // An existing database holds the students' history: making one never overwrites it.
    void existingDatabaseIsLeftUntouched()
    {
        // Records one session under a student's name so the file holds data that must survive.
        TestContext t;
        QDir().mkpath(QFileInfo(t.state.gDbPath).path());
        CreatePracticeDatabase(t.state.gDbPath, t.state.gDbPassword);
        QVERIFY(OpenPracticeDatabase(t.ctx));
        t.state.gUserName = QStringLiteral("张三");
        QVERIFY(RecordTestSession(t.ctx));
        // The connection is closed before the second create and opened again after it, so the
        // final count comes from a fresh open of the file.
        t.store.gConn.close();
        // Creating over an existing file must throw rather than replace it.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, CreatePracticeDatabase(t.state.gDbPath, t.state.gDbPassword));
        QVERIFY(OpenPracticeDatabase(t.ctx));
        QCOMPARE(t.store.gConn.query(QStringLiteral("SELECT 姓名 FROM 历史记录")).rows.size(), 1);
    }

    // The tool as a fresh installation runs it: the setting beside the program decides the
    // password, a folder without one gets no database, and students' data is never replaced.
    void toolMakesTheDatabaseOnceWithTheSetting_data()
    {
        // The four data rows cover a fresh folder, the environment overriding the file, no setting
        // at all, and an existing database that must be kept.
        QTest::addColumn<QByteArray>("setting");       // empty: no settings file
        QTest::addColumn<QByteArray>("environment");   // "-": the variable is not set
        QTest::addColumn<bool>("existingHistory");     // a database with one row is there already
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("opensWith");        // empty: no database afterwards
        QTest::newRow("fresh folder") << QByteArray("db_password=qrvatplemondsk\n") << QByteArray("-") << false << 0
                                      << "qrvatplemondsk";
        QTest::newRow("environment overrides the file") << QByteArray("db_password=fromfile\n") << QByteArray("fromenv")
                                                        << false << 0 << "fromenv";
        // Without a setting or the variable the tool exits with 1, and the check at the end finds
        // no file.
        QTest::newRow("no setting, no database") << QByteArray() << QByteArray("-") << false << 1 << "";
        // opensWith doubles as the key for the pre-made database, so this row expects the tool to
        // keep a file it can already open.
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
        const QString tool = toolPath();
        QVERIFY2(QFileInfo::exists(tool), qPrintable(tool + QStringLiteral(" is not built")));

        QTemporaryDir program;
        const QString dbPath = program.filePath(QStringLiteral("db/StCkDb.vqd"));
        if (!setting.isEmpty()) {
            QFile f(program.filePath(QLatin1String(kSettingsFileName)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(setting);
        }
        // The Database goes out of scope at the end of this block, so the file is not held open
        // when the tool runs.
        if (existingHistory) {
            QDir().mkpath(program.filePath(QStringLiteral("db")));
            CreatePracticeDatabase(dbPath, opensWith);
            Database db;
            db.open(dbPath, opensWith);
            db.execute(QStringLiteral("INSERT INTO 历史记录 (姓名) VALUES (?)"), {QStringLiteral("张三")});
        }

        QProcess run;
        // Starts from the real environment with the variable removed, so a value set in the shell
        // cannot change a row. Only the row's own value is put back.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QLatin1String(kPasswordEnvironmentVariable));
        if (environment != "-")
            env.insert(QLatin1String(kPasswordEnvironmentVariable), QString::fromUtf8(environment));
        run.setProcessEnvironment(env);
        // The folder alone, with no flag, is the make mode.
        run.start(tool, {program.path()});
        QVERIFY(run.waitForFinished(60000));
        // NormalExit is checked first, so a crash is not read as an ordinary exit code.
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), exitCode);

        // An empty opensWith means no database may exist afterwards.
        if (opensWith.isEmpty()) {
            QVERIFY(!QFileInfo::exists(dbPath));
            return;
        }
        Database db;
        db.open(dbPath, opensWith);
        // History has one row only when it was there before. The roster and the blocks are always
        // empty, so the tool added nothing.
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM 历史记录")).rows[0][0].toInt(), existingHistory ? 1 : 0);
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM 用户")).rows[0][0].toInt(), 0);
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM 数据块")).rows[0][0].toInt(), 0);
    }

    // --help answers with the usage and success; a flag the tool does not know is an error.
    void helpIsAnAnswerAndAnUnknownFlagIsNot_data()
    {
        // Both help spellings must exit 0. An unknown flag exits 2, the same code the
        // password-on-the-command-line case gets.
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("--help") << "--help" << 0;
        QTest::newRow("-h") << "-h" << 0;
        QTest::newRow("unknown") << "--frobnicate" << 2;
    }
    void helpIsAnAnswerAndAnUnknownFlagIsNot()
    {
        QFETCH(QString, flag);
        QFETCH(int, exitCode);
        QProcess run;
        run.start(toolPath(), {flag});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), exitCode);
        // On success the usage text is looked for on standard output, on error on standard error.
        // Either way it must start with the usage line.
        const QByteArray said = exitCode == 0 ? run.readAllStandardOutput() : run.readAllStandardError();
        QVERIFY(QString::fromUtf8(said).startsWith(QStringLiteral("用法：keyvora-make-db")));
    }

    // A mistyped program folder is told as such, in every mode, before anything else is tried.
    void aFolderThatIsNotThereIsToldAsSuch_data()
    {
        QTest::addColumn<QStringList>("mode");
        QTest::newRow("make") << QStringList();
        QTest::newRow("change password") << QStringList{QStringLiteral("--change-password")};
        QTest::newRow("teacher password") << QStringList{QStringLiteral("--teacher-password")};
        // The server modes also get a connection string, so the folder is the only argument that
        // is wrong.
        QTest::newRow("server") << QStringList{QStringLiteral("--server"), QStringLiteral("host=127.0.0.1 port=1 sslmode=verify-full")};
        QTest::newRow("server from") << QStringList{QStringLiteral("--server-from"), QStringLiteral("host=127.0.0.1 port=1 sslmode=verify-full")};
    }
    void aFolderThatIsNotThereIsToldAsSuch()
    {
        QFETCH(QStringList, mode);
        QTemporaryDir dir;
        // This child of a temporary folder is never made.
        const QString missing = dir.filePath(QStringLiteral("程序"));
        QProcess run;
        run.start(toolPath(), mode + QStringList{missing});
        // Closing standard input at once means a mode that reads a password sees end of input
        // instead of waiting.
        run.closeWriteChannel();
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 1);
        const QString said = QString::fromUtf8(run.readAllStandardError());
        // The message must name the path as not existing and must not mention db_password, so the
        // error is not blamed on a missing setting.
        QVERIFY2(said.contains(missing + QStringLiteral(" 不存在")) && !said.contains(QLatin1String("db_password")), qPrintable(said));
        // The tool must not make the folder it was wrongly given.
        QVERIFY(!QFileInfo::exists(missing));
    }

    // The students' data and what guards it: the folder and the file are the owner's alone.
    void toolMakesAPrivateFolderAndFile()
    {
        QTemporaryDir program;
        writeSetting(program, "db_password=qrvatplemondsk\n");
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With the variable removed, only the setting written above decides the key.
        env.remove(QLatin1String(kPasswordEnvironmentVariable));
        run.setProcessEnvironment(env);
        run.start(toolPath(), {program.path()});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        // Both the folder and the file must be owner-only: 0700 and 0600.
        QCOMPARE(modeOf(program.filePath(QStringLiteral("db"))), mode_t(0700));
        QCOMPARE(modeOf(program.filePath(QStringLiteral("db/StCkDb.vqd"))), mode_t(0600));
        // QDir::Hidden is included so any leftover temporary or journal file beside the database
        // would show and fail the comparison.
        QCOMPARE(QDir(program.filePath(QStringLiteral("db"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("StCkDb.vqd")});
    }

    // An interrupted first set-up must not leave a file that the trainer would take for a
    // damaged database: killed at any moment, the tool leaves no database or a whole one, and
    // running it again finishes the job and tidies what the killed runs left.
    void toolKilledAtAnyMomentLeavesNoFileOrAWholeOne()
    {
        const QString key = QStringLiteral("qrvatplemondsk");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QLatin1String(kPasswordEnvironmentVariable));
        // Each start shares the same environment, without the password variable, and reports
        // whether the process started.
        const auto start = [&](const QTemporaryDir& program, QProcess& run) {
            run.setProcessEnvironment(env);
            run.start(toolPath(), {program.path()});
            return run.waitForStarted(60000);
        };

        // One undisturbed run tells how long the tool takes here.
        qint64 whole = 0;
        {
            QTemporaryDir program;
            writeSetting(program, "db_password=" + key.toUtf8() + "\n");
            QProcess run;
            QElapsedTimer clock;
            clock.start();
            QVERIFY(start(program, run));
            QVERIFY(run.waitForFinished(60000));
            whole = clock.nsecsElapsed();
            QCOMPARE(run.exitCode(), 0);
        }

        // A fixed seed gives the same kill moments on every run of the test, so a failure can be
        // repeated.
        QRandomGenerator random(20260307);
        int leftNothing = 0, leftWhole = 0;
        const int runs = 16;
        for (int i = 0; i < runs; ++i) {
            QTemporaryDir program;
            writeSetting(program, "db_password=" + key.toUtf8() + "\n");
            const QString dbPath = program.filePath(QStringLiteral("db/StCkDb.vqd"));
            QProcess run;
            QElapsedTimer clock;
            clock.start();
            QVERIFY(start(program, run));
            // A moment somewhere in the run, a different one each time; the last few come
            // when the tool is finishing or has finished (it runs slower beside this loop).
            const qint64 moment = static_cast<qint64>(1.5 * whole * (i + random.generateDouble()) / runs);
            // Worked example: with whole = 100 ms and 16 runs, run 0 is killed between 0 and 9.375
            // ms, and run 15 between 140.625 and 150 ms. The 1.5 factor takes the last runs past
            // the clean run's end. The loop spins, yielding the thread, until that moment is
            // reached.
            while (clock.nsecsElapsed() < moment)
                QThread::yieldCurrentThread();
            // On Unix kill sends SIGKILL, so the tool gets no chance to clean up after itself.
            run.kill();
            QVERIFY(run.waitForFinished(60000));

            // The only allowed outcomes are no file at all or a whole, empty database. Anything
            // else fails and names the run's index.
            if (QFileInfo::exists(dbPath)) {
                QVERIFY2(isWholeEmptyDatabase(dbPath, key), qPrintable(QStringLiteral("run %1").arg(i)));
                ++leftWhole;
            } else {
                ++leftNothing;
            }
            // Running the tool again ends with a whole database and nothing else beside it.
            QProcess again;
            // The second run must succeed over whatever the killed run left, produce a whole
            // database and leave only that one file in the folder.
            QVERIFY(start(program, again));
            QVERIFY(again.waitForFinished(60000));
            QCOMPARE(again.exitCode(), 0);
            QVERIFY(isWholeEmptyDatabase(dbPath, key));
            QCOMPARE(QDir(program.filePath(QStringLiteral("db"))).entryList(QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("StCkDb.vqd")});
        }
        // Only reported. The test asks for neither count to be non-zero.
        qDebug("killed runs that left no database: %d, a whole one: %d", leftNothing, leftWhole);
    }

    // At start: a setting file others may read is warned about and the trainer carries on;
    // one that cannot be read is told as such, not as a missing password.
    void passwordSettingIsCheckedAtStart_data()
    {
        QTest::addColumn<QByteArray>("file");          // empty: no setting file
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("environment");   // "-": the variable is not set
        QTest::addColumn<bool>("carriesOn");
        QTest::addColumn<QString>("password");
        // %1 may occur more than once. QString::arg replaces every occurrence with the setting
        // file's path.
        QTest::addColumn<QString>("message");          // with %1 for the setting file; empty: none
        QTest::addColumn<int>("icon");

        const QByteArray shipped("db_password=qrvatplemondsk\n");
        // The icons are stored as ints because the column is declared as int.
        const int none = int(MessageIcon::None), warning = int(MessageIcon::Warning), error = int(MessageIcon::Error);
        const QString othersMayRead = QStringLiteral(
            "设置文件 %1 可以被其他用户读取，其中的数据库密码可能会泄露。\n请把它改为只有所有者可以读写（chmod 600 %1）。");
        // 0600 passes quietly. 0644 and 0640 both warn, so read access for the group alone is
        // enough for a warning.
        QTest::newRow("owner only") << shipped << 0600 << QByteArray("-") << true << "qrvatplemondsk" << QString()
                                    << none;
        QTest::newRow("others may read") << shipped << 0644 << QByteArray("-") << true << "qrvatplemondsk"
                                         << othersMayRead << warning;
        QTest::newRow("group may read") << shipped << 0640 << QByteArray("-") << true << "qrvatplemondsk"
                                        << othersMayRead << warning;
        // A 0000 file gives an error, no password, and no start, rather than being taken for a
        // file without a password.
        QTest::newRow("cannot be read")
            << shipped << 0000 << QByteArray("-") << false << QString()
            << QStringLiteral("无法读取设置文件 %1（Permission denied），程序无法打开练习数据库。\n请让运行本程序的用户可以读取这个文件。")
            << error;
        // The variable's password is used and the unreadable file brings no message.
        QTest::newRow("cannot be read, but the environment gives it")
            << shipped << 0000 << QByteArray("fromenv") << true << "fromenv" << QString() << none;
        // A file without the key and no file at all give the same error, naming the setting file's
        // path.
        QTest::newRow("no password in it")
            << QByteArray("# nothing\n") << 0600 << QByteArray("-") << false << QString()
            << QStringLiteral("没有设置数据库密码，程序无法打开练习数据库。\n请在设置文件 %1 中写一行 db_password=密码，或设置环境变量 KEYVORA_DB_PASSWORD。")
            << error;
        QTest::newRow("no setting file")
            << QByteArray() << 0600 << QByteArray("-") << false << QString()
            << QStringLiteral("没有设置数据库密码，程序无法打开练习数据库。\n请在设置文件 %1 中写一行 db_password=密码，或设置环境变量 KEYVORA_DB_PASSWORD。")
            << error;
    }
    void passwordSettingIsCheckedAtStart()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, mode);
        QFETCH(QByteArray, environment);
        QFETCH(bool, carriesOn);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(int, icon);
        TestContext t;
        // The mode is applied only after close and only when a file is written. The no-file row's
        // mode is ignored.
        if (!file.isEmpty()) {
            QFile f(t.dir.filePath(QLatin1String(kSettingsFileName)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
            f.close();
            ::chmod(QFile::encodeName(f.fileName()).constData(), mode_t(mode));
        }
        // Cleared so a password seen afterwards can only have come from the load.
        t.state.gDbPassword.clear();
        PasswordEnvironment env(environment == "-" ? std::nullopt : std::optional<QByteArray>(environment));
        bool result = false;
        {
            // Run as root, the 0000 file would still be readable. The guard removes the override
            // rights for the load alone and gives them back before the checks run.
            WithoutOverridingPermissions asAnyone;
            result = LoadPasswordSettingAtStart(t.ctx, WorkingDbPassword);
        }
        QCOMPARE(result, carriesOn);
        QCOMPARE(t.state.gDbPassword, password);
        if (message.isEmpty()) {
            QVERIFY(t.dialogs.messages.isEmpty());
            return;
        }
        // Exactly one message: its text with the setting file's path filled in, and its icon.
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.dialogs.messages[0].text, message.arg(t.dir.filePath(QLatin1String(kSettingsFileName))));
        QCOMPARE(int(t.dialogs.messages[0].icon), icon);
    }

    // Without a password the file would be written unencrypted.
    void emptyPasswordIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("StCkDb.vqd"));
        // The create must throw and leave no file at the path.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, CreatePracticeDatabase(path, QString()));
        QVERIFY(!QFileInfo::exists(path));
    }

    // The teacher password of a single PC's file, read from standard input and kept hashed;
    // an empty, short or blank-edged one sets nothing, and with a class server set (in the
    // file or the environment) nothing is set: the teachers' passwords are the server's.
    void teacherPasswordOfTheFile()
    {
        // A setting with db_password=p and a database keyed with p, so the tool can open the file
        // in teacher-password mode.
        QTemporaryDir program;
        QFile setting(program.filePath(QLatin1String(kSettingsFileName)));
        QVERIFY(setting.open(QIODevice::WriteOnly));
        setting.write("db_password=p\n");
        setting.close();
        const QString dbPath = program.filePath(QStringLiteral("db/StCkDb.vqd"));
        QDir().mkpath(program.filePath(QStringLiteral("db")));
        CreatePracticeDatabase(dbPath, QStringLiteral("p"));
        QString said;
        // Both variables are removed, and the server one is added back only when given. Standard
        // error goes into said, and the result is the tool's exit code.
        const auto runWith = [&](const QByteArray& input, const QString& serverVariable = QString()) {
            QProcess run;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QLatin1String(kPasswordEnvironmentVariable));
            env.remove(QLatin1String(kServerEnvironmentVariable));
            if (!serverVariable.isEmpty())
                env.insert(QLatin1String(kServerEnvironmentVariable), serverVariable);
            run.setProcessEnvironment(env);
            run.start(toolPath(), {QStringLiteral("--teacher-password"), program.path()});
            run.write(input);
            run.closeWriteChannel();
            run.waitForFinished(60000);
            said = QString::fromLocal8Bit(run.readAllStandardError());
            return run.exitCode();
        };
        // An empty line, one too short, and a password with a blank at the front or the end must
        // each exit with 1.
        for (const char* refused : {"\n", "短短\n", " 王老师 2026\n", "王老师 2026 \n"})
            QVERIFY2(runWith(refused) == 1, refused);
        Database db;
        db.open(dbPath, QStringLiteral("p"));
        // None of the refused inputs left a teacher password in the file.
        QVERIFY(!TeacherPasswordIsSet(db));
        // A server set only in the environment is also refused, and the message names the
        // variable.
        QCOMPARE(runWith("王老师 2026\n", QStringLiteral("host=server.school")), 1);
        QVERIFY2(said.contains(QLatin1String(kServerEnvironmentVariable)) && said.contains(QStringLiteral("班级服务器")),
                 qPrintable(said));
        // Appends a server= line to the setting, so the refusal now comes from the file.
        setting.open(QIODevice::WriteOnly | QIODevice::Append);
        setting.write("server=host=server.school\n");
        setting.close();
        QCOMPARE(runWith("王老师 2026\n"), 1);
        // This refusal names the setting file and says the teachers' passwords are on the class
        // server.
        QVERIFY2(said.contains(setting.fileName()) && said.contains(QStringLiteral("教师的密码在班级服务器上")), qPrintable(said));
        QVERIFY(!TeacherPasswordIsSet(db));
        // Truncate rewrites the setting without the server line, so the next run is accepted.
        QVERIFY(setting.open(QIODevice::WriteOnly | QIODevice::Truncate));
        setting.write("db_password=p\n");
        setting.close();
        QCOMPARE(runWith("王老师 2026\n"), 0);
        // The stored password matches the exact text typed, and a prefix of it does not match.
        QVERIFY(TeacherPasswordMatches(db, QStringLiteral("王老师 2026")));
        QVERIFY(!TeacherPasswordMatches(db, QStringLiteral("王老师")));
    }
};

// Builds a main with a QCoreApplication and no GUI. The moc include below is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestMakeDb)
#include "test_make_db.moc"
