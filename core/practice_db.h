#pragma once
// The practice database: its tables, opening it at start, opening a second file for
// import, and the history record of a finished session.
#include <QString>

struct AppContext;
class Database;

// Makes a new, empty, encrypted practice database with the tables 用户, 历史记录 and 数据块.
// Throws DatabaseError when the file exists already or cannot be written.
void CreatePracticeDatabase(const QString& path, const QString& key);

// Opens state.gConn on state.gDbPath. A missing file, or one that cannot be opened (wrong
// password, damaged, not a database), is told to the user and ends the program through
// ctx.endProgram(); then false is returned.
bool OpenPracticeDatabase(AppContext& ctx);

// Opens the database file at `path` with the same password into `slot`, telling the user
// "准备连接数据库" before and "连接完毕" after; false on any failure, with no message.
bool OpenImportDatabase(AppContext& ctx, Database& slot, const QString& path);

// Writes one row of 历史记录 from the session record. A failure is told to the user and
// false is returned; nothing is dropped in silence.
bool RecordHistory(AppContext& ctx);

// Today's date as the history records it: "03月07日".
QString HistoryDate(const class QDate& date);
