// Where the trainer's files lie, built or installed; the setting layers; and a user's own
// files made at the first start of an installed trainer.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "store/database.h"
#include "core/program_paths.h"
#include "core/settings.h"
#include "store/practice_password.h"
#include "store/user_files.h"
#include "support/fakes.h"
#include "support/permissions.h"

namespace {

// Sets (or with nullopt unsets) environment variables for one test and puts them back.
class Environment {
public:
    // Each call records the variable's earlier state before changing it, even when the same name
    // is set again. HOME is set twice in two of the tests below, so the second record holds the
    // temporary HOME and the first holds the real one.
    void set(const char* name, const std::optional<QByteArray>& value)
    {
        // qgetenv gives an empty array both for an unset variable and for one set to empty, so
        // `had` is recorded separately to tell the two apart on restore.
        saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Records are undone newest first, so a name set twice ends with its first saved state. For
    // HOME: the temporary HOME is put back, then the original value.
    ~Environment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->had)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    // The name is kept as a pointer, not copied, so the text it points to must live as long as the
    // Environment.
    struct Saved {
        const char* name;
        bool had;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

// Makes the parent folders, replaces any earlier contents, and then sets the mode, 0600 unless
// given. A failed open makes QVERIFY record the failure and return from Write only, so the test
// goes on with the file unwritten.
void Write(const QString& path, const QByteArray& text, mode_t mode = 0600)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// A missing or unreadable file reads as an empty array, the same as an empty file.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The mask 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the file-type
// bits. A directory made 0700 therefore compares equal to mode_t(0700).
mode_t ModeOf(const QString& path)
{
    // Zeroed first, so a failed stat leaves a mode of 0, which no expected mode below equals.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// A package unpacked under `root`: the executable's folder and the shared data folder.
QString Unpack(const QString& root)
{
    // The returned bin folder is what the tests hand to LocateProgramPaths. They then expect the
    // data, library and /etc paths under the same root.
    QDir().mkpath(root + QStringLiteral("/usr/bin"));
    QDir().mkpath(root + QStringLiteral("/usr/share/keyvora/image"));
    return root + QStringLiteral("/usr/bin");
}

}   // namespace

// Each slot makes its own temporary folders and Environment, so files and variables from one test
// or data row never reach the next.
class TestProgramPaths : public QObject {
    Q_OBJECT

private slots:
    // A folder holding an image subfolder, given directly, is expected to keep the database, sound
    // module and settings file inside itself. It has no system settings file, and no per-user
    // files are made.
    void builtTrainerKeepsEverythingInItsFolder()
    {
        QTemporaryDir clone;
        const QString program = clone.filePath(QStringLiteral("program"));
        QDir().mkpath(program + QStringLiteral("/image"));
        const ProgramPaths paths = LocateProgramPaths(program);
        QCOMPARE(paths.dataDir, program);
        QCOMPARE(paths.dbPath, program + QStringLiteral("/db/StCkDb.vqd"));
        QCOMPARE(paths.soundModule, program + QStringLiteral("/libkeyvora-sound.so"));
        QCOMPARE(paths.settings.userFile(), program + QStringLiteral("/keyvora.conf"));
        // With no system file, only the user file and the environment can supply settings.
        QVERIFY(paths.settings.systemFile.isEmpty());
        QVERIFY(!paths.makeUserFiles);
    }

