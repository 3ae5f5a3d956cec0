#pragma once
// The setting files and the database password setting.
//
// Settings come in layers, per key: a system-wide file (where IT puts what every user of a
// PC shares), then the user's own file, then the environment; each names some keys, and for
// each key the highest layer that names it counts. The user's own file is "keyvora.conf" in
// its folder (the program folder in a clone); it is the one the program writes, readable by
// its owner only. The database password is the key "db_password", which the environment
// variable KEYVORA_DB_PASSWORD overrides. It is never logged or shown.
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

struct AppContext;

inline constexpr const char* kSettingsFileName = "keyvora.conf";
inline constexpr const char* kPasswordEnvironmentVariable = "KEYVORA_DB_PASSWORD";
inline constexpr const char* kServerKey = "server";
inline constexpr const char* kServerEnvironmentVariable = "KEYVORA_SERVER";

// Where the layers lie.
struct SettingFiles {
    QString systemFile;   // read first; empty when there is none
    QString userFolder;   // holds the user's own keyvora.conf
    QString userFile() const { return userFolder + QLatin1Char('/') + QLatin1String(kSettingsFileName); }
};

// One setting file as read: "key = value" lines; the first line that names a key counts.
struct SettingFile {
    QString path;
    bool exists = false;
    QString unreadableReason;      // the system's reason when the file is there but cannot be read
    bool readableByGroup = false;
    bool readableByWorld = false;
    QHash<QString, QString> values;
};
SettingFile ReadSettingFile(const QString& path);

// Every layer, read once.
struct Settings {
    enum class Source { None, SystemFile, UserFile, Environment };
    struct Value {
        QString text;
        Source source = Source::None;
        bool isSet() const { return source != Source::None; }
    };
    SettingFile system, user;

    // `key` from the highest layer that names it: the environment variable when it is set,
    // else the user's file, else the system file. With `emptyIsUnset`, a layer whose value
    // is empty leaves the key to the layers below it.
    Value value(const QString& key, const char* environmentVariable, bool emptyIsUnset) const;
};
Settings ReadSettings(const SettingFiles& files);

// What the setting says, and what is wrong with its files.
struct PasswordSetting {
    // The configured password; nullopt when no layer gives one (an empty value gives none)
    // or the user's own file cannot be read.
    std::optional<QString> password;
    // A new password whose change was interrupted between re-keying the database and
    // rewriting this file: the database opens with one of the two ("db_password_pending=").
    std::optional<QString> pendingPassword;
    bool fromEnvironment = false;
    Settings::Source passwordSource = Settings::Source::None;
    QString filePath;             // the user's own setting file
    bool fileExists = false;
    QString unreadableReason;     // the system's reason when the file is there but cannot be read
    bool readableByOthers = false;   // group or others may read the file
    SettingFile systemFile;       // the system-wide file as read (empty path when there is none)
};

PasswordSetting ReadPasswordSetting(const SettingFiles& files);
// The setting of a program folder that holds its own file and no system file.
PasswordSetting ReadPasswordSetting(const QString& programDir);

// ReadPasswordSetting(programDir).password.
std::optional<QString> LoadDbPassword(const QString& programDir);

// The password that opens the database at `dbPath`, given the setting: the setting's own, or
// after an interrupted change the pending one (see store/practice_password.h, which tries it).
using WorkingPassword = std::function<QString(const QString& dbPath, const PasswordSetting& setting)>;

// At start: puts the password into ctx.state.gDbPassword (gDbPath must be set). A user's
// setting file that others may read is warned about once, and the program carries on; so is
// a system file that cannot be read (its settings are missing) or that anyone may read while
// it holds settings. A user's file that exists but cannot be read, or no password at all, is
// told with the file's name; then false is returned and the program cannot go on. After an
// interrupted password change the one of the two passwords that opens the database is taken.
bool LoadPasswordSettingAtStart(AppContext& ctx, const SettingFiles& files, const WorkingPassword& workingPassword);
// The same for a program folder with its own file (ctx.programDir).
bool LoadPasswordSettingAtStart(AppContext& ctx, const WorkingPassword& workingPassword);

// Writes the password (and a pending one, or none) into the setting file in `programDir`,
// keeping every other line. The new file is written beside the old one, put on disk and
// renamed over it, so the setting is always either the old or the new one; it is readable by
// its owner only and keeps the old file's owner. Returns an empty string, or what went wrong.
QString WritePasswordSetting(const QString& programDir, const QString& password,
                             const std::optional<QString>& pendingPassword = std::nullopt);

// The value of the line `key=...` of the setting file (the first such line), blanks around
// it removed; nullopt when there is none or the file cannot be read.
std::optional<QString> ReadSettingValue(const QString& programDir, const QString& key);

// The class server's libpq connection string: KEYVORA_SERVER when it is set (an empty value
// means the practice file on this PC), else the line server= of the user's setting file, else
// that of the system file (an empty line in a higher layer also means the practice file);
// empty for the practice file. It may hold a password: it is never logged or shown.
QString ReadServerSetting(const SettingFiles& files);
// The same for a program folder with its own file and no system file.
QString ReadServerSetting(const QString& programDir);

// The teacher's target speed for the key pairs (keystrokes per hour): KEYVORA_TARGET_KPH, else
// the line target_kph= of the user's setting file, else that of the system file; 10,000 when
// none gives a usable speed (TargetKphFromText).
inline constexpr const char* kTargetKphKey = "target_kph";
inline constexpr const char* kTargetKphEnvironmentVariable = "KEYVORA_TARGET_KPH";
double ReadTargetKphSetting(const SettingFiles& files);

// Writes `key=value` into the setting file in place of the old line (or at its end), keeping
// every other line, in the same safe way as WritePasswordSetting. Returns an empty string,
// or what went wrong.
QString WriteSettingValue(const QString& programDir, const QString& key, const QString& value);
