/*
 * Picks the password that opens the practice database while a change is pending: the current
 * password first, and the pending one only when the current one yields NotADatabase.
 */
#include "store/practice_password.h"

#include "store/database.h"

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
    // Reached only on NotADatabase; if the pending password fails too, the current one is
    // returned.
    try {
        Database db;
        db.open(dbPath, pending);
        return pending;
    } catch (const DatabaseError&) {
        return password;
    }
}
