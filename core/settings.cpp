/*
 * Reads and writes the trainer's "key = value" setting files: the user's file under the program
 * folder and an optional system file. Settings::value resolves a key from the environment first,
 * then the user file, then the system file. ReadPasswordSetting applies that order to the database
 * password and its pending replacement. LoadPasswordSettingAtStart warns about readable or
 * unreadable files, then stores the working password in the session record or refuses to go on.
 * Writers pass the file's lines through a transform in WriteSettingLines, which replaces the file
 * in one rename.
 */
#include "core/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <cerrno>
#include <functional>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app_context.h"
#include "core/dialogs.h"
#include "core/session_state.h"

namespace {

const QString kPasswordKey = QStringLiteral("db_password");
const QString kPendingKey = QStringLiteral("db_password_pending");

// The system file is left empty here, so only the user file's path is derived.
QString SettingsPath(const QString& programDir) { return SettingFiles{{}, programDir}.userFile(); }

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The key of a "key = value" line; empty for comments and other lines.
QString KeyOf(const QString& line)
{
    // The trimmed line is tested, so an indented '#' line is a comment too.
    if (line.trimmed().startsWith(QLatin1Char('#')))
        return {};
    // A line starting with '=' has no key. Example: "db_password = abc" gives the key
    // "db_password".
    const int eq = line.indexOf(QLatin1Char('='));
    return eq > 0 ? line.left(eq).trimmed() : QString();
}

// Blanks inside the value are kept; those around it are how people write "key = value", and
// a stray one would lock the database for good.
QString ValueOf(const QString& line) { return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed(); }

}   // namespace

SettingFile ReadSettingFile(const QString& path)
{
    SettingFile file;
    file.path = path;
    struct stat st {};
    // stat comes first, for the permission bits and to tell a missing file from one that cannot be
    // reached. ENOENT and ENOTDIR leave exists false with no reason.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            file.exists = true;   // there may be one, but its folder may not be looked into
            file.unreadableReason = SystemError(errno);
        }
        return file;
    }
    file.exists = true;
    // The group and world read bits feed the warnings in LoadPasswordSettingAtStart.
    file.readableByGroup = (st.st_mode & S_IRGRP) != 0;
    file.readableByWorld = (st.st_mode & S_IROTH) != 0;

    QFile in(path);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        file.unreadableReason = in.errorString();
        return file;
    }
    QTextStream text(&in);
    while (!text.atEnd()) {
        const QString line = text.readLine();
        const QString key = KeyOf(line);
        // The first line with a key wins. The writers also keep only the first, so reading and
        // writing agree.
        if (!key.isEmpty() && !file.values.contains(key))
            file.values.insert(key, ValueOf(line));
    }
    return file;
}

Settings ReadSettings(const SettingFiles& files)
{
    Settings settings;
    // With no system path, system stays an empty SettingFile and contributes nothing.
    if (!files.systemFile.isEmpty())
        settings.system = ReadSettingFile(files.systemFile);
    settings.user = ReadSettingFile(files.userFile());
    return settings;
}

Settings::Value Settings::value(const QString& key, const char* environmentVariable, bool emptyIsUnset) const
{
    // A set environment variable wins. With emptyIsUnset, an empty one falls through to the files.
    if (environmentVariable && qEnvironmentVariableIsSet(environmentVariable)) {
        const QString fromEnvironment = qEnvironmentVariable(environmentVariable);
        if (!(emptyIsUnset && fromEnvironment.isEmpty()))
            return {fromEnvironment, Source::Environment};
    }
    // The user file is asked before the system file. Example: with emptyIsUnset, "db_password=" in
    // the user file is passed over and the system file's value is used.
    for (const auto& [file, source] : {std::pair{&user, Source::UserFile}, std::pair{&system, Source::SystemFile}}) {
        const auto found = file->values.constFind(key);
        if (found != file->values.constEnd() && !(emptyIsUnset && found->isEmpty()))
            return {*found, source};
    }
    // Nothing found yields a default Value, which isSet reports as unset.
    return {};
}

PasswordSetting ReadPasswordSetting(const SettingFiles& files)
{
    const Settings settings = ReadSettings(files);
    PasswordSetting setting;
    setting.filePath = settings.user.path;
    setting.fileExists = settings.user.exists;
    setting.unreadableReason = settings.user.unreadableReason;
    setting.readableByOthers = settings.user.readableByGroup || settings.user.readableByWorld;
    setting.systemFile = settings.system;

    // An empty password would leave the database unencrypted: it counts as none.
    const Settings::Value password = settings.value(kPasswordKey, kPasswordEnvironmentVariable, true);
    setting.fromEnvironment = password.source == Settings::Source::Environment;
    setting.passwordSource = password.source;
    // The user's own key is in their file: when that cannot be read, a system-wide one would
    // only fail to open their database.
    if (password.source == Settings::Source::SystemFile && !settings.user.unreadableReason.isEmpty())
        return setting;
    if (password.isSet())
        setting.password = password.text;
    // A pending password belongs to the file that holds the password it replaces.
    const SettingFile* holder = password.source == Settings::Source::UserFile     ? &settings.user
                                : password.source == Settings::Source::SystemFile ? &settings.system
                                                                                  : nullptr;
    if (holder && !holder->values.value(kPendingKey).isEmpty())
        setting.pendingPassword = holder->values.value(kPendingKey);
    return setting;
}

