#pragma once
// The class server's tables, functions and application role: made and upgraded by
// keyvora-make-db with the school's administrator connection, never by the trainer.
//
// The tables keep the names and columns of the practice file, so the stores read both alike.
// What the server adds: `rowid` (the key the file has built in), 历史记录.会话号 (the id a PC
// gives each session, so a session sent twice is kept once), 上传时间, the teacher password's
// hash, and a notification on channel kSessionChannel with the class of each new session.
// Version 2 adds the exams and their entries, changed only through the server's functions.
#include <QString>

class Database;

inline constexpr int kServerSchemaVersion = 2;
// Each change of an exam (payload: its number), and a trainer's progress in one, told to
// the live boards.
inline constexpr const char* kExamChannel = "keyvora_exam";
inline constexpr const char* kExamProgressChannel = "keyvora_exam_progress";
inline constexpr const char* kAppRole = "keyvora_app";
inline constexpr const char* kSessionChannel = "keyvora_session";

// Makes what is missing, upgrades an older version in place and never drops or rewrites a
// row; safe to run again. Then (re)creates the application role `role` with the password
// whose verifier is given (PostgresEngine::passwordVerifier) and grants it what the trainers
// need only: reading, adding sessions, users and data blocks, rewriting data blocks, and the
// two teacher functions. Throws DatabaseError; then nothing is changed.
void SetUpServerSchema(const Database& admin, const QString& role, const QString& passwordVerifier);

// The schema version the server holds; 0 when it has none (not set up).
int ServerSchemaVersion(const Database& db);

// Sets the teacher password (stored as a salted bcrypt hash made on the server).
void SetTeacherPassword(const Database& admin, const QString& password);

// A password of 32 letters and digits from the system's random source.
QString GeneratedPassword();
