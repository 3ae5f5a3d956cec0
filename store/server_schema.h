#pragma once
// The class server's tables, functions and roles: made and upgraded by keyvora-make-db with
// the school's administrator connection, never by the trainer. The statements themselves are
// the migration files under store/sql/server/, built into the program as resources.
//
// The tables keep the names and columns of the practice file, so the stores read both alike.
// What the server adds: `rowid` (the key the file has built in), 历史记录.会话号 (the id a PC
// gives each session, so a session sent twice is kept once), 上传时间 and 来源地址 (when and
// from which PC a row came), the teacher password's hash, and a notification on channel
// kSessionChannel with the class of each new session. Version 2 added the exams, version 3
// the rows' addresses (and since then the trainers' role writes through functions only),
// version 4 a running attempt's progress on its row.
// Version 5 keeps each student's key and pair measures (按键水平, 键对水平).
// Version 6 gives each student and teacher a login role of their own (账号), and fences the
// reads row by row.
// Version 7 keeps the pairs a teacher chose for a class (教师指定).
// Version 8 keeps what a teacher did about attempts (考试操作: a retake allowed, an interrupted
// attempt voided, 考试成绩.作废); version 9 late and refused hand-ins (考试成绩.迟交, 考试未收).
//
// The roles of a database: the owner of every table and function (no login, no rights
// beyond them); the PC's own role, whose password stands in every PC's setting file and is
// therefore treated as known to every student (it reads the login list, nothing more); the
// students' and the teachers' groups (no login), of which each account's login role
// "kv_<database>_<n>" is a member; and the accounts role (no login, no members), which may
// make roles and owns only the functions that make and change the students'.
#include <QString>
#include <memory>
#include <optional>

class Database;
class PostgresEngine;

inline constexpr int kServerSchemaVersion = 10;
// The shortest password a student or teacher may choose (checked on the PC: the server
// never sees a password).
inline constexpr int kShortestPassword = 6;
// Each change of an exam, and a trainer's progress in one, told to the live boards: the
// payload is the exam's number only, a hint to read it again (anyone may notify).
inline constexpr const char* kExamChannel = "keyvora_exam";
inline constexpr const char* kExamProgressChannel = "keyvora_exam_progress";
inline constexpr const char* kSessionChannel = "keyvora_session";

// The roles of one database: "kv_<database>_app" and "kv_<database>_owner", the database's
// name in lower-case letters, digits and _ (with a short hash of the name when it had to be
// changed for that, so two databases never share a role).
QString AppRoleFor(const QString& database);
QString OwnerRoleFor(const QString& database);
QString StudentsGroupFor(const QString& database);
QString TeachersGroupFor(const QString& database);
QString AccountsRoleFor(const QString& database);
// "kv_<database>_": the accounts' login roles are this and a number.
QString LoginRolePrefixFor(const QString& database);

// Makes what is missing, upgrades an older version in place and never drops or rewrites a
// row; safe to run again. Every step is one transaction: on a DatabaseError nothing is
// changed. The owner role is made (or held again to NOLOGIN and no rights to make roles);
// a program table that belongs to anyone but the owner or the administrator running this is
// refused. The functions are made anew, those of an older version dropped. The application
// role `role` is made when missing and given what the trainers need only; its password is
// set to the one whose verifier is given (PostgresEngine::passwordVerifier), or left as it is
// when none is given (then the role must exist already).
void SetUpServerSchema(const std::shared_ptr<PostgresEngine>& admin, const QString& role,
                       const std::optional<QString>& passwordVerifier);

// Whether a role of that name exists on the server.
bool ServerRoleExists(const Database& db, const QString& role);

// The schema version the server holds; 0 when it has none (not set up).
int ServerSchemaVersion(const Database& db);

// Makes a teacher's account named `name` and its login role with `password` (sent only as
// its SCRAM verifier), with the administrator's connection; returns the role's name. A
// second teacher is one more call; a name already a teacher's is refused (Duplicate).
// Throws DatabaseError.
QString MakeTeacherAccount(const std::shared_ptr<PostgresEngine>& admin, const QString& name, const QString& password);

// A password of 32 letters and digits from the system's random source.
QString GeneratedPassword();
