#pragma once
// What keyvora-make-db does for a class server: set it up with the school's administrator
// connection, and copy a PC's practice file onto it once.
#include <QString>
#include <optional>

struct ServerSetUpResult {
    bool ok = false;
    QString report;   // what was done, or what to fix; never a password
    QString warning;  // something the administrator should change, told before the report
};

struct ServerSetUpOptions {
    std::optional<QString> teacherName;       // a teacher's account to make, with this password:
    QString teacherPassword;                  // (sent to the server as its SCRAM verifier only)
    bool renewAppPassword = false;            // a new password for the trainers' role
    bool insecureNoTls = false;               // allow a connection without verify-full TLS
};

// Makes or upgrades the server's tables and functions and the database's two roles (see
// server_schema.h), makes a teacher's account when one is asked for, proves that the trainers'
// role can log in (over TLS), and writes the connection string with that role into
// PROGRAM_DIR's setting file. The administrator's connection must ask for sslmode=verify-full
// (so must the written one) unless insecureNoTls. The trainers' role gets a new generated
// password when asked, when it is new, or when the setting file holds none for it; the
// setting file is written before the server's password is changed, so a folder that cannot
// be written changes nothing on the server. The administrator's password is never stored.
ServerSetUpResult SetUpClassServer(const QString& adminConninfo, const ServerSetUpOptions& options,
                                   const QString& programDir);

// Copies the roster, the history with its statistics and the data blocks of the practice
// file at `dbPath` onto the server, with the administrator's connection `adminConninfo`
// (verify-full TLS unless insecureNoTls). The students copied have no accounts yet: the
// teacher makes them (with their slips) in 教师管理; their sessions become theirs then. Each history row carries an id made from
// the file's own id and its row key, so a second run adds nothing twice; users already on
// the server (by name) and blocks already there (same title and figures) are left out.
ServerSetUpResult CopyPracticeFileToServer(const QString& dbPath, const QString& key, const QString& adminConninfo,
                                           bool insecureNoTls);
