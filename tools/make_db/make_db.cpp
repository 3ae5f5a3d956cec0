// Makes the empty practice database for a fresh installation, or gives an existing one a
// school's own password, or sets up a class server:
//   keyvora-make-db [PROGRAM_DIR]
//   keyvora-make-db --change-password [PROGRAM_DIR]     (the new password on standard input)
//   keyvora-make-db --server CONNINFO [--teacher NAME] [--new-app-password] [--insecure-no-tls] [PROGRAM_DIR]
//                   (the teacher's password on standard input)
//   keyvora-make-db --server-from CONNINFO [--insecure-no-tls] [PROGRAM_DIR]   (the administrator's)
//   keyvora-make-db --teacher-password [PROGRAM_DIR]     (the practice file's; on standard input)
//   keyvora-make-db --check [PROGRAM_DIR]     (connects as the trainer does and tells what to fix)
// The password comes from the setting (or KEYVORA_DB_PASSWORD), never from the command line.
// An existing database is never replaced. Without PROGRAM_DIR, an installed tool works on
// the running user's own database and setting file, as the installed trainer finds them.
// The server's administrator connection is used for the set-up only: the setting file
// receives the application role's.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "core/program_paths.h"
#include "core/settings.h"
#include "store/practice_password.h"
#include "store/class_server_setup.h"
#include "store/database.h"
#include "store/database_failure.h"
#include "store/account_store.h"
#include "store/exam_store.h"
#include "store/practice_db.h"
#include "store/postgres_engine.h"
#include "store/roster_store.h"
#include "store/server_schema.h"
#include "store/sqlite_engine.h"
#include "store/user_files.h"

namespace {

void Say(FILE* to, const QString& text) { std::fprintf(to, "%s\n", text.toLocal8Bit().constData()); }

// The setting's password, or nullopt after telling why there is none.
std::optional<PasswordSetting> ReadSetting(const SettingFiles& files)
{
    const PasswordSetting setting = ReadPasswordSetting(files);
    if (!setting.password && !setting.unreadableReason.isEmpty()) {
        Say(stderr, QStringLiteral("无法读取设置文件 %1（%2）").arg(setting.filePath, setting.unreadableReason));
        return std::nullopt;
    }
    if (!setting.password) {
        Say(stderr, QStringLiteral("没有设置数据库密码：请在设置文件 %1 中写一行 db_password=密码").arg(setting.filePath));
        return std::nullopt;
    }
    return setting;
}

int MakeDatabase(const ProgramPaths& paths)
{
    const QString path = paths.dbPath;
    if (QFileInfo::exists(path)) {
        Say(stdout, QStringLiteral("练习数据库已经存在，没有改动：%1").arg(path));
        return 0;
    }
    // A user's own database, with a key of its own, as the trainer makes it at its first start.
    if (paths.makeUserFiles) {
        const QString problem = MakeUserFiles(paths);
        Say(problem.isEmpty() ? stdout : stderr,
            problem.isEmpty() ? QStringLiteral("已建立空的练习数据库 %1").arg(path) : problem);
        return problem.isEmpty() ? 0 : 1;
    }
    const auto setting = ReadSetting(paths.settings);
    if (!setting)
        return 1;
    // The folder holds the students' data: its owner alone may look into it.
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) {
        Say(stderr, QStringLiteral("无法建立文件夹 %1").arg(folder));
        return 1;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && st.st_uid == ::geteuid())
        ::chmod(QFile::encodeName(folder).constData(), st.st_mode & 0700);
    try {
        CreatePracticeDatabase(path, *setting->password);
    } catch (const DatabaseError& e) {
        Say(stderr, QStringLiteral("无法建立练习数据库 %1：%2").arg(path, e.message()));
        return 1;
    }
    Say(stdout, QStringLiteral("已建立空的练习数据库 %1").arg(path));
    return 0;
}

