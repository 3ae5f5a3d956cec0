#pragma once
// Where the trainer's files lie. Built from a clone, everything is in its program folder, as
// it always was. Installed from the package, the pictures and sounds are shared and read
// only, each user has a practice database and a setting file of their own under the XDG
// folders, and a system-wide setting file (where IT puts what every user of the PC shares)
// lies under the user's. LocateProgramPaths is the one place that tells the two apart; the
// rest of the program only reads the paths it gives.
#include <QString>

#include "core/settings.h"

struct ProgramPaths {
    QString dataDir;       // image/ and sound/
    QString soundModule;   // the sound player's module
    QString pdfModule;     // the module that draws printable documents
    QString dbPath;        // the practice database
    SettingFiles settings;
    // The user's folders, setting file and practice database are made at start when missing,
    // owner-only, the database with a random key of its own (see MakeUserFiles).
    bool makeUserFiles = false;
};

// The paths of a trainer whose executable lies in `programFolder`.
ProgramPaths LocateProgramPaths(const QString& programFolder);

// Everything in one folder: the trainer's program folder in a clone, or a folder given to
// the set-up tool.
ProgramPaths ProgramPathsInFolder(const QString& folder);

// The folder the running executable lies in, found without an application object.
QString ExecutableFolder();
