#include "store/roster_store.h"

#include <QSet>
#include <algorithm>

#include "store/account_store.h"
#include "store/database.h"
#include "store/engine_choice.h"

namespace {

// The index that keeps 姓名 unique; its name is what tells an old file from a new one.
const QString kNameIndex = QStringLiteral("用户_姓名_唯一");

}   // namespace


bool EnsureUniqueRosterNames(const Database& db)
{
    if (db.hasIndex(kNameIndex))
        return true;
    try {
        db.execute(QStringLiteral("CREATE UNIQUE INDEX \"%1\" ON 用户 (姓名)").arg(kNameIndex));
    } catch (const DatabaseError& e) {
        if (e.kind() == DatabaseFailure::Duplicate)
            return false;   // an old file with two users of one name: left as it is
        throw;
    }
    return true;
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


namespace {

// Adding and removing users, on one engine.
class RosterStore : public EngineStore {
public:
    using EngineStore::EngineStore;
    // AddUser once the texts are trimmed and checked.
    virtual AddUserResult addUser(const NewUser& user) const = 0;
    virtual bool insertRosterRow(const NewUser& user) const = 0;
    virtual int removeUser(const RosterEntry& entry) const = 0;
    // One user of AddUsers, trimmed, checked and not on the roster, inside its transaction;
    // false when refused. A first password made for the user goes to `firstPasswords`.
    virtual bool addOneOfMany(NewUser& user, QStringList& firstPasswords) const = 0;
};

// The practice file: plain statements on 用户.
class PracticeFileRoster final : public RosterStore {
public:
    using RosterStore::RosterStore;
    AddUserResult addUser(const NewUser& user) const override;
    bool insertRosterRow(const NewUser& user) const override;
    int removeUser(const RosterEntry& entry) const override;
    bool addOneOfMany(NewUser& user, QStringList&) const override
    {
        InsertRosterRow(db_, user);
        return true;
    }
};

// The class server: a student comes and goes with an account, through the server's functions.
class ServerRoster final : public RosterStore {
public:
    using RosterStore::RosterStore;
    AddUserResult addUser(const NewUser& user) const override;
    bool insertRosterRow(const NewUser& user) const override;
    int removeUser(const RosterEntry& entry) const override;
    bool addOneOfMany(NewUser& user, QStringList& firstPasswords) const override
    {
        // The account comes with the roster row; its first password is shown once.
        const QString password = FirstPassword();
        if (AddStudentAccount(db_, user, password).result != AddUserResult::Added)
            return false;
        firstPasswords << password;
        return true;
    }
};

std::unique_ptr<const RosterStore> rosterOn(const Database& db)
{
    return StoreForEngine<RosterStore, PracticeFileRoster, ServerRoster>(db);
}

}   // namespace

AddUserResult AddUser(const Database& db, NewUser& user)
{
    if (!TrimAndCheckNewUser(user))
        return AddUserResult::BadName;
    return rosterOn(db)->addUser(user);
}

AddUserResult PracticeFileRoster::addUser(const NewUser& user) const
{
    AddUserResult result = AddUserResult::Added;
    try {
        InWriteTransaction(db_, [&] {
            const QueryResult same =
                db_.query(QStringLiteral("SELECT COUNT(*) FROM 用户 WHERE 姓名 = ?"), {user.userName});
            if (same.rows.at(0).at(0).toLongLong() > 0) {
                result = AddUserResult::Duplicate;
                return;
            }
            db_.execute(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES (?, ?, ?)"),
                        {user.userName, user.studentNumber, user.userClass});
        });
    } catch (const DatabaseError& e) {
        // The index saw a name that the check did not (another copy added it meanwhile).
        if (e.kind() == DatabaseFailure::Duplicate)
            return AddUserResult::Duplicate;
        throw;
    }
    return result;
}

// On the class server a user is added only through its function, which checks the same
// rules again and leaves out a name that is taken.
AddUserResult ServerRoster::addUser(const NewUser& user) const
{
    try {
        return insertRosterRow(user) ? AddUserResult::Added : AddUserResult::Duplicate;
    } catch (const DatabaseError& e) {
        if (e.kind() == DatabaseFailure::RowRefused)
            return AddUserResult::BadName;
        throw;
    }
}

bool PracticeFileRoster::insertRosterRow(const NewUser& user) const
{
    db_.execute(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES (?, ?, ?)"),
                {user.userName, user.studentNumber, user.userClass});
    return true;
}

// On the class server a student comes with an account and a first password, made by a
// teacher (AddStudentAccount); no trainer adds a name by itself.
bool ServerRoster::insertRosterRow(const NewUser&) const
{
    throw DatabaseError(QStringLiteral("在班级服务器上，学生由教师在“教师管理”中添加（同时生成初始密码）"),
                        DatabaseFailure::PermissionDenied);
}

bool InsertRosterRow(const Database& db, const NewUser& user) { return rosterOn(db)->insertRosterRow(user); }

// The list shows NULL as empty, so an entry with an empty part must reach those rows too.
int PracticeFileRoster::removeUser(const RosterEntry& entry) const
{
    return db_.execute(
        QStringLiteral("DELETE FROM 用户 WHERE COALESCE(姓名, '') = ? AND COALESCE(班级, '') = ?"),
        {entry.userName, entry.userClass});
}

// On the class server a student is removed with their account, by a teacher's login: off the
// roster, unable to log in, their results kept.
int ServerRoster::removeUser(const RosterEntry& entry) const
{
    const QueryResult accounts = db_.query(
        QStringLiteral("SELECT 账号 FROM 用户 WHERE 账号 IS NOT NULL AND COALESCE(姓名, '') = ? AND COALESCE(班级, '') = ?"),
        {entry.userName, entry.userClass});
    for (const Row& r : accounts.rows)
        db_.query(QStringLiteral("SELECT keyvora_student_remove(?)"), {r.value(0)});
    return int(accounts.rows.size());
}

int RemoveUser(const Database& db, const RosterEntry& entry, const QString& teacherPassword)
{
    Q_UNUSED(teacherPassword);
    return rosterOn(db)->removeUser(entry);
}

void KeepRosterCopy(const Database& local, const QVector<RosterEntry>& roster)
{
    if (ReadRoster(local) == roster)
        return;
    InWriteTransaction(local, [&] {
        local.execute(QStringLiteral("DELETE FROM 用户"));
        for (const RosterEntry& e : roster)
            local.insertNew(QStringLiteral("INSERT INTO 用户 (姓名, 班级) VALUES (?, ?)"), {e.userName, e.userClass},
                            QStringLiteral("rowid"));
    });
}

AddUsersResult AddUsers(const Database& db, QVector<NewUser>& users)
{
    // Leaves the transaction, rolled back, with the refusal.
    struct Refused {
        AddUserResult result;
        QString userName;
    };
    AddUsersResult out;
    const std::unique_ptr<const RosterStore> roster = rosterOn(db);
    try {
        InWriteTransaction(db, [&] {
            out.firstPasswords.clear();
            QSet<QString> names;
            for (const RosterEntry& e : ReadRoster(db))
                names.insert(e.userName);
            for (NewUser& u : users) {
                if (!TrimAndCheckNewUser(u))
                    throw Refused{AddUserResult::BadName, u.userName};
                if (names.contains(u.userName))
                    throw Refused{AddUserResult::Duplicate, u.userName};
                names.insert(u.userName);
                if (!roster->addOneOfMany(u, out.firstPasswords))
                    throw Refused{AddUserResult::Duplicate, u.userName};
            }
        });
    } catch (const Refused& r) {
        out.result = r.result;
        out.refusedName = r.userName;
        out.firstPasswords.clear();
    }
    return out;
}

QStringList ReadRosterClasses(const Database& db)
{
    QStringList classes;
    db.queryEach(QStringLiteral("SELECT DISTINCT coalesce(班级, '') FROM 用户"), {}, [&](const Row& r) {
        classes << r.at(0).toString();
        return true;
    });
    std::sort(classes.begin(), classes.end());
    return classes;
}

QVector<ClassStudent> ReadClassStudents(const Database& db, const QString& userClass)
{
    QVector<ClassStudent> students;
    db.queryEach(QStringLiteral("SELECT coalesce(班级, ''), coalesce(姓名, ''), coalesce(学号, '') FROM 用户 "
                                "WHERE coalesce(班级, '') = ? ORDER BY rowid"),
                 {userClass}, [&](const Row& r) {
                     students << ClassStudent{r.at(0).toString(), r.at(1).toString(), r.at(2).toString()};
                     return true;
                 });
    return students;
}

bool TrimAndCheckNewUser(NewUser& user)
{
    user.userName = TrimmedRosterText(user.userName);
    user.studentNumber = TrimmedRosterText(user.studentNumber);
    user.userClass = TrimmedRosterText(user.userClass);
    return IsAcceptableNewUser(user);
}
