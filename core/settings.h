#pragma once
// The database password setting. It is read from the file "keyvora.conf" in the program
// folder (a line "db_password=..."; the file is readable by its owner only), and the
// environment variable KEYVORA_DB_PASSWORD overrides it. It is never logged or shown.
#include <QString>
#include <optional>

inline constexpr const char* kSettingsFileName = "keyvora.conf";
inline constexpr const char* kPasswordEnvironmentVariable = "KEYVORA_DB_PASSWORD";

// The configured password; nullopt when neither the environment nor the file gives one
// (an empty value gives none).
std::optional<QString> LoadDbPassword(const QString& programDir);