// A new password as typed: one line from standard input; at a terminal it is asked for
// without echo, twice (`again` is the second; without a terminal it is the line itself).
// nullopt when nothing was read.
struct TypedPassword {
    QString password, again;
};
std::optional<TypedPassword> ReadPasswordTwice(const QString& prompt)
{
    const auto readLine = []() -> std::optional<QString> {
        std::string line;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    };
    if (!::isatty(STDIN_FILENO)) {
        const auto line = readLine();
        return line ? std::optional<TypedPassword>(TypedPassword{*line, *line}) : std::nullopt;
    }
    termios saved {};
    ::tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::fprintf(stderr, "%s", prompt.toLocal8Bit().constData());
    const auto first = readLine();
    std::optional<QString> second;
    if (first) {
        std::fprintf(stderr, "\n%s", QStringLiteral("再输入一次：").toLocal8Bit().constData());
        second = readLine();
    }
    std::fprintf(stderr, "\n");
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (!first || !second)
        return std::nullopt;
    return TypedPassword{*first, *second};
}

// Why a new password cannot be used; empty when it can.
QString NewPasswordProblem(const QString& password, const QString& current)
{
    if (password.isEmpty())
        return QStringLiteral("新密码不能为空。");
    if (password != password.trimmed())
        return QStringLiteral("新密码不能以空白开头或结尾。");
    for (const QChar c : password)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("新密码不能含有控制字符。");
    if (password == current)
        return QStringLiteral("新密码与原来的密码相同。");
    return {};
}

// The database is re-keyed between two atomic rewrites of the setting: first the new
// password goes in beside the old one as pending, then the file is re-keyed (one transaction
// of the engine), then the setting keeps only the new one. Killed at any moment, the
// setting still names a password that opens the database, and the trainer finds it.
int ChangePassword(const ProgramPaths& paths)
{
    const QString path = paths.dbPath;
    const QString programDir = paths.settings.userFolder;   // where the setting is written
    const auto setting = ReadSetting(paths.settings);
    if (!setting)
        return 1;
    if (setting->fromEnvironment) {
        Say(stderr, QStringLiteral("环境变量 %1 已设置，它会盖过设置文件里的密码。请先取消这个环境变量，再更改密码。")
                        .arg(QLatin1String(kPasswordEnvironmentVariable)));
        return 1;
    }
    // A trainer with the file open would write its next result with the old key, into a file
    // that no longer has it: the file is kept to this run alone until the end.
    const std::optional<PracticeFileHold> alone = PracticeFileHold::alone(path);
    if (!alone) {
        Say(stderr, QStringLiteral("练习数据库 %1 正被训练程序（或另一个程序）打开：请先关闭这台电脑上所有的训练程序，再更改密码。"
                                   "密码没有更改。")
                        .arg(path));
        return 1;
    }
    const QString current = WorkingDbPassword(path, *setting);
    Database db;
    try {
        db.open(path, current);
    } catch (const DatabaseError& e) {
        Say(stderr, QStringLiteral("无法打开练习数据库 %1：%2").arg(path, FailureText(e)));
        return 1;
    }
    // The engine opens a file it may not write for reading only, and then fails the re-key as
    // if the file were damaged; its journal goes beside it, so the folder must take it too.
    const QString folder = QFileInfo(path).absolutePath();
    if (db.isReadOnly() || ::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
        Say(stderr, QStringLiteral("练习数据库 %1 不能写入：这个文件或它所在的文件夹 %2 没有写入权限。请用有权限的用户运行，"
                                   "或改正它们的权限。密码没有更改。")
                        .arg(path, folder));
        return 1;
    }
    // An earlier change that was cut short is finished first.
    if (setting->pendingPassword || current != *setting->password) {
        const QString problem = WritePasswordSetting(programDir, current);
        if (!problem.isEmpty()) {
            Say(stderr, problem);
            return 1;
        }
    }

    const auto typed = ReadPasswordTwice(QStringLiteral("新的数据库密码："));
    if (!typed) {
        Say(stderr, QStringLiteral("没有读到新密码，密码没有更改。"));
        return 1;
    }
    if (typed->password != typed->again) {
        Say(stderr, QStringLiteral("两次输入的密码不一样，密码没有更改。"));
        return 1;
    }
    const std::optional<QString> password = typed->password;
    const QString problem = NewPasswordProblem(*password, current);
    if (!problem.isEmpty()) {
        Say(stderr, problem + QStringLiteral("密码没有更改。"));
        return 1;
    }

    QString settingProblem = WritePasswordSetting(programDir, current, *password);
    if (!settingProblem.isEmpty()) {
        Say(stderr, settingProblem + QStringLiteral("，密码没有更改。"));
        return 1;
    }
    try {
        db.rekey(*password);
        db.close();
        db.open(path, *password);   // proof before the old password is forgotten
        db.close();
    } catch (const DatabaseError& e) {
        db.close();
        // The engine undid the re-key: the old password still opens the file.
        WritePasswordSetting(programDir, current);
        Say(stderr, QStringLiteral("无法更改练习数据库 %1 的密码：%2").arg(path, FailureText(e)));
        return 1;
    }
    settingProblem = WritePasswordSetting(programDir, *password);
    if (!settingProblem.isEmpty()) {
        // The trainer still finds the new password as the pending one.
        Say(stderr, settingProblem + QStringLiteral("。数据库已经使用新密码，设置文件里它仍记为待定的密码。"));
        return 1;
    }
    Say(stdout, QStringLiteral("练习数据库 %1 的密码已更改，设置文件 %2 已更新。").arg(path, setting->filePath));
    return 0;
}

