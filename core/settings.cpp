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
#include "core/store/database.h"
#include "core/dialogs.h"
#include "core/session_state.h"

namespace {

const QString kPasswordKey = QStringLiteral("db_password");
const QString kPendingKey = QStringLiteral("db_password_pending");

QString SettingsPath(const QString& programDir)
{
    return programDir + QLatin1Char('/') + QLatin1String(kSettingsFileName);
}

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The key of a "key = value" line; empty for comments and other lines.
QString KeyOf(const QString& line)
{
    if (line.trimmed().startsWith(QLatin1Char('#')))
        return {};
    const int eq = line.indexOf(QLatin1Char('='));
    return eq > 0 ? line.left(eq).trimmed() : QString();
}

// Blanks inside the value are kept; those around it are how people write "key = value", and
// a stray one would lock the database for good.
QString ValueOf(const QString& line) { return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed(); }

}   // namespace

PasswordSetting ReadPasswordSetting(const QString& programDir)
{
    PasswordSetting setting;
    setting.filePath = SettingsPath(programDir);

    const QByteArray fromEnvironment = qgetenv(kPasswordEnvironmentVariable);
    if (!fromEnvironment.isEmpty()) {
        setting.password = QString::fromUtf8(fromEnvironment);
        setting.fromEnvironment = true;
    }

    struct stat st {};
    if (::stat(QFile::encodeName(setting.filePath).constData(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            setting.fileExists = true;   // there may be one, but its folder may not be looked into
            setting.unreadableReason = SystemError(errno);
        }
        return setting;
    }
    setting.fileExists = true;
    setting.readableByOthers = (st.st_mode & (S_IRGRP | S_IROTH)) != 0;

    QFile file(setting.filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        setting.unreadableReason = file.errorString();
        return setting;
    }
    QTextStream in(&file);
    std::optional<QString> password, pending;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QString key = KeyOf(line);
        if (key == kPasswordKey && !password)
            password = ValueOf(line);
        else if (key == kPendingKey && !pending)
            pending = ValueOf(line);
    }
    // An empty password would leave the database unencrypted: it counts as none.
    if (!setting.fromEnvironment && password && !password->isEmpty())
        setting.password = password;
    if (!setting.fromEnvironment && pending && !pending->isEmpty())
        setting.pendingPassword = pending;
    return setting;
}

std::optional<QString> LoadDbPassword(const QString& programDir)
{
    return ReadPasswordSetting(programDir).password;
}

QString WorkingDbPassword(const QString& dbPath, const PasswordSetting& setting)
{
    const QString password = setting.password.value_or(QString());
    if (!setting.pendingPassword || setting.fromEnvironment)
        return password;
    const QString pending = *setting.pendingPassword;
    try {
        Database db;
        db.open(dbPath, password);
        return password;
    } catch (const DatabaseError& e) {
        if (e.kind() != DatabaseFailure::NotADatabase)
            return password;   // busy, missing or unreadable: opening will say so
    }
    try {
        Database db;
        db.open(dbPath, pending);
        return pending;
    } catch (const DatabaseError&) {
        return password;
    }
}

bool LoadPasswordSettingAtStart(AppContext& ctx)
{
    const PasswordSetting setting = ReadPasswordSetting(ctx.programDir);
    if (setting.readableByOthers)
        ctx.dialogs.message(QStringLiteral("设置文件 ") + setting.filePath +
                                QStringLiteral(" 可以被其他用户读取，其中的数据库密码可能会泄露。\n请把它改为只有所有者可以读写（chmod 600 ") +
                                setting.filePath + QStringLiteral("）。"),
                            QStringLiteral("警告"), MessageIcon::Warning);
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
    ctx.state.gDbPassword = WorkingDbPassword(ctx.state.gDbPath, setting);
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
    const QByteArray bytes = (written.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();

    const QString building = path + QStringLiteral(".new-") + QString::number(::getpid());
    const QByteArray buildingName = QFile::encodeName(building);
    ::unlink(buildingName.constData());
    const int fd = ::open(buildingName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return QStringLiteral("无法写入 ") + building + QStringLiteral("（") + SystemError(errno) + QStringLiteral("）");
    qsizetype done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    int error = ok ? 0 : errno;
    // The trainer may run as the user who owned the old file, not as whoever changes it.
    if (ok && hadFile && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)::fchown(fd, old.st_uid, old.st_gid);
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
            if (key == kPendingKey)
                continue;
            if (key == kPasswordKey) {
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
    if (value != value.trimmed() || value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return QStringLiteral("设置值不能以空白开头或结尾，也不能含有换行");
    return WriteSettingLines(programDir, [&](const QStringList& lines) {
        QStringList written;
        bool placed = false;
        for (const QString& line : lines) {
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

QString ReadServerSetting(const QString& programDir)
{
    if (qEnvironmentVariableIsSet(kServerEnvironmentVariable))
        return qEnvironmentVariable(kServerEnvironmentVariable).trimmed();
    return ReadSettingValue(programDir, QLatin1String(kServerKey)).value_or(QString());
}
