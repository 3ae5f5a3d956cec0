#include "core/program_paths.h"

#include <QDir>
#include <QFileInfo>
#include <pwd.h>
#include <unistd.h>

#include "core/lazy_sound_output.h"

// The installed layout, relative to the folder of the installed executable, so that a
// package unpacked under another root (dpkg -x) finds its own files there.
#ifndef KEYVORA_INSTALLED_DATA
#define KEYVORA_INSTALLED_DATA "../share/keyvora"
#endif
#ifndef KEYVORA_INSTALLED_MODULES
#define KEYVORA_INSTALLED_MODULES "../lib/keyvora"
#endif
#ifndef KEYVORA_INSTALLED_SYSCONF
#define KEYVORA_INSTALLED_SYSCONF "../../etc/keyvora"
#endif

namespace {

QString Home()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return QFile::decodeName(pw->pw_dir);
    return QDir::homePath();
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are to be
// ignored), else its default under the home folder.
QString XdgFolder(const char* variable, const char* underHome)
{
    const QString set = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(set))
        return QDir::cleanPath(set);
    return Home() + QLatin1Char('/') + QLatin1String(underHome);
}

QString Under(const QString& folder, const char* relative)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + QLatin1String(relative));
}

}   // namespace

ProgramPaths ProgramPathsInFolder(const QString& folder)
{
    ProgramPaths paths;
    paths.dataDir = folder;
    paths.soundModule = LazySoundOutput::modulePathIn(folder);
    paths.pdfModule = folder + QStringLiteral("/libkeyvora-pdf.so");
    paths.dbPath = folder + QStringLiteral("/db/StCkDb.vqd");
    paths.settings.userFolder = folder;
    return paths;
}

ProgramPaths LocateProgramPaths(const QString& programFolder)
{
    const QString installedData = Under(programFolder, KEYVORA_INSTALLED_DATA);
    if (!QFileInfo(installedData).isDir())
        return ProgramPathsInFolder(programFolder);

    ProgramPaths paths;
    paths.dataDir = installedData;
    paths.soundModule = LazySoundOutput::modulePathIn(Under(programFolder, KEYVORA_INSTALLED_MODULES));
    paths.pdfModule = Under(programFolder, KEYVORA_INSTALLED_MODULES) + QStringLiteral("/libkeyvora-pdf.so");
    paths.dbPath = XdgFolder("XDG_DATA_HOME", ".local/share") + QStringLiteral("/keyvora/db/StCkDb.vqd");
    paths.settings.systemFile = Under(programFolder, KEYVORA_INSTALLED_SYSCONF) + QLatin1Char('/') +
                                QLatin1String(kSettingsFileName);
    paths.settings.userFolder = XdgFolder("XDG_CONFIG_HOME", ".config") + QStringLiteral("/keyvora");
    paths.makeUserFiles = true;
    return paths;
}

QString ExecutableFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path();
}