// A teacher's new password, read as the database's is (twice at a terminal) and held to an
// account password's rules; nullopt after saying why there is none, and that `unchanged` was
// left as it was.
std::optional<QString> ReadTeacherPassword(const QString& prompt, const QString& unchanged)
{
    const std::optional<TypedPassword> typed = ReadPasswordTwice(prompt);
    if (!typed) {
        Say(stderr, QStringLiteral("没有读到教师密码，%1没有改动。").arg(unchanged));
        return std::nullopt;
    }
    if (const QString problem = AccountPasswordProblem(typed->password, typed->again); !problem.isEmpty()) {
        Say(stderr, problem + QStringLiteral("，%1没有改动。").arg(unchanged));
        return std::nullopt;
    }
    return typed->password;
}

// Sets the practice file's teacher password (for the teacher's console on a single PC).
int SetFileTeacherPassword(const ProgramPaths& paths)
{
    // With a class server the practice file's password guards nothing: each teacher logs in
    // there with an account of their own.
    if (!ReadServerSetting(paths.settings).isEmpty()) {
        const bool fromEnvironment = !qEnvironmentVariable(kServerEnvironmentVariable).trimmed().isEmpty();
        Say(stderr, QStringLiteral("%1 指向班级服务器：教师的密码在班级服务器上，每位教师用自己的账号登录，在程序里更改自己的密码；"
                                   "新教师的账号由管理员用 keyvora-make-db --server 连接字符串 --teacher 姓名 建立。"
                                   "本机的练习数据库 %2 没有改动。")
                        .arg(fromEnvironment ? QStringLiteral("环境变量 %1").arg(QLatin1String(kServerEnvironmentVariable))
                                             : QStringLiteral("设置文件 %1 中的 server=").arg(paths.settings.userFile()),
                             paths.dbPath));
        return 1;
    }
    const auto setting = ReadSetting(paths.settings);
    if (!setting)
        return 1;
    Database db;
    try {
        db.open(paths.dbPath, WorkingDbPassword(paths.dbPath, *setting));
    } catch (const DatabaseError& e) {
        Say(stderr, QStringLiteral("无法打开练习数据库 %1：%2").arg(paths.dbPath, FailureText(e)));
        return 1;
    }
    const std::optional<QString> teacher =
        ReadTeacherPassword(QStringLiteral("教师密码："), QStringLiteral("练习数据库 %1 ").arg(paths.dbPath));
    if (!teacher)
        return 1;
    try {
        SetLocalTeacherPassword(db, *teacher);
    } catch (const DatabaseError& e) {
        Say(stderr, QStringLiteral("无法设置练习数据库 %1 的教师密码：%2").arg(paths.dbPath, FailureText(e)));
        return 1;
    }
    Say(stdout, QStringLiteral("练习数据库 %1 的教师密码已设置。").arg(paths.dbPath));
    return 0;
}

