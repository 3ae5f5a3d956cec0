#pragma once
// Each student's smoothed figures per key and per key pair (see core/key_pairs.h), updated
// at every recorded session that timed its keys, and read when a drill's range is 针对练习
// and by the statistics window. One row per key or pair the student has typed; a student is
// named as the history names one (班级, 姓名).
//
// Tables:
//   按键水平 (班级 TEXT, 姓名 TEXT, 按键 TEXT, 平均间隔 REAL, 错误率 REAL, 计时次数 INTEGER,
//            击键次数 INTEGER; key (班级, 姓名, 按键))
//   键对水平 (班级 TEXT, 姓名 TEXT, 前键 TEXT, 后键 TEXT, 平均间隔 REAL, 错误率 REAL,
//            计时次数 INTEGER, 击键次数 INTEGER; key (班级, 姓名, 前键, 后键))
// 平均间隔 is in seconds (NULL before a timed keystroke), 错误率 a share 0..1. Keys are named
// "0".."9", "." and "Enter".
#include <optional>

#include "core/key_pairs.h"
#include "store/database.h"
#include "store/session_stats_store.h"

// Makes whichever table is missing, by bringing the practice file's schema up to date
// (AddMissingPracticeSchema, inside a transaction the caller holds).
void AddMissingKeyMeasureTables(const Database& db);
bool KeyMeasureTablesExist(const Database& db);

// The student's measures; all empty when there are none (or no tables). Throws DatabaseError.
StudentMeasures ReadStudentMeasures(const Database& db, const Student& student);
// Replaces the student's rows with these measures. Throws DatabaseError.
void WriteStudentMeasures(const Database& db, const Student& student, const StudentMeasures& measures);
// Every student's measures go (with the history they were made from). Throws DatabaseError.
void ClearKeyMeasures(const Database& db);
// Blends one session into the student's measures. Run it inside the transaction that adds
// the history row. A session that timed nothing changes nothing.
void AddSessionToMeasures(const Database& db, const Student& student, const SessionKeyTally& session);

// The same behind a savepoint, inside the history row's transaction: when the measures cannot
// be written, only they are undone. Returns the failure, if any.
std::optional<DatabaseError> AddSessionToMeasuresOrUndo(const Database& db, const Student& student,
                                                        const SessionKeyTally& session);

// The student's focus for the range 针对练习 (see ChooseFocus) against the target speed.
// A store that cannot be read gives no focus: the drill falls back to the random range.
FocusChoice StudentFocus(const Database& db, const Student& student, double targetKph = kDefaultTargetKph);

struct SessionState;
// At a drill's start: the focus pairs for the session's figures when its range is 针对练习
// (none otherwise, or with too few samples), against the record's target speed, or 教师指定
// (the pairs the teacher chose for the student's class), set in the record; returns the
// status text ("重点：4→7  8→0  9→回车", kFocusFallbackText, kNoTeacherFocusText, or "" for
// another range).
QString ChooseSessionFocus(SessionState& s, const Database& db);

// ---- the teacher's pairs for a class (the range 教师指定) ----
//
// Table 教师指定 (班级 TEXT, 键对 TEXT; key 班级), the pairs as PairListText keeps them; made
// when missing as AddMissingKeyMeasureTables makes its tables.
void AddMissingClassFocusTable(const Database& db);
// The pairs the teacher chose for the class, none when none (or no table). Throws DatabaseError.
std::vector<KeyPair> ReadClassFocus(const Database& db, const QString& userClass);
// Sets the class's pairs (at most kFocusPairCount); none removes the choice. On the class server
// only a teacher's own login may, and the server checks it. Throws DatabaseError.
void WriteClassFocus(const Database& db, const QString& userClass, const std::vector<KeyPair>& pairs);
// Whether the teacher chose pairs for the class: the drills offer 教师指定 only then. A store
// that cannot be read says no.
bool ClassHasFocus(const Database& db, const QString& userClass);
// Every student's measures in the class, for its weakest pairs. Throws DatabaseError.
std::vector<StudentMeasures> ReadClassMeasures(const Database& db, const QString& userClass);

// The class server's tables are made by its set-up (store/sql/server/005_key_measures.sql).
