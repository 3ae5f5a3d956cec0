/*
 * Handles the class server's account operations, most of them by running one server-side keyvora_
 * function on whichever connection is passed: the teacher's, the PC's own, or the logged-in
 * user's. Passwords reach the server only as verifiers made through the connection's
 * passwordVerifier. LogInToServer chains the steps: the PC's connection looks up the role for a
 * name, a second connection logs in as that role with the password, and that connection then says
 * whether it is a teacher's and whether the password must be changed. ChangeOwnPassword and
 * WithNewPassword are used after a successful login.
 */
#include "store/account_store.h"

#include <QRandomGenerator>

#include "store/database.h"
#include "store/database_failure.h"
#include "store/postgres_engine.h"
#include "store/roster_store.h"
#include "store/server_schema.h"

namespace {

// Gives the first column of the first row as text, or an empty string when there is no row,
// because QVector::value returns a default value out of range.
QString Text(const Database& db, const QString& sql, const QVariantList& params = {})
{
    return db.query(sql, params).rows.value(0).value(0).toString();
}

// The role a verifier is made for is part of it (SCRAM salts with it in older servers, and
// PQencryptPasswordConn asks for it); the accounts' roles are looked up first.
QString AccountRole(const Database& db, qint64 account)
{
    return Text(db, QStringLiteral("SELECT 角色 FROM 账号 WHERE 序号 = ?"), {account});
}

}   // namespace