int SetUpServer(const QString& adminConninfo, ServerSetUpOptions options, const QString& programDir)
{
    if (options.teacherName) {
        const std::optional<QString> password =
            ReadTeacherPassword(QStringLiteral("教师 %1 的密码：").arg(*options.teacherName), QStringLiteral("班级服务器"));
        if (!password)
            return 1;
        options.teacherPassword = *password;
    }
    const ServerSetUpResult result = SetUpClassServer(adminConninfo, options, programDir);
    if (!result.warning.isEmpty())
        Say(stderr, result.warning);
    Say(result.ok ? stdout : stderr, result.report);
    return result.ok ? 0 : 1;
}

int CopyToServer(const ProgramPaths& paths, const QString& adminConninfo, bool insecureNoTls)
{
    const auto setting = ReadSetting(paths.settings);
    if (!setting)
        return 1;
    const ServerSetUpResult result =
        CopyPracticeFileToServer(paths.dbPath, WorkingDbPassword(paths.dbPath, *setting), adminConninfo, insecureNoTls);
    Say(result.ok ? stdout : stderr, result.report);
    return result.ok ? 0 : 1;
}

// Tries the PC's set-up as the trainer meets it, one line for each thing: what works, or what
// to fix. 0 when everything works.
int CheckSetUp(const ProgramPaths& paths)
{
    bool allWell = true;
    const auto works = [](const QString& text) { Say(stdout, QStringLiteral("正常：") + text); };
    const auto toFix = [&allWell](const QString& text) {
        allWell = false;
        Say(stdout, QStringLiteral("需要处理：") + text);
    };
    const QString file = paths.settings.userFile();
    const PasswordSetting setting = ReadPasswordSetting(paths.settings);
    if (!setting.unreadableReason.isEmpty())
        toFix(QStringLiteral("设置文件 %1 无法读取（%2）").arg(file, setting.unreadableReason));
    else if (!setting.password)
        toFix(QStringLiteral("设置文件 %1 中没有数据库密码：请写一行 db_password=密码").arg(file));
    else
        works(setting.fromEnvironment ? QStringLiteral("数据库密码取自环境变量 %1").arg(QLatin1String(kPasswordEnvironmentVariable))
                                      : QStringLiteral("设置文件 %1 可以读取，其中有数据库密码").arg(setting.filePath));
    if (setting.password) {
        try {
            Database db;
            db.open(paths.dbPath, WorkingDbPassword(paths.dbPath, setting));
            works(QStringLiteral("练习数据库 %1 用设置的密码可以打开").arg(paths.dbPath));
        } catch (const DatabaseError& e) {
            toFix(QStringLiteral("练习数据库 %1 打不开：%2").arg(paths.dbPath, FailureText(e)));
        }
    }

    const bool fromEnvironment = qEnvironmentVariableIsSet(kServerEnvironmentVariable);
    const QString conninfo = ReadServerSetting(paths.settings);
    if (conninfo.isEmpty()) {
        if (fromEnvironment)
            Say(stdout, QStringLiteral("说明：环境变量 %1 已设置但是空的，所以这台电脑不连接班级服务器，成绩只存在本机的练习数据库里"
                                       "（要用设置文件中的 server=，请取消这个环境变量）。")
                            .arg(QLatin1String(kServerEnvironmentVariable)));
        else
            Say(stdout, QStringLiteral("说明：设置文件 %1 中没有 server=，这台电脑不连接班级服务器，成绩只存在本机的练习数据库里。").arg(file));
        return allWell ? 0 : 1;
    }
    const QString where = fromEnvironment ? QStringLiteral("环境变量 %1").arg(QLatin1String(kServerEnvironmentVariable))
                                          : QStringLiteral("设置文件 %1 中的 server=").arg(file);
    std::shared_ptr<PostgresEngine> engine;
    try {
        engine = PostgresEngine::connect(conninfo, 10);
        works(QStringLiteral("班级服务器有应答（%1）").arg(where));
    } catch (const DatabaseError& e) {
        const DatabaseFailure kind = e.kind();
        if (kind == DatabaseFailure::Unreachable || kind == DatabaseFailure::UnknownHost || kind == DatabaseFailure::Other) {
            toFix(QStringLiteral("班级服务器没有应答：%1").arg(FailureText(e)));
        } else {
            works(QStringLiteral("班级服务器有应答（%1）").arg(where));
            if (kind == DatabaseFailure::MissingTables)
                toFix(QStringLiteral("班级服务器上没有 %1 中 dbname 所写的数据库：%2").arg(where, FailureText(e)));
            else if (kind == DatabaseFailure::CertificateRefused || e.message().contains(QLatin1String("SSL")))
                toFix(QStringLiteral("加密连接（TLS）不成功：%1").arg(FailureText(e)));
            else
                toFix(QStringLiteral("训练程序的用户 %1 无法登录：%2")
                          .arg(ConnectionValue(conninfo, "user").value_or(QString()), FailureText(e)));
        }
        return 1;
    }
    if (engine->sslInUse() && ConnectionValue(conninfo, "sslmode").value_or(QString()) == QLatin1String("verify-full"))
        works(QStringLiteral("连接已加密（TLS），服务器的证书已验证"));
    else if (engine->sslInUse())
        toFix(QStringLiteral("连接已加密，但服务器的证书没有验证：请在 %1 中写 sslmode=verify-full 和 sslrootcert=").arg(where));
    else
        toFix(QStringLiteral("连接没有加密（TLS）：请让服务器开启 ssl，并在 %1 中写 sslmode=verify-full 和 sslrootcert=").arg(where));
    works(QStringLiteral("训练程序的用户 %1 可以登录").arg(ConnectionValue(conninfo, "user").value_or(QString())));
    const Database app(engine);
    try {
        const int version = ServerSchemaVersion(app);
        if (version == kServerSchemaVersion)
            works(QStringLiteral("班级服务器的数据表版本 %1 与本程序相同").arg(version));
        else if (version == 0)
            toFix(QStringLiteral("班级服务器上没有练习数据表：请管理员运行 keyvora-make-db --server，并检查 %1 中的 dbname").arg(where));
        else if (version < kServerSchemaVersion)
            toFix(QStringLiteral("班级服务器的数据表版本 %1 比本程序的 %2 旧：请管理员用这个版本的 keyvora-make-db --server 升级")
                      .arg(version).arg(kServerSchemaVersion));
        else
            toFix(QStringLiteral("班级服务器的数据表版本 %1 比本程序的 %2 新：请把这台电脑的程序更新到同一版本")
                      .arg(version).arg(kServerSchemaVersion));
    } catch (const DatabaseError& e) {
        toFix(QStringLiteral("无法读取班级服务器的数据表版本：%1").arg(FailureText(e)));
    }
    try {
        const int names = int(ReadRoster(app).size());
        works(QStringLiteral("登录名单可以读取（%1 个学生）").arg(names));
    } catch (const DatabaseError& e) {
        toFix(QStringLiteral("无法读取登录名单：%1").arg(FailureText(e)));
    }
    return allWell ? 0 : 1;
}

