#pragma once
// What keyvora-make-db does for a class server: set it up with the school's administrator
// connection, and copy a PC's practice file onto it once.
#include <QString>
#include <optional>

struct ServerSetUpResult {
    bool ok = false;
    QString report;   // what was done, or what to fix; never a password
};

// Makes or upgrades the server's tables and functions, renews the application role with a
// new generated password, sets the teacher password when one is given, proves that the role
// can log in, and writes the connection string with that role into PROGRAM_DIR's setting
// file. The administrator's password is never stored.
ServerSetUpResult SetUpClassServer(const QString& adminConninfo, const std::optional<QString>& teacherPassword,
                                   const QString& programDir);

// Copies the roster, the history with its statistics and the data blocks of the practice
// file at `dbPath` onto the server at `conninfo`. Each history row carries an id made from
// the file's own id and its row key, so a second run adds nothing twice; users already on
// the server (by name) and blocks already there (same title and figures) are left out.
ServerSetUpResult CopyPracticeFileToServer(const QString& dbPath, const QString& key, const QString& conninfo,
                                           const QString& settingPath);