    void installedTrainerUsesSharedAndPerUserFolders_data()
    {
        // "-" unsets the variable; any other value, even an empty one, sets it.
        QTest::addColumn<QByteArray>("dataHome");     // "-": unset
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QString>("db");               // relative to HOME when it starts without "/"
        QTest::addColumn<QString>("conf");
        QTest::newRow("defaults") << QByteArray("-") << QByteArray("-")
                                  << ".local/share/keyvora/db/StCkDb.vqd" << ".config/keyvora/keyvora.conf";
        // The trailing slash in "/srv/data/" does not double: the expected path is
        // "/srv/data/keyvora/db/StCkDb.vqd".
        QTest::newRow("XDG folders set") << QByteArray("/srv/data/") << QByteArray("/srv/conf")
                                         << "/srv/data/keyvora/db/StCkDb.vqd" << "/srv/conf/keyvora/keyvora.conf";
        // A relative XDG_DATA_HOME and an empty XDG_CONFIG_HOME both give the same paths as the
        // "defaults" row, that is, under HOME.
        QTest::newRow("relative XDG folders are ignored") << QByteArray("data") << QByteArray("")
                                                          << ".local/share/keyvora/db/StCkDb.vqd"
                                                          << ".config/keyvora/keyvora.conf";
    }
    void installedTrainerUsesSharedAndPerUserFolders()
    {
        QFETCH(QByteArray, dataHome);
        QFETCH(QByteArray, configHome);
        QFETCH(QString, db);
        QFETCH(QString, conf);
        QTemporaryDir root, home;
        Environment env;
        env.set("HOME", QFile::encodeName(home.path()));
        env.set("XDG_DATA_HOME", dataHome == "-" ? std::nullopt : std::optional(dataHome));
        env.set("XDG_CONFIG_HOME", configHome == "-" ? std::nullopt : std::optional(configHome));
        // Absolute expectations are used as they are; relative ones are joined to the temporary
        // HOME. So ".config/keyvora/keyvora.conf" becomes "<home>/.config/keyvora/keyvora.conf".
        const auto underHome = [&](const QString& p) { return p.startsWith('/') ? p : home.path() + '/' + p; };

        const ProgramPaths paths = LocateProgramPaths(Unpack(root.path()));
        // The shared data, sound module and system settings follow the unpacked root wherever it
        // lies. Only the database and the user settings depend on HOME and the XDG variables.
        QCOMPARE(paths.dataDir, root.path() + QStringLiteral("/usr/share/keyvora"));
        QCOMPARE(paths.soundModule, root.path() + QStringLiteral("/usr/lib/keyvora/libkeyvora-sound.so"));
        QCOMPARE(paths.settings.systemFile, root.path() + QStringLiteral("/etc/keyvora/keyvora.conf"));
        QCOMPARE(paths.dbPath, underHome(db));
        QCOMPARE(paths.settings.userFile(), underHome(conf));
        QVERIFY(paths.makeUserFiles);
    }

    // Per key: the environment over the user's file over the system file.
    void settingsAreLayeredPerKey_data()
    {
        QTest::addColumn<QByteArray>("system");        // "-": no such file
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("environment");   // "-": KEYVORA_DB_PASSWORD unset
        QTest::addColumn<QString>("password");         // "-": none
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("server");

        using S = Settings::Source;
        // With no system file and no environment, the user file's key is the password and the
        // server is unset.
        QTest::newRow("user file only") << QByteArray("-") << QByteArray("db_password=own\n") << QByteArray("-")
                                        << "own" << int(S::UserFile) << "-";
        // Layering is per key, not per file: the server comes from the system file while the
        // password comes from the user's file.
        QTest::newRow("server from the system file, key from the user's")
            << QByteArray("server=host=lab\ndb_password=it\n") << QByteArray("db_password=own\n") << QByteArray("-")
            << "own" << int(S::UserFile) << "host=lab";
        QTest::newRow("the user's line overrides the system's")
            << QByteArray("server=host=lab\n") << QByteArray("server=host=home\ndb_password=own\n")
            << QByteArray("-") << "own" << int(S::UserFile) << "host=home";
        // An empty server line still counts as set, so the expected server is "" rather than "-".
        // Compare the password row below, where an empty value falls through to the system file.
        QTest::newRow("an empty user line overrides the system's")
            << QByteArray("server=host=lab\n") << QByteArray("server=\ndb_password=own\n") << QByteArray("-")
            << "own" << int(S::UserFile) << "";
        QTest::newRow("system file fills what the user lacks")
            << QByteArray("db_password=it\n") << QByteArray("-") << QByteArray("-") << "it" << int(S::SystemFile)
            << "-";
        QTest::newRow("an empty password falls through")
            << QByteArray("db_password=it\n") << QByteArray("db_password=\n") << QByteArray("-") << "it"
            << int(S::SystemFile) << "-";
        QTest::newRow("environment over both") << QByteArray("db_password=it\n") << QByteArray("db_password=own\n")
                                               << QByteArray("env") << "env" << int(S::Environment) << "-";
        // A file with only a comment line supplies nothing, so the source is None and there is no
        // password.
        QTest::newRow("nothing anywhere") << QByteArray("# only a comment\n") << QByteArray("-") << QByteArray("-")
                                          << "-" << int(S::None) << "-";
    }
    void settingsAreLayeredPerKey()
    {
        QFETCH(QByteArray, system);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, environment);
        QFETCH(QString, password);
        QFETCH(int, source);
        QFETCH(QString, server);
        QTemporaryDir dir;
        // The second value is not the user's file itself: the test always reaches that file
        // through userFile(), which is derived from it.
        const SettingFiles files{dir.filePath(QStringLiteral("etc/keyvora.conf")), dir.filePath(QStringLiteral("user"))};
        // Written 0640, so group-readable, unlike the user's file at Write's default 0600.
        if (system != "-")
            Write(files.systemFile, system, 0640);
        if (user != "-")
            Write(files.userFile(), user);
        Environment env;
        env.set(kPasswordEnvironmentVariable, environment == "-" ? std::nullopt : std::optional(environment));
        // Unset first, so the first server read sees only the two files.
        env.set("KEYVORA_TEST_SERVER", std::nullopt);