PasswordSetting ReadPasswordSetting(const QString& programDir)
{
    return ReadPasswordSetting(SettingFiles{{}, programDir});
}

std::optional<QString> LoadDbPassword(const QString& programDir)
{
    return ReadPasswordSetting(programDir).password;
}

bool LoadPasswordSettingAtStart(AppContext& ctx, const WorkingPassword& workingPassword)
{
    return LoadPasswordSettingAtStart(ctx, SettingFiles{{}, ctx.programDir}, workingPassword);
}

// The system-file and readable-by-others warnings come first and never stop the start. Either
// error returns false and leaves gDbPassword as it was.
bool LoadPasswordSettingAtStart(AppContext& ctx, const SettingFiles& files, const WorkingPassword& workingPassword)
{
    const PasswordSetting setting = ReadPasswordSetting(files);
    const SettingFile& system = setting.systemFile;
    // The system file is IT's: the student is told what it means, and the program carries on.
    if (!system.unreadableReason.isEmpty())
        ctx.dialogs.message(QStringLiteral("无法读取系统设置文件 ") + system.path + QStringLiteral("（") +
                                system.unreadableReason +
                                QStringLiteral("），其中的设置（如班级服务器）没有生效。\n请系统管理员让使用本程序的用户组可以读取这个文件。"),
                            QStringLiteral("警告"), MessageIcon::Warning);
    else if (system.readableByWorld && !system.values.isEmpty())
        ctx.dialogs.message(QStringLiteral("系统设置文件 ") + system.path +
                                QStringLiteral(" 可以被所有用户读取，其中的密码可能会泄露。\n请系统管理员把它改为只有管理员和使用本程序的用户组可以读取（chmod 640）。"),
                            QStringLiteral("警告"), MessageIcon::Warning);
    if (setting.readableByOthers)
        ctx.dialogs.message(QStringLiteral("设置文件 ") + setting.filePath +
                                QStringLiteral(" 可以被其他用户读取，其中的数据库密码可能会泄露。\n请把它改为只有所有者可以读写（chmod 600 ") +
                                setting.filePath + QStringLiteral("）。"),
                            QStringLiteral("警告"), MessageIcon::Warning);
    // Unreadable and no password from elsewhere: the read failure is shown rather than "no
    // password set".
    if (!setting.password && !setting.unreadableReason.isEmpty()) {
        ctx.dialogs.message(QStringLiteral("无法读取设置文件 ") + setting.filePath + QStringLiteral("（") +
                                setting.unreadableReason +
                                QStringLiteral("），程序无法打开练习数据库。\n请让运行本程序的用户可以读取这个文件。"),
                            QStringLiteral("错误"), MessageIcon::Error);
        return false;
    }
    if (!setting.password) {
        ctx.dialogs.message(QStringLiteral("没有设置数据库密码，程序无法打开练习数据库。\n请在设置文件 ") +
                                setting.filePath + QStringLiteral(" 中写一行 db_password=密码，或设置环境变量 ") +
                                QLatin1String(kPasswordEnvironmentVariable) + QStringLiteral("。"),
                            QStringLiteral("错误"), MessageIcon::Error);
        return false;
    }
    // The password kept is whatever workingPassword returns for the database path and this
    // setting.
    ctx.state.gDbPassword = workingPassword(ctx.state.gDbPath, setting);
    return true;
}

