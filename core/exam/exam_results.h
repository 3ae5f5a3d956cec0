#pragma once
// An exam's results: each student's entries (one per attempt), the best of them ranked
// against the class, and the number of each grade. No widgets here.
//
// Ranking: better grade first, then higher speed, then higher accuracy, each as shown (whole
// KPH, accuracy to one decimal). Students equal in all three share a rank and the next rank
// skips as many places ("1, 2, 2, 4"); among them the list goes by class, then name. A
// student with several attempts is ranked by the best one (of two equal ones, the earlier).
// Students of the class without an entry close the list, unranked, in the roster's order:
// 缺考 once the exam is over, 未交卷 while it runs; a student whose attempt was begun and never
// handed in shows it with what was last reported, 中断 (or 答题中 while it may still run).
//
// An exam is graded over its whole time, however early the student stopped: the speed is the
// right keystrokes over the exam's minutes (ExamKph), the accuracy as in practice.
#include <QDateTime>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <optional>

#include "core/exam/grade_bands.h"

// Where a begun attempt stands.
enum class AttemptState : uint8_t {
    HandedIn,      // its figures are recorded
    Typing,        // begun, not handed in, and its time may still run
    Interrupted,   // begun and never handed in (the trainer was cut off): what was last reported
    Refused,       // its hand-in came and was refused (未收): what was sent, and why not
};

// One attempt as the server recorded it.
struct ExamEntry {
    QString userClass, userName;
    int attempt = 1;                 // counted from 1
    QDateTime startedAt, finishedAt; // by the server's clock
    int64_t keystrokes = 0;
    int64_t wrongKeystrokes = 0;
    double workSeconds = 0;
    double score = 0;                // the drill's own score (成绩)
    AttemptState state = AttemptState::HandedIn;
    bool late = false;               // handed in after the exam was closed, within the grace time (迟交)
    QString refusal;                 // Refused: why, in the teacher's words
    friend bool operator==(const ExamEntry&, const ExamEntry&) = default;
};

// One line of the ranked table.
struct RankedResult {
    QString userClass, userName;
    QString number;                  // 学号, empty when the roster has none
    bool absent = false;             // no attempt handed in: no rank (figures only of an unfinished one)
    std::optional<AttemptState> unfinished;   // absent, with an attempt begun and not handed in
    int rank = 0;                    // from 1; 0 when absent
    int attemptsTaken = 0;
    ExamEntry entry;                 // the attempt that counts
    std::optional<double> kph;
    std::optional<double> accuracy;  // percent
    Grade grade = Grade::Fail;
};

// The bands the results were graded with, and over which time, for the results page:
// "等级标准：优秀 ≥ 10000 击/小时、正确率 ≥ 98%；良好 …；及格 …（速度按全场 5 分钟计）".
QString BandsUsedText(const GradeBands& bands, int examMinutes);

// What the teacher did about a student's attempts, shown with the results.
struct ExamAct {
    enum class Kind : uint8_t { Retake, Void };
    QString userName;
    Kind kind = Kind::Retake;
    int attempt = 0;       // the attempt voided
    QDateTime at;
    friend bool operator==(const ExamAct&, const ExamAct&) = default;
};
// "2026-03-20 09:12 允许张三重考一次", "2026-03-20 09:12 作废张三的第 1 次考试（中断）".
QString ExamActText(const ExamAct& act);

// The grade column of a student without an entry: "缺考" once the exam is over, "未交卷"
// while it runs.
QString AbsentText(bool examOver = true);
// The grade column of an unranked line: "中断", "答题中" or "未收：原因" for an attempt not
// handed in, else AbsentText.
QString UnrankedText(const RankedResult& r, bool examOver = true);

// An exam's speed: right keystrokes per hour of the exam's whole time. 1 000 right keys in a
// 5-minute exam are 12 000 KPH whether the student typed for 5 minutes or stopped after one.
// None for an exam without time.
std::optional<double> ExamKph(int64_t keystrokes, int64_t wrongKeystrokes, int examMinutes);

// The ranked table. `classStudents` (class and name of each student the exam is for) adds
// the absent ones; a student with entries but no longer on the roster is ranked all the same.
struct StudentName {
    QString userClass, userName;
    friend bool operator==(const StudentName&, const StudentName&) = default;
};
QVector<RankedResult> RankResults(const QVector<ExamEntry>& entries, const GradeBands& bands, int examMinutes,
                                  const QVector<StudentName>& classStudents = {});

struct GradeCounts {
    std::array<int, kGradeCount> byGrade{};   // in Grade's order
    int absent = 0;
    int interrupted = 0;   // of the absent, those whose attempt was cut off
    int typing = 0;        // and those whose attempt may still run
    int refused = 0;       // and those whose hand-in was refused
    int count(Grade g) const { return byGrade[static_cast<size_t>(g)]; }
};
GradeCounts CountGrades(const QVector<RankedResult>& results);
// "优秀 3 人　良好 5 人　及格 2 人　不及格 1 人　中断 1 人　缺考 1 人" (中断, 答题中 and 缺考, or
// 未交卷 while the exam runs, only when there is one).
QString GradeCountsText(const GradeCounts& counts, bool examOver = true);
