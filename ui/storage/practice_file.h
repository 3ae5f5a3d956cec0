#pragma once
// Opening the practice file at start, and a second file for import, telling the user what
// became of it.
#include <QString>

#include "store/practice_db.h"
#include "store/store_links.h"

struct AppContext;

// Opens store.gConn on state.gDbPath. First the folder and the file are made private again
// (group and others lose their rights) where this user owns them. A missing file, or one
// that cannot be opened (busy, wrong password or not a database, unreadable, missing
// tables), is told to the user with the file's name and ends the program through
// ctx.endProgram(); then false is returned. A file or folder that cannot be written is
// told once as a warning, and the program carries on. A file made before the roster's
// unique name index existed gets it here, when its users allow it; one made before the
// statistics tables gets them (quietly not, when the file cannot be written now).
bool OpenPracticeDatabase(AppContext& ctx);
bool OpenPracticeDatabase(AppContext& ctx, PreparedDatabase prepared);

// Opens the database file at `path` with the same password into `slot`, telling the user
// "准备连接数据库" before and "连接完毕" after; false on any failure, with no message.
bool OpenImportDatabase(AppContext& ctx, Database& slot, const QString& path);
