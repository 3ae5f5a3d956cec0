#pragma once
// The class server's accounts: each student and each teacher logs in as a role of their own,
// so the server knows who acts from the connection. Passwords never leave the PC: what
// travels is the SCRAM verifier made here, and the length rules are checked here too.
// (The practice file has no accounts: there a name is picked, as ever.)
#include <QString>
#include <QVector>
#include <optional>

#include "core/roster_names.h"
#include "store/roster_store.h"

class Database;

struct StudentAccount {
    qint64 id = 0;
    QString role, userClass, userName, studentNumber;
    bool mustChangePassword = false;
    bool removed = false;
    bool operator==(const StudentAccount&) const = default;
};

// A first password to hand out on a slip: 8 letters and digits that cannot be mistaken for
// one another, from the system's random source.
QString FirstPassword();

// Why a new password cannot be taken (typed twice), in Chinese; empty when it can: at least
// kShortestPassword characters, no blanks at either end, the same both times.
QString AccountPasswordProblem(const QString& password, const QString& again);

// The teacher's connection: a new student on the roster with their account and first
// password. The texts are trimmed and checked as AddUser does; a name on the roster already
// is Duplicate. Throws DatabaseError (WrongTeacherPassword when the connection is no teacher's).
struct AddedAccount {
    AddUserResult result = AddUserResult::BadName;
    qint64 id = 0;
};
AddedAccount AddStudentAccount(const Database& teacher, NewUser& user, const QString& firstPassword);

// The account of a roster row made before accounts existed (an upgraded server).
qint64 MakeStudentAccount(const Database& teacher, qint64 rosterRow, const QString& firstPassword);

// A new first password for a student, to be changed at their next login.
void ResetStudentPassword(const Database& teacher, qint64 account, const QString& firstPassword);

// Removes the student: off the roster, their role unable to log in, their results kept and
// their account marked as removed.
void RemoveStudentAccount(const Database& teacher, qint64 account);

// Every student's account, removed ones too, in the order they were made; and the roster
// rows that have none yet (rowid, 班级, 姓名, 学号). Teachers only.
QVector<StudentAccount> ReadStudentAccounts(const Database& teacher);
struct RosterRowWithoutAccount {
    qint64 row = 0;
    QString userClass, userName, studentNumber;
};
QVector<RosterRowWithoutAccount> ReadRosterRowsWithoutAccount(const Database& teacher);

// The PC's own connection: the role a student (of `userClass`) or a teacher logs in as;
// nullopt when there is no such account.
std::optional<QString> LoginRoleFor(const Database& pc, const QString& userClass, const QString& userName,
                                    bool teacher);

// The caller's own connection: whether the first password must be changed before anything
// else, and the change itself (a student's through the server's checked function, a
// teacher's as their own role may). Throws DatabaseError.
bool MustChangePassword(const Database& own);
void ChangeOwnPassword(const Database& own, const QString& newPassword);

// Who the connection logged in as: a teacher's account.
bool IsTeacherLogin(const Database& own);

// Logging in on the class server, from the PC's own connection string: the role of that
// student (or teacher, by name alone) is looked up, and its login tried with the password.
struct ServerLogin {
    enum class Outcome { LoggedIn, NoAccount, WrongPassword, Unreachable, Failed };
    Outcome outcome = Outcome::Failed;
    QString conninfo;                  // the login's own connection string (LoggedIn)
    bool mustChangePassword = false;   // the first password, to be changed now
    QString problem;                   // what went wrong, in Chinese (Failed)
};
ServerLogin LogInToServer(const QString& pcConninfo, const QString& userClass, const QString& userName, bool teacher,
                          const QString& password);

// The same login's connection string with its new password (after ChangeOwnPassword).
QString WithNewPassword(const QString& loginConninfo, const QString& password);
