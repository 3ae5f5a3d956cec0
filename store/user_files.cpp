/*
 * Makes a user's files at first start, in a fixed order: the private folders, then a check for an
 * existing database, then the choice of key, then the new encrypted database. Each step returns
 * its problem as text and stops the rest.
 */
#include "store/user_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "store/database.h"
#include "store/practice_db.h"
#include "core/program_paths.h"
#include "core/settings.h"

namespace {

// Makes `folder` and each missing folder above it, owner-only, as the XDG base folders are
// to be made. Folders that exist keep their rights.
QString MakePrivateFolder(const QString& folder)
{
    QStringList missing;
    // Walks upward until a path exists, stopping at the root. Example: for
    // /home/u/.local/share/app with only /home/u present, missing becomes /home/u/.local,
    // /home/u/.local/share, /home/u/.local/share/app, made parent first.
    for (QString at = QDir::cleanPath(folder); !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (at == QFileInfo(at).path())
            break;
    }
    for (const QString& f : std::as_const(missing))
        if (::mkdir(QFile::encodeName(f).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return QStringLiteral("无法建立文件夹 %1（%2）").arg(f, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

// 256 bits from the system's generator, as text the setting file keeps on one line.
QString RandomKey()
{
    QByteArray bytes(32, '\0');
    // Fills the 32 bytes as eight 32-bit words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    // 32 bytes in unpadded base64url give 43 characters.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}   // namespace

QString MakeUserFiles(const ProgramPaths& paths)
{
    if (!paths.makeUserFiles)
        return {};
    for (const QString& folder : {paths.settings.userFolder, QFileInfo(paths.dbPath).path()})
        if (const QString problem = MakePrivateFolder(folder); !problem.isEmpty())
            return problem;
    // An existing database returns here, before any key is read or written.
    if (QFileInfo::exists(paths.dbPath))
        return {};

    const PasswordSetting setting = ReadPasswordSetting(paths.settings);
    QString key;
    // A password from the system-wide file is refused and a random key is made instead.
    if (setting.password && setting.passwordSource != Settings::Source::SystemFile) {
        key = *setting.password;
    } else {
        key = RandomKey();
        // The key is saved before the database is made, so a failed write never leaves a database
        // whose key was lost.
        if (const QString problem = WritePasswordSetting(paths.settings.userFolder, key); !problem.isEmpty())
            return problem;
    }
    try {
        CreatePracticeDatabase(paths.dbPath, key);
    } catch (const DatabaseError& e) {
        return QStringLiteral("无法建立练习数据库 %1：%2").arg(paths.dbPath, e.message());
    }
    return {};
}
