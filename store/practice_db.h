#pragma once
// The practice database: its tables, opening it, and the history record of a finished
// session. Failures come back as values or DatabaseErrors; the windows tell them.
#include <QString>
#include <QStringList>
#include <optional>

#include "store/database.h"
#include "store/database_failure.h"
#include "core/history_record.h"

struct SessionStatistics;

// Makes a new, empty, encrypted practice database with every table of the current schema
// (store/sql/practice/: 用户 with its unique index on 姓名, 历史记录, 数据块, the statistics,
// the exams and the rest) and its version, readable by its owner only. The file is built under a
// temporary name beside `path` and renamed into place only when it is complete and on disk,
// so an interrupted set-up leaves either no file or a whole one; leftovers of an earlier
// interrupted run are removed. Throws DatabaseError when the file exists already (it is
// never replaced) or cannot be written.
void CreatePracticeDatabase(const QString& path, const QString& key);


// Opening in two steps, so that the slow one (deriving the key from the password) can run
// on a second thread while the main window is built: PreparePracticeDatabase does all the
// work and tells nobody (any thread); OpenPracticeDatabase (ui/storage/practice_file.h)
// then tells the user what became of it and takes the connection as gConn (GUI thread).
struct PreparedDatabase {
    Database db;
    std::optional<DatabaseFailure> failure;   // it could not be opened at all
    QStringList missingTables;
    std::optional<int> newerVersion;          // made or upgraded by a newer program: not opened
    bool readOnly = false;                    // the file or its folder cannot be written
};
PreparedDatabase PreparePracticeDatabase(const QString& path, const QString& key);



// Deletes every history row, the statistics recorded for them and the key and pair measures
// made from them, in one transaction;
// returns how many history rows went. On the class server only with the teacher password
// (else WrongTeacherPassword). Throws DatabaseError; then nothing is deleted.
int ClearHistory(const Database& db, const QString& teacherPassword = {});

// What recording one session in the practice file did: the row it added, and why the
// session's keystroke figures could not be kept with it, if they could not.
struct RecordedRow {
    HistoryRowKey row = 0;
    std::optional<DatabaseError> statisticsFailure;
};
// Adds the history row and, in the same transaction, the session's keystroke figures. Figures
// that cannot be written never cost the history row: they alone are undone, and the failure
// comes back with the row. Throws DatabaseError when the row itself cannot be written.
RecordedRow RecordInPracticeFile(const Database& db, const HistoryRecord& record, const SessionStatistics* statistics);
