/*
 * Turns a DatabaseError into Chinese text for the user and shows it. FailureReason picks a
 * sentence for the error's kind, and FailureText adds the error's own message in full-width
 * parentheses. DatabaseFailureMessage puts the caller's description of the failed action in front,
 * and TellDatabaseFailure shows the result in an error dialog through Dialogs.
 */
#include "core/database_failure.h"

QString FailureReason(DatabaseFailure kind)
{
    switch (kind) {
    case DatabaseFailure::NotFound: return QStringLiteral("找不到这个文件");
    case DatabaseFailure::Busy: return QStringLiteral("练习数据库正被另一个程序使用，请稍后再试");
    case DatabaseFailure::NotADatabase:
        return QStringLiteral("文件已损坏、不是练习数据库，或者数据库密码设置不对");
    case DatabaseFailure::ReadOnly: return QStringLiteral("练习数据库或它所在的文件夹不能写入");
    case DatabaseFailure::Unreadable: return QStringLiteral("无法读取这个文件或它所在的文件夹，请检查它们的权限");
    case DatabaseFailure::DiskFull: return QStringLiteral("磁盘已满");
    case DatabaseFailure::Duplicate: return QStringLiteral("已经有一样的记录");
    case DatabaseFailure::Other: break;
    }
    // Other, and any kind the switch does not list, ends here with the general wording.
    return QStringLiteral("数据库出错");
}

QString FailureText(const DatabaseError& error)
{
    return FailureReason(error.kind()) + QStringLiteral("（") + error.message() + QStringLiteral("）");
}

QString DatabaseFailureMessage(const QString& whatFailed, const DatabaseError& error)
{
    return whatFailed + FailureText(error);
}

void TellDatabaseFailure(Dialogs& dialogs, const QString& whatFailed, const DatabaseError& error)
{
    dialogs.message(DatabaseFailureMessage(whatFailed, error), QStringLiteral("错误"), MessageIcon::Error);
}
