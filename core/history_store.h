#pragma once
// The history table (历史记录): every statement on it. RecordHistory appends through it, the
// history viewer reads and clears through it. No widgets here.
#include <QString>
#include <functional>

#include "core/database.h"

// Names one stored row for as long as it exists. Keys grow with every row added, so the
// larger of two keys is the newer row.
using HistoryRowKey = qint64;

// One finished session as it is stored.
struct HistoryRecord {
    QString userClass;     // 班级
    QString userName;      // 姓名
    QString drillName;     // 考试形式
    QString module;        // 模块
    QString rangeName;     // 考试范围
    QString difficulty;    // 考试难度
    int intDigits = 0;     // 整数位数
    int decDigits = 0;     // 小数位数
    QString recordedOn;    // 记录时间
    QString duration;      // 持续时间
    int rightCount = 0;    // 对
    int wrongCount = 0;    // 错
    double score = 0;      // 成绩
};

// How many values ReadHistoryRows gives for a row, in this order: 记录时间, 班级, 姓名,
// 考试形式, 模块, 考试范围, 考试难度, 整数位数, 小数位数, 持续时间, 对, 错, 成绩. A NULL comes as
// an invalid QVariant, a number as a number, a text as a text.
inline constexpr int kHistoryValueCount = 13;

// Makes table 历史记录, for a new practice database.
void CreateHistoryTable(const Database& db);

// Adds one row and returns its key. Throws DatabaseError.
HistoryRowKey AppendHistory(const Database& db, const HistoryRecord& record);

// Hands every row's key, newest first, with whether the row carries a recording date (a row
// without one is shown blank). No text is copied per row, so years of history list at once.
// Throws DatabaseError.
void ReadHistoryIndex(const Database& db, const std::function<void(HistoryRowKey, bool hasDate)>& onRow);

// Hands the values of every row whose key lies from `oldest` to `newest`, in no particular
// order. A row deleted meanwhile is simply not handed. Throws DatabaseError.
void ReadHistoryRows(const Database& db, HistoryRowKey oldest, HistoryRowKey newest,
                     const std::function<void(HistoryRowKey, const Row& values)>& onRow);

// Deletes every row, and with them the statistics recorded for them; returns how many
// history rows went. Throws DatabaseError; then nothing is deleted.
int ClearHistory(const Database& db);