// How the tool is called, in Chinese.
QString UsageText()
{
    return QStringLiteral("用法：keyvora-make-db 程序目录\n"
                          "      keyvora-make-db --change-password 程序目录    （新密码从标准输入读取）\n"
                          "      keyvora-make-db --server 连接字符串 [--teacher 姓名] [--new-app-password]\n"
                          "                       [--insecure-no-tls] 程序目录\n"
                          "                       （管理员的 libpq 连接字符串，须含 sslmode=verify-full；--teacher 为这位教师建账号，\n"
                          "                        密码从标准输入读取；\n"
                          "                        --new-app-password 为应用用户换一个新密码）\n"
                          "      keyvora-make-db --server-from 连接字符串 [--insecure-no-tls] 程序目录\n"
                          "                       （用管理员的连接把本机的练习数据复制到班级服务器）\n"
                          "      keyvora-make-db --teacher-password 程序目录    （设置本机练习数据库的教师密码，从标准输入读取）\n"
                          "      keyvora-make-db --check 程序目录    （像训练程序一样连接，逐项说明哪些正常、哪些需要处理）\n"
                          "安装后不写程序目录时，使用当前用户自己的练习数据库和设置文件。");
}

}   // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::umask(077);   // every file made here holds or guards the students' data
    QStringList args = app.arguments().mid(1);
    // Asked for, the usage is an answer, not an error.
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        Say(stdout, UsageText());
        return 0;
    }
    const auto takeFlag = [&args](const char* flag) {
        if (args.isEmpty() || args[0] != QLatin1String(flag))
            return false;
        args.removeFirst();
        return true;
    };
    const bool change = takeFlag("--change-password");
    std::optional<QString> server;
    ServerSetUpOptions serverOptions;
    if (!change && takeFlag("--server") && !args.isEmpty()) {
        server = args.takeFirst();
        for (bool more = true; more;) {
            more = false;
            if (args.size() >= 2 && takeFlag("--teacher")) {
                serverOptions.teacherName = args.takeFirst();
                more = true;
            }
            if (takeFlag("--new-app-password"))
                more = serverOptions.renewAppPassword = true;
            if (takeFlag("--insecure-no-tls"))
                more = serverOptions.insecureNoTls = true;
        }
    }
    std::optional<QString> copyFrom;
    bool copyInsecure = false;
    if (!change && !server && args.size() >= 2 && takeFlag("--server-from")) {
        copyFrom = args.takeFirst();
        copyInsecure = takeFlag("--insecure-no-tls");
    }
    const bool copy = bool(copyFrom);
    const bool fileTeacher = !change && !server && !copy && takeFlag("--teacher-password");
    const bool check = !change && !server && !copy && !fileTeacher && takeFlag("--check");
    // Without a folder: the running user's own files, where the installed trainer keeps them.
    const ProgramPaths paths = args.size() == 1 ? ProgramPathsInFolder(QDir(args[0]).absolutePath())
                                                : LocateProgramPaths(ExecutableFolder());
    const bool badServer = app.arguments().mid(1).value(0) == QLatin1String("--server") && !server;
    if (badServer || args.size() > 1 || (args.size() == 1 && args[0].startsWith(QLatin1String("--"))) ||
        (args.isEmpty() && !paths.makeUserFiles)) {
        Say(stderr, UsageText());
        return 2;
    }
    // A folder named on the command line is where the setting file lies: one that is not
    // there is a mistyped path, not a setting without a password.
    if (args.size() == 1) {
        const QFileInfo folder(args[0]);
        if (!folder.exists()) {
            Say(stderr, QStringLiteral("程序目录 %1 不存在：请检查命令行上的路径（它是放着设置文件 %2 的文件夹）。")
                            .arg(folder.absoluteFilePath(), QLatin1String(kSettingsFileName)));
            return 1;
        }
        if (!folder.isDir()) {
            Say(stderr, QStringLiteral("%1 不是文件夹：请在命令行上写程序目录（放着设置文件 %2 的文件夹）。")
                            .arg(folder.absoluteFilePath(), QLatin1String(kSettingsFileName)));
            return 1;
        }
    }
    if (server)
        return SetUpServer(*server, serverOptions, paths.settings.userFolder);
    if (copy)
        return CopyToServer(paths, *copyFrom, copyInsecure);
    if (fileTeacher)
        return SetFileTeacherPassword(paths);
    if (check)
        return CheckSetUp(paths);
    return change ? ChangePassword(paths) : MakeDatabase(paths);
}