        const PasswordSetting setting = ReadPasswordSetting(files);
        // A missing password maps to "-" so it can match the row's "-".
        QCOMPARE(setting.password.value_or(QStringLiteral("-")), password);
        QCOMPARE(int(setting.passwordSource), source);
        const Settings::Value value = ReadSettings(files).value(QStringLiteral("server"), "KEYVORA_TEST_SERVER", false);
        // For the "empty user line" row, isSet() is true and text is "", so the result compares
        // equal to "" and not to "-".
        QCOMPARE(value.isSet() ? value.text : QStringLiteral("-"), server);
        env.set("KEYVORA_TEST_SERVER", QByteArray());   // set but empty: it counts, for such a key
        // The source is Environment even though the variable's text is empty, in every row,
        // whatever the files say.
        QCOMPARE(int(ReadSettings(files).value(QStringLiteral("server"), "KEYVORA_TEST_SERVER", false).source),
                 int(Settings::Source::Environment));
    }

    // IT's file is told about, never fatal: the student's own key opens their database.
    void systemFileProblemsAreWarnedAtStart_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("mode");
        // An empty string means no dialog is expected at all.
        QTest::addColumn<QString>("warning");   // empty: none
        const QString unreadable = QStringLiteral(
            "无法读取系统设置文件 %1（Permission denied），其中的设置（如班级服务器）没有生效。\n请系统管理员让使用本程序的用户组可以读取这个文件。");
        const QString everyone = QStringLiteral(
            "系统设置文件 %1 可以被所有用户读取，其中的密码可能会泄露。\n请系统管理员把它改为只有管理员和使用本程序的用户组可以读取（chmod 640）。");
        QTest::newRow("group may read") << QByteArray("server=host=lab\n") << 0640 << QString();
        // A world-readable file holding only comments raises no warning: the warning is tied to
        // the file's lines, not to its mode alone.
        QTest::newRow("as shipped: comments only") << QByteArray("# settings\n") << 0644 << QString();
        QTest::newRow("anyone may read its lines") << QByteArray("server=host=lab password=x\n") << 0644 << everyone;
        // Mode 0600 on a file owned by someone else leaves this user unable to read it, which
        // yields the "unreadable" message with the error text.
        QTest::newRow("not shared with the group") << QByteArray("server=host=lab\n") << 0600 << unreadable;
    }
    void systemFileProblemsAreWarnedAtStart()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, mode);
        QFETCH(QString, warning);
        TestContext t;
        // The user's settings live under the test folder, apart from the system file in its etc
        // subfolder.
        const SettingFiles files{t.dir.filePath(QStringLiteral("etc/keyvora.conf")), t.dir.path()};
        Write(files.systemFile, text, mode_t(mode));
        Write(files.userFile(), "db_password=own\n");
        // Owned by someone else and shared with this user's group, as IT's file is with a student.
        QVERIFY(::chown(QFile::encodeName(files.systemFile).constData(), 65534, ::getegid()) == 0);
        Environment env;
        env.set(kPasswordEnvironmentVariable, std::nullopt);
        bool carriesOn = false;
        {
            WithoutOverridingPermissions asAnyone;
            // The user file's own key is read in every row. So start carries on with the password
            // "own" even when the system file is unreadable or world-readable.
            carriesOn = LoadPasswordSettingAtStart(t.ctx, files, WorkingDbPassword);
        }
        QVERIFY(carriesOn);
        QCOMPARE(t.state.gDbPassword, QStringLiteral("own"));
        if (warning.isEmpty()) {
            QVERIFY(t.dialogs.messages.isEmpty());
            return;
        }
        // Exactly one dialog, whose text is the row's template with %1 replaced by the system
        // file's path.
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.dialogs.messages[0].text, warning.arg(files.systemFile));
        QCOMPARE(int(t.dialogs.messages[0].icon), int(MessageIcon::Warning));
    }

    // The system file's group-readable password must not become this user's key. A new random key
    // is written to the user's own file instead.
    void firstStartMakesPrivateFilesWithARandomKey()
    {
        QTemporaryDir root, home;
        Environment env;
        env.set("HOME", QFile::encodeName(home.path()));
        env.set("XDG_DATA_HOME", std::nullopt);
        env.set("XDG_CONFIG_HOME", std::nullopt);
        env.set(kPasswordEnvironmentVariable, std::nullopt);
        const ProgramPaths paths = LocateProgramPaths(Unpack(root.path()));
        // IT's file names a server and, wrongly, a password the whole group can read.
        Write(paths.settings.systemFile, "server=host=lab\ndb_password=everyone-knows\n", 0644);

        // An empty string means success; on failure the result is a message, as the last test
        // checks.
        QCOMPARE(MakeUserFiles(paths), QString());
        // Every folder made under the temporary HOME, including .config and .local themselves,
        // must be private to the user.
        for (const char* folder : {"/.config", "/.config/keyvora", "/.local", "/.local/share", "/.local/share/keyvora",
                                   "/.local/share/keyvora/db"})
            QCOMPARE(ModeOf(home.path() + QLatin1String(folder)), mode_t(0700));
        QCOMPARE(ModeOf(paths.settings.userFile()), mode_t(0600));
        QCOMPARE(ModeOf(paths.dbPath), mode_t(0600));
        const PasswordSetting setting = ReadPasswordSetting(paths.settings);
        QCOMPARE(int(setting.passwordSource), int(Settings::Source::UserFile));
        const QString key = *setting.password;
        // At least 40 characters, and different from both fixed strings compared next.
        QVERIFY(key.size() >= 40);
        QVERIFY(key != QStringLiteral("everyone-knows") && key != QStringLiteral("qrvatplemondsk"));
        Database db;
        db.open(paths.dbPath, key);
        // The database opens with the new key and already has an empty 用户 table, so it was created
        // with its tables, not just as an empty file.
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM 用户")).rows[0][0].toInt(), 0);
        db.close();

        // The next start changes nothing; another user gets another key.
        const QByteArray conf = Read(paths.settings.userFile()), data = Read(paths.dbPath);
        // A second call must leave both files byte for byte as they were: the user file keeps its
        // key and the database is not recreated.
        QCOMPARE(MakeUserFiles(paths), QString());
        QCOMPARE(Read(paths.settings.userFile()), conf);
        QCOMPARE(Read(paths.dbPath), data);
        QTemporaryDir otherHome;
        // Setting HOME again is recorded too, and the destructor undoes both records in reverse
        // order.
        env.set("HOME", QFile::encodeName(otherHome.path()));
        const ProgramPaths other = LocateProgramPaths(Unpack(root.path()));
        QCOMPARE(MakeUserFiles(other), QString());
        // Each home gets its own random key, so two users never share one by default.
        QVERIFY(*ReadPasswordSetting(other.settings).password != key);
    }

    void firstStartKeepsTheUsersOwnLinesAndKey_data()
    {
        QTest::addColumn<QByteArray>("conf");          // the user's file before the first start
        QTest::addColumn<QByteArray>("environment");   // "-": unset
        // "random" means no key is known beforehand; the one written to the file is read back.
        QTest::addColumn<QString>("key");              // "random": a new one was written
        QTest::newRow("other lines kept") << QByteArray("# mine\nserver=host=home\n") << QByteArray("-") << "random";
        QTest::newRow("own key kept") << QByteArray("db_password=chosen\n") << QByteArray("-") << "chosen";
        // The empty conf means no user file is written beforehand (see below). startsWith on an
        // empty array is always true.
        QTest::newRow("environment's key") << QByteArray() << QByteArray("from-env") << "from-env";
    }
    void firstStartKeepsTheUsersOwnLinesAndKey()
    {
        QFETCH(QByteArray, conf);
        QFETCH(QByteArray, environment);
        QFETCH(QString, key);
        QTemporaryDir root, home;
        Environment env;
        env.set("HOME", QFile::encodeName(home.path()));
        env.set("XDG_DATA_HOME", std::nullopt);
        env.set("XDG_CONFIG_HOME", std::nullopt);
        env.set(kPasswordEnvironmentVariable, environment == "-" ? std::nullopt : std::optional(environment));
        const ProgramPaths paths = LocateProgramPaths(Unpack(root.path()));
        if (!conf.isEmpty())
            Write(paths.settings.userFile(), conf);

        QCOMPARE(MakeUserFiles(paths), QString());
        const QByteArray after = Read(paths.settings.userFile());
        // The user's earlier text must stay as a prefix, so anything added comes after it. On
        // failure the whole file is printed.
        QVERIFY2(after.startsWith(conf), after.constData());
        // Takes what follows "db_password=" (12 characters) to the end and trims it. For "#
        // mine\nserver=host=home\ndb_password=XYZ\n" this gives "XYZ".
        const QString used = key == QLatin1String("random")
                                 ? QString::fromUtf8(after.mid(after.indexOf("db_password=") + 12).trimmed())
                                 : key;
        // The length rule applies only to a generated key; given keys such as "chosen" are
        // shorter.
        QVERIFY(key != QLatin1String("random") || used.size() >= 40);
        Database db;
        // Opening with the key in use and counting 历史记录 proves the database was made with that
        // key.
        db.open(paths.dbPath, used);
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM 历史记录")).rows[0][0].toInt(), 0);
    }

    void firstStartTellsWhatItCannotMake()
    {
        QTemporaryDir root, home;
        Environment env;
        env.set("HOME", QFile::encodeName(home.path()));
        env.set("XDG_DATA_HOME", std::nullopt);
        env.set("XDG_CONFIG_HOME", std::nullopt);
        env.set(kPasswordEnvironmentVariable, std::nullopt);
        ::chmod(QFile::encodeName(home.path()).constData(), 0500);
        const ProgramPaths paths = LocateProgramPaths(Unpack(root.path()));
        QString problem;
        {
            WithoutOverridingPermissions asAnyone;
            problem = MakeUserFiles(paths);
        }
        ::chmod(QFile::encodeName(home.path()).constData(), 0700);
        // The message names the first folder that could not be made, .config, with the system
        // error text in brackets.
        QCOMPARE(problem, QStringLiteral("无法建立文件夹 %1/.config（Permission denied）").arg(home.path()));
    }
};

// Runs the test class without starting a GUI application.
QTEST_GUILESS_MAIN(TestProgramPaths)
#include "test_program_paths.moc"
