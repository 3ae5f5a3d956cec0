/*
 * Shared messages for store failures and for the checks made before changes that need the class
 * server.
 */
#include "ui/storage/telling.h"

void TellDatabaseFailure(Dialogs& dialogs, const QString& whatFailed, const DatabaseError& error)
{
    dialogs.message(DatabaseFailureMessage(whatFailed, error), QStringLiteral("错误"), MessageIcon::Error);
}

std::optional<QString> AskTeacherPassword(const Database& db, Dialogs& dialogs)
{
    if (!db.isServer())
        return QString();
    return dialogs.password(QStringLiteral("请输入教师密码"), QStringLiteral("班级服务器"));
}

bool TellServerNeeded(bool serverMode, const Database& db, Dialogs& dialogs, const QString& what)
{
    // Nothing is shown and false is returned when not in server mode or when the server is
    // reachable; the caller goes ahead only on false.
    if (!serverMode || db.isServer())
        return false;
    dialogs.message(QStringLiteral("现在连不上班级服务器，不能") + what + QStringLiteral("，请稍后再试。"),
                    QStringLiteral("提示"), MessageIcon::Warning);
    return true;
}
