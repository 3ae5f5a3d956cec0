#pragma once
// The database password setting. It is read from the file "keyvora.conf" in the program
// folder (a line "db_password=..."; the file is readable by its owner only), and the
// environment variable KEYVORA_DB_PASSWORD overrides it. It is never logged or shown.
#include <QString>
#include <optional>

struct AppContext;

inline constexpr const char* kSettingsFileName = "keyvora.conf";
inline constexpr const char* kPasswordEnvironmentVariable = "KEYVORA_DB_PASSWORD";
inline constexpr const char* kServerKey = "server";
inline constexpr const char* kServerEnvironmentVariable = "KEYVORA_SERVER";

// What the setting says, and what is wrong with its file.
struct PasswordSetting {
    // The configured password; nullopt when neither the environment nor the file gives one
    // (an empty value gives none) or the file cannot be read.
    std::optional<QString> password;
    // A new password whose change was interrupted between re-keying the database and
    // rewriting this file: the database opens with one of the two ("db_password_pending=").
    std::optional<QString> pendingPassword;
    bool fromEnvironment = false;
    QString filePath;             // the setting file in the program folder
    bool fileExists = false;
    QString unreadableReason;     // the system's reason when the file is there but cannot be read
    bool readableByOthers = false;   // group or others may read the file
};

PasswordSetting ReadPasswordSetting(const QString& programDir);

// ReadPasswordSetting(programDir).password.
std::optional<QString> LoadDbPassword(const QString& programDir);

// The password that opens the database at `dbPath`: the setting's own, or after an
// interrupted change the pending one when only that opens it. Opens the file only when a
// change was interrupted.
QString WorkingDbPassword(const QString& dbPath, const PasswordSetting& setting);

// At start: puts the password into ctx.state.gDbPassword (gDbPath must be set). A setting
// file that others may read is warned about once, and the program carries on. A file that
// exists but cannot be read, or no password at all, is told with the file's name; then false
// is returned and the program cannot go on. After an interrupted password change the one of
// the two passwords that opens the database is taken.
bool LoadPasswordSettingAtStart(AppContext& ctx);

// Writes the password (and a pending one, or none) into the setting file, keeping every
// other line. The new file is written beside the old one, put on disk and renamed over it,
// so the setting is always either the old or the new one; it is readable by its owner only
// and keeps the old file's owner. Returns an empty string, or what went wrong.
QString WritePasswordSetting(const QString& programDir, const QString& password,
                             const std::optional<QString>& pendingPassword = std::nullopt);

// The value of the line `key=...` of the setting file (the first such line), blanks around
// it removed; nullopt when there is none or the file cannot be read.
std::optional<QString> ReadSettingValue(const QString& programDir, const QString& key);

// The class server's libpq connection string: KEYVORA_SERVER when it is set (an empty value
// means the practice file on this PC), else the line server= of the setting file; empty for
// the practice file. It may hold a password: it is never logged or shown.
QString ReadServerSetting(const QString& programDir);

// Writes `key=value` into the setting file in place of the old line (or at its end), keeping
// every other line, in the same safe way as WritePasswordSetting. Returns an empty string,
// or what went wrong.
QString WriteSettingValue(const QString& programDir, const QString& key, const QString& value);
