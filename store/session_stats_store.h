#pragma once
// The statistics of recorded sessions, beside the history table: every statement on the
// tables 会话统计 (one row per session: keystrokes, wrong keystrokes, seconds of work, KPH,
// accuracy) and 按键统计 (one row per keypad key the session pressed: presses, errors). Both
// name their session by the history row's key (历史序号 = rowid of 历史记录), so the history
// table itself stays exactly as it was. No widgets here.
//
// Tables:
//   会话统计 (历史序号 INTEGER PRIMARY KEY, 击键数 INTEGER, 错键数 INTEGER, 练习秒数 REAL,
//            每小时击键 REAL (none without working time), 正确率 REAL (percent, none without keystrokes))
//   按键统计 (历史序号 INTEGER, 按键 TEXT, 击键数 INTEGER, 错误数 INTEGER; key (历史序号, 按键))
// A key that was never pressed has no row. An index on 历史记录 (班级, 姓名, 考试形式) finds
// one student's rows of one drill without reading the whole history.
#include <QString>
#include <QVector>
#include <array>
#include <functional>
#include <optional>

#include "store/database.h"
#include "core/exam/class_overview.h"
#include "core/history_record.h"
#include "core/keystroke_tally.h"
#include "core/session_result.h"


// The key's name as stored in 按键统计 and shown on the keypad: "7", "+", "Enter", "NumLock";
// PadKey::Count for an unknown name.
QString PadKeyName(PadKey key);
PadKey PadKeyFromName(const QString& name);

// Whether both tables are there (a file made before them has neither).
bool SessionStatsTablesExist(const Database& db);

// Writes the figures of the history row `row` (replacing any left behind under that key).
// Throws DatabaseError. Run it inside the transaction that adds the history row.
void AppendSessionStatistics(const Database& db, HistoryRowKey row, const SessionStatistics& stats);

// Writes the figures of a history row just added (nothing can be there under its key).
void InsertSessionStatistics(const Database& db, HistoryRowKey row, const SessionStatistics& stats);

// The figures as the class server's keyvora_add_session takes them, in its order: keystrokes,
// wrong keystrokes, seconds, keystrokes per hour, accuracy, then the pressed keys' names, counts
// and wrong counts as three arrays. Eight NULLs when there are none.
QVariantList SessionStatisticsArguments(const std::optional<SessionStatistics>& stats);

// The figures recorded for a history row; nullopt when it has none.
std::optional<SessionStatistics> ReadSessionStatistics(const Database& db, HistoryRowKey row);

// Deletes every row of both tables, if they exist (the history is being cleared).
void ClearSessionStatistics(const Database& db);

// ---- reading, for the statistics window and the export ----

// A student as the history names one (core/session_result.h). A NULL class or name reads as empty.

// Every student with a history row (dated or not), sorted by class, then name.
QVector<Student> ReadStudents(const Database& db);

// The drill of the student's newest row; empty when the student has none.
QString LatestDrillOf(const Database& db, const Student& student);

// One dated session of a student, with its figures when it has any.
struct SessionFigures {
    HistoryRowKey row = 0;
    QString drillName;        // 考试形式
    QString recordedOn;       // 记录时间
    int rightCount = 0;       // 对
    int wrongCount = 0;       // 错
    bool hasStatistics = false;
    int64_t keystrokes = 0;
    int64_t wrongKeystrokes = 0;
    double workSeconds = 0;
    std::optional<double> kph;
    std::optional<double> accuracy;   // percent
};

// Every dated session of the student in the drill `drillName` (every drill when it is
// empty), oldest first. Throws DatabaseError.
QVector<SessionFigures> ReadStudentSessions(const Database& db, const Student& student,
                                            const QString& drillName = {});

// Every per-key row of the student's sessions in that drill (undated ones too: match them
// against ReadStudentSessions). Throws DatabaseError.
void ReadStudentKeys(const Database& db, const Student& student, const QString& drillName,
                     const std::function<void(HistoryRowKey, PadKey, int64_t pressed, int64_t wrong)>& onKey);

// Which rows an export takes: one student, or every student of a class.
struct ExportScope {
    QString userClass;
    std::optional<QString> userName;   // none: the whole class
};

// The values of every dated history row in the scope, with its figures, sorted by class,
// name, then the order of recording: the 13 values ReadHistoryRows hands (same order),
// then 击键数, 练习秒数, 每小时击键, 正确率 (invalid for a session without statistics).
// Throws DatabaseError.
inline constexpr int kExportValueCount = kHistoryValueCount + 4;
void ReadExportRows(const Database& db, const ExportScope& scope, const std::function<void(const Row&)>& onRow);

// ---- reading, for the teacher's class overview ----

// Every dated history row of the class (a row recorded without a class belongs to the class
// ""), with its figures when it has any (none at all on a file made before the statistics
// tables), in any order. Throws DatabaseError.
void ReadClassSessions(const Database& db, const QString& userClass,
                       const std::function<void(const OverviewSession&)>& onSession);

// Every keypad key's presses and errors summed over the class's sessions, one call per key
// pressed (none on a file without the statistics tables). Throws DatabaseError.
void ReadClassKeys(const Database& db, const QString& userClass,
                   const std::function<void(PadKey, int64_t pressed, int64_t wrong)>& onKey);
