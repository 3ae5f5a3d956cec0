#pragma once
// One finished session as a history row, made from its result alone: no database, no clock
// and no dialog, so that what a session records can be checked on its own.
#include <QString>

class QDate;
struct SessionResult;
struct Student;

// Names one stored history row for as long as it exists. Keys grow with every row added, so
// the larger of two keys is the newer row.
using HistoryRowKey = qint64;

// How many values a history row is read as, in this order: 记录时间, 班级, 姓名, 考试形式,
// 模块, 考试范围, 考试难度, 整数位数, 小数位数, 持续时间, 对, 错, 成绩. A NULL comes as an
// invalid QVariant, a number as a number, a text as a text.
inline constexpr int kHistoryValueCount = 13;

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

// Today's date as the history records it: "03月07日".
QString HistoryDate(const QDate& date);

// The row of a finished session of `student`, recorded on `today`: 模块 "考试" for an exam
// attempt, else "练习".
HistoryRecord MakeHistoryRecord(const SessionResult& result, const Student& student, const QDate& today);