QString FirstPassword()
{
    // The 56 characters leave out I, O, l, o, 0 and 1, and each of the 8 picks is uniform over
    // index 0 to 55.
    static const QLatin1String letters("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 8; ++i)
        password += letters[int(QRandomGenerator::system()->bounded(quint32(letters.size())))];
    return password;
}

QString AccountPasswordProblem(const QString& password, const QString& again)
{
    // The rules are checked in order and only the first one that fails is reported, so a short
    // password typed two different ways is told only that it is too short.
    if (password.size() < kShortestPassword)
        return QStringLiteral("密码至少要 %1 个字符").arg(kShortestPassword);
    // trimmed() removes every kind of whitespace at either end, so a leading tab or a trailing
    // newline is refused as well as a space.
    if (password.trimmed() != password)
        return QStringLiteral("密码的开头和结尾不能是空格");
    if (password != again)
        return QStringLiteral("两次输入的密码不一样");
    return {};
}

AddedAccount AddStudentAccount(const Database& teacher, NewUser& user, const QString& firstPassword)
{
    // The user is trimmed in place, so the caller sees the cleaned texts; a refusal returns the
    // defaults, BadName with id 0.
    if (!TrimAndCheckNewUser(user))
        return {};
    try {
        // The role's name is the server's to choose; SCRAM verifiers of PostgreSQL do not
        // depend on it, so one made for any name serves.
        const QString verifier = teacher.passwordVerifier(QStringLiteral("kv"), firstPassword);
        const qint64 id = teacher.query(QStringLiteral("SELECT keyvora_student_add(?, ?, ?, ?)"),
                                        {user.userName, user.studentNumber, user.userClass, verifier})
                              .rows.value(0).value(0).toLongLong();
        // The new account's id is the function's single value, or 0 if no row comes back.
        return {AddUserResult::Added, id};
    } catch (const DatabaseError& e) {
        // Only these two failures become results; any other DatabaseError goes back to the caller.
        if (e.kind() == DatabaseFailure::Duplicate)
            return {AddUserResult::Duplicate, 0};
        if (e.kind() == DatabaseFailure::RowRefused)
            return {AddUserResult::BadName, 0};
        throw;
    }
}

qint64 MakeStudentAccount(const Database& teacher, qint64 rosterRow, const QString& firstPassword)
{
    // The verifier is made for the same fixed name as in AddStudentAccount, and nothing is caught
    // here.
    return teacher.query(QStringLiteral("SELECT keyvora_student_account(?, ?)"),
                         {rosterRow, teacher.passwordVerifier(QStringLiteral("kv"), firstPassword)})
        .rows.value(0).value(0).toLongLong();
}

void ResetStudentPassword(const Database& teacher, qint64 account, const QString& firstPassword)
{
    // The account's own role is looked up first and the verifier is made for it; an unknown
    // account gives an empty role name.
    teacher.query(QStringLiteral("SELECT keyvora_student_reset(?, ?)"),
                  {account, teacher.passwordVerifier(AccountRole(teacher, account), firstPassword)});
}

void RemoveStudentAccount(const Database& teacher, qint64 account)
{
    teacher.query(QStringLiteral("SELECT keyvora_student_remove(?)"), {account});
}

QVector<StudentAccount> ReadStudentAccounts(const Database& teacher)
{
    QVector<StudentAccount> accounts;
    // The columns follow StudentAccount's field order, and coalesce turns a NULL class or number
    // into an empty string.
    teacher.queryEach(QStringLiteral("SELECT 序号, 角色, coalesce(班级, ''), 姓名, coalesce(学号, ''), 须改密码, 已移除 "
                                     "FROM 账号 WHERE 种类 = '学生' ORDER BY 序号"),
                      {}, [&](const Row& r) {
                          accounts.push_back({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(),
                                              r.value(3).toString(), r.value(4).toString(), r.value(5).toBool(),
                                              r.value(6).toBool()});
                          return true;
                      });
    return accounts;
}

QVector<RosterRowWithoutAccount> ReadRosterRowsWithoutAccount(const Database& teacher)
{
    QVector<RosterRowWithoutAccount> rows;
    // A roster row with a NULL 账号 has no linked account; its name is coalesced too, because any of
    // these columns can be NULL.
    teacher.queryEach(QStringLiteral("SELECT rowid, coalesce(班级, ''), coalesce(姓名, ''), coalesce(学号, '') FROM 用户 "
                                     "WHERE 账号 IS NULL ORDER BY rowid"),
                      {}, [&](const Row& r) {
                          rows.push_back({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(),
                                          r.value(3).toString()});
                          return true;
                      });
    return rows;
}

std::optional<QString> LoginRoleFor(const Database& pc, const QString& userClass, const QString& userName, bool teacher)
{
    // The server function answers an empty text when there is no account, and that case, like a
    // missing row, becomes nullopt.
    const QString role = Text(pc, QStringLiteral("SELECT keyvora_login_role(?, ?, ?)"), {userClass, userName, teacher});
    if (role.isEmpty())
        return std::nullopt;
    return role;
}

bool MustChangePassword(const Database& own)
{
    return own.query(QStringLiteral("SELECT keyvora_must_change_password()")).rows.value(0).value(0).toBool();
}

bool IsTeacherLogin(const Database& own)
{
    return own.query(QStringLiteral("SELECT keyvora_is_teacher()")).rows.value(0).value(0).toBool();
}

void ChangeOwnPassword(const Database& own, const QString& newPassword)
{
    if (newPassword.size() < kShortestPassword)
        throw DatabaseError(QStringLiteral("密码至少要 %1 个字符").arg(kShortestPassword));
    // session_user is the role this connection logged in as, so the verifier is made for the
    // caller's real role name.
    const QString me = Text(own, QStringLiteral("SELECT session_user"));
    const QString verifier = own.passwordVerifier(me, newPassword);
    if (IsTeacherLogin(own)) {
        // A role may set its own password; the verifier holds letters, digits and + / = $ :
        // only, checked by the server's own rule before it goes into the statement.
        if (Text(own, QStringLiteral("SELECT keyvora_verifier_ok(?)"), {verifier}) != QLatin1String("1") ||
            verifier.contains(QLatin1Char('\'')))
            throw DatabaseError(QStringLiteral("密码校验值不对"));
        own.execute(QStringLiteral("ALTER ROLE CURRENT_USER PASSWORD '%1'").arg(verifier));
        return;
    }
    // Students change their password only through the server's function, which receives the
    // verifier as a bound value.
    own.query(QStringLiteral("SELECT keyvora_change_my_password(?)"), {verifier});
}

ServerLogin LogInToServer(const QString& pcConninfo, const QString& userClass, const QString& userName, bool teacher,
                          const QString& password)
{
    ServerLogin login;
    try {
        Database pc;
        pc.connect(pcConninfo);
        const std::optional<QString> role = LoginRoleFor(pc, userClass, userName, teacher);
        if (!role) {
            login.outcome = ServerLogin::Outcome::NoAccount;
            return login;
        }
        const QString conninfo = ConnectionStringFor(pcConninfo, *role, password);
        Database own;
        try {
            own.connect(conninfo);
        } catch (const DatabaseError& e) {
            // Only a refused login counts as a wrong password; any other connection failure
            // reaches the outer catch, which separates Unreachable from the rest.
            if (e.kind() != DatabaseFailure::LoginRefused)
                throw;
            // PostgreSQL has logged the failed login with the PC's address.
            login.outcome = ServerLogin::Outcome::WrongPassword;
            return login;
        }
        // A teacher login whose role is not a teacher's is reported like an unknown name, and no
        // connection string is returned.
        if (teacher && !IsTeacherLogin(own)) {
            login.outcome = ServerLogin::Outcome::NoAccount;
            return login;
        }
        login.mustChangePassword = MustChangePassword(own);
        login.conninfo = conninfo;
        login.outcome = ServerLogin::Outcome::LoggedIn;
    } catch (const DatabaseError& e) {
        login.problem = FailureText(e);
        login.outcome = e.kind() == DatabaseFailure::Unreachable ? ServerLogin::Outcome::Unreachable
                                                                 : ServerLogin::Outcome::Failed;
    }
    return login;
}

QString WithNewPassword(const QString& loginConninfo, const QString& password)
{
    // Keeps the login's user, or an empty one when the string names none, and puts the new
    // password with it.
    return ConnectionStringFor(loginConninfo, ConnectionValue(loginConninfo, "user").value_or(QString()), password);
}