namespace {

// Rewrites the setting file with the lines `transform` makes of the old ones. The new file is
// written beside the old one, put on disk and renamed over it, so the setting is always either
// the old or the new one; it is readable by its owner only and keeps the old file's owner.
QString WriteSettingLines(const QString& programDir, const std::function<QStringList(const QStringList&)>& transform)
{
    const QString path = SettingsPath(programDir);

    // Every other line stays; the password takes the place of the old one.
    QStringList lines;
    struct stat old {};
    // Without an old file, transform starts from no lines and no owner is carried over.
    const bool hadFile = ::stat(QFile::encodeName(path).constData(), &old) == 0;
    if (hadFile) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QStringLiteral("无法读取设置文件 ") + path + QStringLiteral("（") + file.errorString() +
                   QStringLiteral("）");
        QTextStream in(&file);
        while (!in.atEnd())
            lines << in.readLine();
    }
    const QStringList written = transform(lines);
    // Always ends with a newline, even when written is empty.
    const QByteArray bytes = (written.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();

    // The process id keeps two trainers from sharing one temporary name. A leftover file from an
    // earlier run with the same id is removed first.
    const QString building = path + QStringLiteral(".new-") + QString::number(::getpid());
    const QByteArray buildingName = QFile::encodeName(building);
    ::unlink(buildingName.constData());
    // O_EXCL fails rather than write into a file created after the unlink. Mode 0600 makes the
    // file owner-only from its creation.
    const int fd = ::open(buildingName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return QStringLiteral("无法写入 ") + building + QStringLiteral("（") + SystemError(errno) + QStringLiteral("）");
    qsizetype done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        // Interrupted writes are retried. A short write loops on the rest, and a zero-byte write
        // counts as failure.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    int error = ok ? 0 : errno;
    // The trainer may run as the user who owned the old file, not as whoever changes it.
    if (ok && hadFile && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)::fchown(fd, old.st_uid, old.st_gid);
    // Flushed before the rename, so the renamed file never has missing contents.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    ::close(fd);
    if (ok && ::rename(buildingName.constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(buildingName.constData());
        return QStringLiteral("无法写入设置文件 ") + path + QStringLiteral("（") + SystemError(error) +
               QStringLiteral("）");
    }
    // Syncing the folder makes the rename itself durable. Failure here is ignored, since the new
    // file is already in place.
    const int folder = ::open(QFile::encodeName(programDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

}   // namespace

QString WritePasswordSetting(const QString& programDir, const QString& password,
                             const std::optional<QString>& pendingPassword)
{
    // The same check covers an absent pending password without rejecting it.
    for (const QString& value : {password, pendingPassword.value_or(QStringLiteral("-"))}) {
        // The reader trims the value and reads one line: such a password could never be read back.
        if (value.isEmpty() || value != value.trimmed() || value.contains(QLatin1Char('\n')) ||
            value.contains(QLatin1Char('\r')))
            return QStringLiteral("密码不能为空，不能以空白开头或结尾，也不能含有换行");
    }
    return WriteSettingLines(programDir, [&](const QStringList& lines) {
        QStringList written;
        bool placed = false;
        for (const QString& line : lines) {
            const QString key = KeyOf(line);
            // Old pending lines are dropped wherever they stand. The new one, if any, goes right
            // after the password.
            if (key == kPendingKey)
                continue;
            if (key == kPasswordKey) {
                // Password lines after the first are dropped.
                if (placed)
                    continue;
                written << kPasswordKey + QLatin1Char('=') + password;
                if (pendingPassword)
                    written << kPendingKey + QLatin1Char('=') + *pendingPassword;
                placed = true;
                continue;
            }
            written << line;
        }
        // With no password line, both lines go at the end.
        if (!placed) {
            written << kPasswordKey + QLatin1Char('=') + password;
            if (pendingPassword)
                written << kPendingKey + QLatin1Char('=') + *pendingPassword;
        }
        return written;
    });
}

QString WriteSettingValue(const QString& programDir, const QString& key, const QString& value)
{
    // Unlike a password, an empty value is accepted here.
    if (value != value.trimmed() || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return QStringLiteral("设置值不能以空白开头或结尾，也不能含有换行");
    return WriteSettingLines(programDir, [&](const QStringList& lines) {
        QStringList written;
        bool placed = false;
        for (const QString& line : lines) {
            // The first line with the key is replaced in place, and later ones are dropped.
            if (KeyOf(line) == key) {
                if (!placed)
                    written << key + QLatin1Char('=') + value;
                placed = true;
                continue;
            }
            written << line;
        }
        if (!placed)
            written << key + QLatin1Char('=') + value;
        return written;
    });
}

// Reads only the user file, ignoring the environment and the system file. Yields nothing when the
// file will not open or the key is absent.
std::optional<QString> ReadSettingValue(const QString& programDir, const QString& key)
{
    QFile file(SettingsPath(programDir));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (KeyOf(line) == key)
            return ValueOf(line);
    }
    return std::nullopt;
}

QString ReadServerSetting(const SettingFiles& files)
{
    // With emptyIsUnset false, an empty environment variable overrides both files and gives an
    // empty server name.
    return ReadSettings(files).value(QLatin1String(kServerKey), kServerEnvironmentVariable, false).text.trimmed();
}

QString ReadServerSetting(const QString& programDir) { return ReadServerSetting(SettingFiles{QString(), programDir}); }

double ReadTargetKphSetting(const SettingFiles& files)
{
    // An empty variable or value counts as unset here, and TargetKphFromText then receives empty
    // text.
    return TargetKphFromText(
        ReadSettings(files).value(QLatin1String(kTargetKphKey), kTargetKphEnvironmentVariable, true).text);
}
