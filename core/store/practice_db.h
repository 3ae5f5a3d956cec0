#pragma once
// The practice database: its tables, opening it at start, opening a second file for
// import, and the history record of a finished session.
#include <QString>
#include <QStringList>
#include <optional>

#include "core/store/database.h"
#include "core/store/database_failure.h"
#include "core/history_record.h"

struct AppContext;
struct SessionStatistics;
struct ExamHandIn;

// Makes a new, empty, encrypted practice database with the tables 用户 (with its unique
// index on 姓名), 历史记录 and 数据块, and the statistics tables 会话统计 and 按键统计, readable by its owner only. The file is built under a
// temporary name beside `path` and renamed into place only when it is complete and on disk,
// so an interrupted set-up leaves either no file or a whole one; leftovers of an earlier
// interrupted run are removed. Throws DatabaseError when the file exists already (it is
// never replaced) or cannot be written.
void CreatePracticeDatabase(const QString& path, const QString& key);

// Opens state.gConn on state.gDbPath. First the folder and the file are made private again
// (group and others lose their rights) where this user owns them. A missing file, or one
// that cannot be opened (busy, wrong password or not a database, unreadable, missing
// tables), is told to the user with the file's name and ends the program through
// ctx.endProgram(); then false is returned. A file or folder that cannot be written is
// told once as a warning, and the program carries on. A file made before the roster's
// unique name index existed gets it here, when its users allow it; one made before the
// statistics tables gets them (quietly not, when the file cannot be written now).
bool OpenPracticeDatabase(AppContext& ctx);

// Opening in two steps, so that the slow one (deriving the key from the password) can run
// on a second thread while the main window is built: PreparePracticeDatabase does all the
// work and tells nobody (any thread); OpenPracticeDatabase then tells the user what became
// of it and takes the connection as state.gConn (GUI thread).
struct PreparedDatabase {
    Database db;
    std::optional<DatabaseFailure> failure;   // it could not be opened at all
    QStringList missingTables;
    bool readOnly = false;                    // the file or its folder cannot be written
};
PreparedDatabase PreparePracticeDatabase(const QString& path, const QString& key);
bool OpenPracticeDatabase(AppContext& ctx, PreparedDatabase prepared);

// Opens the database file at `path` with the same password into `slot`, telling the user
// "准备连接数据库" before and "连接完毕" after; false on any failure, with no message.
bool OpenImportDatabase(AppContext& ctx, Database& slot, const QString& path);

// Writes one row of 历史记录 from the session record. A failure is told to the user and
// false is returned; nothing is dropped in silence.
bool RecordHistory(AppContext& ctx);
// The same, with the session's keystroke figures in 会话统计 and 按键统计, in the one
// transaction that adds the row. Figures that cannot be written never cost the history row:
// the row is kept, the user is told that the figures were not saved, and true is returned.
bool RecordHistory(AppContext& ctx, const SessionStatistics& statistics);
// The same for an exam attempt: the row's 模块 is "考试", and the attempt is handed in with
// it, once (with a class server through the outbox, so that it also goes when the server was
// away). A refused hand-in is told; the history row stays.
bool RecordExamHistory(AppContext& ctx, const SessionStatistics& statistics, const ExamHandIn& handIn);

// Deletes every history row and the statistics recorded for them, in one transaction;
// returns how many history rows went. On the class server only with the teacher password
// (else WrongTeacherPassword). Throws DatabaseError; then nothing is deleted.
int ClearHistory(const Database& db, const QString& teacherPassword = {});
