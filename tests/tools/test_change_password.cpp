// A school's own database password: keyvora-make-db --change-password re-keys the practice
// database and rewrites the setting, reading the new password from standard input.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "store/database.h"
#include "store/store_links.h"
#include "store/practice_db.h"
#include "core/settings.h"
#include "store/practice_password.h"
#include "support/fakes.h"
#include "ui/storage/practice_file.h"

namespace {

const QString kOld = QStringLiteral("qrvatplemondsk");

QString toolPath()
{
    // Tests run from build/tests, the tool lies in build/tools.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/keyvora-make-db");
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the password variable unset for one test and puts it back afterwards.
struct PasswordEnvironment {
    bool had = qEnvironmentVariableIsSet(kPasswordEnvironmentVariable);
    QByteArray previous = qgetenv(kPasswordEnvironmentVariable);
    PasswordEnvironment() { qunsetenv(kPasswordEnvironmentVariable); }
    ~PasswordEnvironment()
    {
        if (had)
            qputenv(kPasswordEnvironmentVariable, previous);
    }
};

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// A program folder with a setting (other lines around the password) and a database that
// holds rows in every table.
class ProgramFolder {
public:
    ProgramFolder()
    {
        writeSetting("# Keyvora settings\nother=1\ndb_password=" + kOld.toUtf8() + "\n# end\n");
        QDir().mkpath(dir.filePath(QStringLiteral("db")));
        CreatePracticeDatabase(dbPath(), kOld);
        Database db;
        db.open(dbPath(), kOld);
        db.execute(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES ('张三', '07', '一班')"));
        db.execute(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES ('O''Brien', '08', '二班')"));
        db.execute(QStringLiteral("INSERT INTO 历史记录 (姓名, 记录时间, 成绩) VALUES ('张三', '03月07日', 12.5)"));
        db.execute(QStringLiteral("INSERT INTO 数据块 (标题, 数据块) VALUES ('第一本', '123.45')"));
        before = contents(db);
    }

    QString dbPath() const { return dir.filePath(QStringLiteral("db/StCkDb.vqd")); }
    QString settingPath() const { return dir.filePath(QLatin1String(kSettingsFileName)); }
    void writeSetting(const QByteArray& text) const
    {
        QFile f(settingPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        ::chmod(QFile::encodeName(settingPath()).constData(), 0600);
    }

    // Every row of every table, as text.
    static QStringList contents(const Database& db)
    {
        QStringList rows;
        for (const char* table : {"用户", "历史记录", "数据块"})
            for (const Row& r : db.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QString::fromUtf8(table))).rows) {
                QStringList values;
                for (const QVariant& v : r)
                    values << v.toString();
                rows << QString::fromUtf8(table) + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
        return rows;
    }

    // Runs the tool with `input` on standard input; returns its exit code.
    int changePassword(const QByteArray& input, const std::optional<QByteArray>& environment = std::nullopt)
    {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QLatin1String(kPasswordEnvironmentVariable));
        if (environment)
            env.insert(QLatin1String(kPasswordEnvironmentVariable), QString::fromUtf8(*environment));
        run.setProcessEnvironment(env);
        run.start(toolPath(), {QStringLiteral("--change-password"), dir.path()});
        if (!run.waitForStarted(60000))
            return -1;
        run.write(input);
        run.closeWriteChannel();
        if (!run.waitForFinished(60000))
            return -1;
        output = QString::fromLocal8Bit(run.readAllStandardOutput() + run.readAllStandardError());
        return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    }

    // Whether `key` opens the database; then its rows are checked against the ones made.
    bool opensWith(const QString& key) const
    {
        try {
            Database db;
            db.open(dbPath(), key);
            return contents(db) == before;
        } catch (const DatabaseError&) {
            return false;
        }
    }

    QTemporaryDir dir;
    QStringList before;
    QString output;
};

}   // namespace

class TestChangePassword : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(toolPath()), qPrintable(toolPath() + QStringLiteral(" is not built")));
    }

    void reKeyingKeepsEveryRowAndTheOldPasswordStopsWorking()
    {
        ProgramFolder p;
        const QString newPassword = QStringLiteral("我们学校 2026");
        QCOMPARE(p.changePassword(newPassword.toUtf8() + "\n"), 0);
        QVERIFY2(p.opensWith(newPassword), qPrintable(p.output));
        QVERIFY(!p.opensWith(kOld));
        try {
            Database db;
            db.open(p.dbPath(), kOld);
            QFAIL("the old password still opens the database");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.kind(), DatabaseFailure::NotADatabase);
        }
        // The setting now holds the new password and nothing of the old; its other lines stay.
        QCOMPARE(readBytes(p.settingPath()),
                 QByteArray("# Keyvora settings\nother=1\ndb_password=") + newPassword.toUtf8() + "\n# end\n");
        QCOMPARE(modeOf(p.settingPath()), mode_t(0600));
        QCOMPARE(LoadDbPassword(p.dir.path()), std::optional<QString>(newPassword));
        QCOMPARE(QDir(p.dir.path()).entryList(QDir::Files), QStringList{QLatin1String(kSettingsFileName)});
        QVERIFY(p.output.contains(p.dbPath()));

        // The trainer opens it with the setting as it starts.
        TestContext t;
        t.state.gDbPath = p.dbPath();
        t.ctx.programDir = p.dir.path();
        PasswordEnvironment none;
        QVERIFY(LoadPasswordSettingAtStart(t.ctx, WorkingDbPassword));
        QVERIFY(OpenPracticeDatabase(t.ctx));
        QVERIFY(t.dialogs.messages.isEmpty());
    }

    // A change that cannot be made leaves the database and the setting as they were.
    void aRefusedChangeLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("environment");   // "-": the variable is not set
        QTest::addColumn<QByteArray>("setting");       // empty: the folder's own
        QTest::addColumn<QString>("says");
        QTest::newRow("nothing on standard input") << QByteArray() << QByteArray("-") << QByteArray()
                                                   << "没有读到新密码";
        QTest::newRow("empty line") << QByteArray("\n") << QByteArray("-") << QByteArray() << "新密码不能为空";
        QTest::newRow("blank in front") << QByteArray(" abc\n") << QByteArray("-") << QByteArray()
                                        << "不能以空白开头或结尾";
        QTest::newRow("the same password") << kOld.toUtf8() + "\n" << QByteArray("-") << QByteArray()
                                           << "与原来的密码相同";
        QTest::newRow("the environment overrides the file") << QByteArray("abc\n") << kOld.toUtf8() << QByteArray()
                                                            << "KEYVORA_DB_PASSWORD";
        QTest::newRow("the setting does not open the database")
            << QByteArray("abc\n") << QByteArray("-") << QByteArray("db_password=wrong\n") << "无法打开练习数据库";
    }
    void aRefusedChangeLeavesEverythingAsItWas()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, environment);
        QFETCH(QByteArray, setting);
        QFETCH(QString, says);
        ProgramFolder p;
        if (!setting.isEmpty())
            p.writeSetting(setting);
        const QByteArray settingBefore = readBytes(p.settingPath());
        QCOMPARE(p.changePassword(input, environment == "-" ? std::nullopt : std::optional<QByteArray>(environment)), 1);
        QVERIFY2(p.output.contains(says), qPrintable(p.output));
        QVERIFY(p.opensWith(kOld));
        QCOMPARE(readBytes(p.settingPath()), settingBefore);
    }

    // Killed between re-keying the file and rewriting the setting, the change leaves the
    // new password beside the old one; the trainer finds the one that opens the database,
    // and the next change finishes the setting.
    void anInterruptedChangeStillOpens_data()
    {
        QTest::addColumn<bool>("reKeyed");
        QTest::newRow("killed before re-keying") << false;
        QTest::newRow("killed after re-keying") << true;
    }
    void anInterruptedChangeStillOpens()
    {
        QFETCH(bool, reKeyed);
        ProgramFolder p;
        const QString pending = QStringLiteral("pending-password");
        p.writeSetting("db_password=" + kOld.toUtf8() + "\ndb_password_pending=" + pending.toUtf8() + "\n");
        if (reKeyed) {
            Database db;
            db.open(p.dbPath(), kOld);
            db.rekey(pending);
        }
        const QString working = reKeyed ? pending : kOld;

        {
            // The trainer started and ended: it no longer holds the file.
            TestContext t;
            t.state.gDbPath = p.dbPath();
            t.ctx.programDir = p.dir.path();
            PasswordEnvironment none;
            QVERIFY(LoadPasswordSettingAtStart(t.ctx, WorkingDbPassword));
            QCOMPARE(t.state.gDbPassword, working);
            QVERIFY(OpenPracticeDatabase(t.ctx));
            QVERIFY(t.dialogs.messages.isEmpty());
        }

        QCOMPARE(p.changePassword("final-password\n"), 0);
        QVERIFY2(p.opensWith(QStringLiteral("final-password")), qPrintable(p.output));
        QCOMPARE(readBytes(p.settingPath()), QByteArray("db_password=final-password\n"));
    }

    // A file the running user may not write is told as such, not as a damaged file, and
    // nothing changes. Run as root, the tool runs as nobody; otherwise the modes say it.
    void anUnwritableFileIsToldAsUnwritable_data()
    {
        QTest::addColumn<bool>("fileWritable");
        QTest::newRow("the file") << false;
        QTest::newRow("its folder") << true;
    }
    void anUnwritableFileIsToldAsUnwritable()
    {
        QFETCH(bool, fileWritable);
        ProgramFolder p;
        const QByteArray settingBefore = readBytes(p.settingPath());
        const QByteArray folder = QFile::encodeName(QFileInfo(p.dbPath()).path());
        const QByteArray file = QFile::encodeName(p.dbPath());
        const bool root = ::geteuid() == 0;
        const uid_t nobody = 65534;
        ::chmod(QFile::encodeName(p.dir.path()).constData(), 0755);
        ::chmod(folder.constData(), 0555);
        ::chmod(file.constData(), fileWritable ? 0644 : 0444);
        if (root) {
            // The program folder and its setting are nobody's; the practice file and its folder not.
            QVERIFY(::chown(QFile::encodeName(p.dir.path()).constData(), nobody, nobody) == 0);
            QVERIFY(::chown(QFile::encodeName(p.settingPath()).constData(), nobody, nobody) == 0);
            if (fileWritable)
                QVERIFY(::chown(file.constData(), nobody, nobody) == 0);
        }
        QProcess run;
        if (root)
            run.setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(99);
            });
        run.start(toolPath(), {QStringLiteral("--change-password"), p.dir.path()});
        run.write("a-new-password\n");
        run.closeWriteChannel();
        QVERIFY(run.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(run.readAllStandardError());
        ::chmod(folder.constData(), 0755);
        ::chmod(file.constData(), 0644);
        QCOMPARE(run.exitCode(), 1);
        QVERIFY2(said.contains(QStringLiteral("不能写入")) && said.contains(p.dbPath()) && !said.contains(QStringLiteral("损坏")),
                 qPrintable(said));
        QVERIFY(p.opensWith(kOld));
        QCOMPARE(readBytes(p.settingPath()), settingBefore);
    }

    // While a trainer holds the file open the change is refused, naming the file; closed, it
    // goes through.
    void aFileATrainerHoldsOpenIsNotReKeyed()
    {
        ProgramFolder p;
        {
            TestContext t;
            t.state.gDbPath = p.dbPath();
            t.ctx.programDir = p.dir.path();
            PasswordEnvironment none;
            QVERIFY(LoadPasswordSettingAtStart(t.ctx, WorkingDbPassword));
            QVERIFY(OpenPracticeDatabase(t.ctx));
            const QByteArray settingBefore = readBytes(p.settingPath());
            QCOMPARE(p.changePassword("a-new-password\n"), 1);
            QVERIFY2(p.output.contains(p.dbPath()) && p.output.contains(QStringLiteral("正被训练程序")), qPrintable(p.output));
            QCOMPARE(readBytes(p.settingPath()), settingBefore);
            // The trainer goes on recording with the key it has.
            t.store.gConn.execute(QStringLiteral("INSERT INTO 数据块 (标题, 数据块) VALUES ('第二本', '1')"));
            t.store.gConn.execute(QStringLiteral("DELETE FROM 数据块 WHERE 标题 = '第二本'"));
        }
        QVERIFY(p.opensWith(kOld));
        QCOMPARE(p.changePassword("a-new-password\n"), 0);
        QVERIFY2(p.opensWith(QStringLiteral("a-new-password")), qPrintable(p.output));
    }

    // The password is never taken from the command line.
    void aPasswordOnTheCommandLineIsRefused()
    {
        ProgramFolder p;
        QProcess run;
        run.start(toolPath(), {QStringLiteral("--change-password"), p.dir.path(), QStringLiteral("newpassword")});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 2);
        QVERIFY(p.opensWith(kOld));
    }
};

QTEST_GUILESS_MAIN(TestChangePassword)
#include "test_change_password.moc"
