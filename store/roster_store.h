#pragma once
// The user roster (table 用户): every statement on it (the rules of its texts are
// core/roster_names.h). No widgets here; the main window only shows what
// these return.
#include <QString>
#include <QStringList>
#include <QVector>

#include "core/exam/class_overview.h"
#include "core/roster_names.h"

class Database;

// Adds the unique index on 姓名 to a file made before it existed (the practice file's schema,
// store/sql/practice/, leaves it out while two users share a name). An old file may already
// hold two users of one name: then nothing is changed or deleted, false is returned, and
// the roster goes on without the index (AddUser still refuses duplicates). Throws
// DatabaseError when the file cannot be written.
bool EnsureUniqueRosterNames(const Database& db);

// Every row of 用户 in the table's own (insertion) order. Throws DatabaseError.
QVector<RosterEntry> ReadRoster(const Database& db);

// What became of an attempt to add a user.
enum class AddUserResult { Added, BadName, Duplicate };

// The roster's rules for a new user, in one place: trims the three texts as they are stored
// and tells whether IsAcceptableNewUser takes them.
bool TrimAndCheckNewUser(NewUser& user);

// Trims the three texts (as they are stored), refuses what IsAcceptableNewUser refuses and
// a name already on the roster in any class, else inserts the row. The check and the insert
// are one transaction, so a second copy of the trainer cannot slip the same name in
// between. Throws DatabaseError when the database fails; then nothing is stored.
AddUserResult AddUser(const Database& db, NewUser& user);

// Adds one user already trimmed and checked, inside the caller's transaction: on the practice
// file a plain insert. On the class server students come with accounts (AddStudentAccount):
// refused there (PermissionDenied). Throws DatabaseError.
bool InsertRosterRow(const Database& db, const NewUser& user);

// Deletes every row with this 班级 and 姓名 (a NULL counts as empty); returns how many. On
// the class server only on a teacher's login (else WrongTeacherPassword), removing the
// student's account (RemoveStudentAccount); the password is not used there. Throws
// DatabaseError.
int RemoveUser(const Database& db, const RosterEntry& entry, const QString& teacherPassword = {});

// Makes the practice file's roster the same as `roster` (the server's), so that students
// can log in while the server is away. Nothing is written when they are the same already.
void KeepRosterCopy(const Database& local, const QVector<RosterEntry>& roster);

// What became of adding several users at once.
struct AddUsersResult {
    AddUserResult result = AddUserResult::Added;
    QString refusedName;          // the (trimmed) name refused, when not Added
    QStringList firstPasswords;   // on the class server: each new account's, in order; else none
};

// Adds every user or none, in one write transaction, by AddUser's rules (TrimAndCheckNewUser,
// no name twice on the roster, nor twice among `users`); the first refused stops it all and
// is named in the result. The texts of `users` are trimmed as stored. On the class server each
// student comes with an account and a first password (AddStudentAccount; one the server
// refuses counts as Duplicate); the connection must be a teacher's. Throws DatabaseError; then
// nothing is stored.
AddUsersResult AddUsers(const Database& db, QVector<NewUser>& users);

// Every class on the roster (NULL as empty), sorted. Throws DatabaseError.
QStringList ReadRosterClasses(const Database& db);

// The students of the class (NULL as empty) in the roster's order, with their student
// numbers. Throws DatabaseError.
QVector<ClassStudent> ReadClassStudents(const Database& db, const QString& userClass);
