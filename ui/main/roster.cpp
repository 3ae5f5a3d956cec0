#include "ui/main/roster.h"

#include "core/database.h"

QString RosterEntryText(const RosterEntry& entry)
{
    return entry.userClass + QStringLiteral(" _ ") + entry.userName;
}

QVector<RosterEntry> ReadRoster(const Database& db)
{
    QVector<RosterEntry> roster;
    // rowid order is the order the users were added in.
    db.queryEach(QStringLiteral("SELECT 班级, 姓名 FROM 用户 ORDER BY rowid"), {}, [&](const Row& row) {
        roster.push_back({row.at(0).toString(), row.at(1).toString()});
        return true;
    });
    return roster;
}

AddUserResult AddUser(const Database& db, NewUser& user)
{
    user.userName = user.userName.trimmed();
    user.studentNumber = user.studentNumber.trimmed();
    user.userClass = user.userClass.trimmed();
    if (user.userName.size() < 2)
        return AddUserResult::BadName;
    const QueryResult same =
        db.query(QStringLiteral("SELECT COUNT(*) FROM 用户 WHERE 姓名 = ?"), {user.userName});
    if (same.rows.at(0).at(0).toLongLong() > 0)
        return AddUserResult::Duplicate;
    db.execute(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES (?, ?, ?)"),
               {user.userName, user.studentNumber, user.userClass});
    return AddUserResult::Added;
}

int RemoveUser(const Database& db, const RosterEntry& entry)
{
    // The list shows NULL as empty, so an entry with an empty part must reach those rows too.
    return db.execute(
        QStringLiteral("DELETE FROM 用户 WHERE COALESCE(姓名, '') = ? AND COALESCE(班级, '') = ?"),
        {entry.userName, entry.userClass});
}
