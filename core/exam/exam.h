#pragma once
// A timed exam a teacher sets for one class: which drill, with which settings, how many
// attempts each student has, and how results are graded. Which settings apply depends on
// the drill; the checks of a description a teacher filled in, with messages in Chinese. No
// widgets here.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/drill_facts.h"
#include "core/exam/grade_bands.h"

// The games' two ways of running: levels with a notice between them, or against the clock.
enum class GameMode : uint8_t { Levels, TimeLimit };
// "通关模式", "限时模式": the games' own captions.
QString GameModeName(GameMode mode);

// An exam is set up first, then opened for the class, then closed for good: a closed exam
// takes no more entries, and an opened one is no longer changed, so every student takes it
// under the same conditions.
enum class ExamState : uint8_t { Draft, Open, Closed };
// "未开考", "考试中", "已结束".
QString ExamStateName(ExamState state);

struct ExamSettings {
    QString rangeName = QStringLiteral("随机");   // the figures' key group
    int intDigits = 0;                            // 1..7; 0 random
    int decDigits = 9;                            // 0..2; 9 random
    int minutes = 5;                              // the exam's time
    QString dataBlockTitle;                       // the voucher drill's block of figures
    GameMode mode = GameMode::TimeLimit;          // the games: an exam runs against the clock
    int level = 1;                                // the games' first level, 1..10
    friend bool operator==(const ExamSettings&, const ExamSettings&) = default;
};

struct Exam {
    qint64 id = 0;           // the store's number; 0 until it is stored
    QString name;
    QString userClass;       // 班级: the only class that may take it
    QString drillName;       // a drill's recorded name
    ExamSettings settings;
    int attempts = 1;        // entries each student may make
    GradeBands bands;
    ExamState state = ExamState::Draft;
    QDateTime openedAt, closedAt;   // by the server's clock, which the trainers' clocks are not trusted for
    friend bool operator==(const Exam&, const Exam&) = default;
};

// Which of the settings the drill uses (DrillSettingsUse: range is rangeName, digits are
// intDigits and decDigits, dataBlock is dataBlockTitle, game is mode and level); none for a
// drill not in `drills`.
DrillSettingsUse SettingsUsedBy(const DrillList& drills, const QString& drillName);
// The ranges the drills' lists offer: "随机", "垂直单指", "0+垂直单指", "水平", "0+水平".
const QStringList& ExamRangeNames();
// The drills' digit lists, as values: integer digits 0 (random), 7..1; decimals 9 (random), 2..0.
const QList<int>& IntDigitChoices();
const QList<int>& DecDigitChoices();
// "随机" for the random value, else the number.
QString IntDigitsText(int intDigits);
QString DecDigitsText(int decDigits);

inline constexpr int kMaxExamLevel = 10;
inline constexpr int kMaxExamAttempts = 10;
inline constexpr int kMaxExamNameLength = 50;
// The longest exam time in minutes: as long as the drill trains.
int MaxExamMinutes(const DrillList& drills, const QString& drillName);

// The settings the drill uses, as one line for the teacher, the results and the report:
// "范围：水平　整数位数：随机　小数位数：2　时间：5 分钟".
QString ExamSettingsText(const Exam& exam, const DrillList& drills);

// What is wrong with an exam's description, one message per fault; empty when it can be
// stored. `drills` are the program's, `classes` the classes of the roster, `blockTitles` the
// stored data blocks.
QStringList ExamProblems(const Exam& exam, const DrillList& drills, const QStringList& classes,
                         const QStringList& blockTitles);

// What may be done with an exam in its state.
inline bool CanEditExam(const Exam& e) { return e.state == ExamState::Draft; }
inline bool CanOpenExam(const Exam& e) { return e.state == ExamState::Draft; }
inline bool CanCloseExam(const Exam& e) { return e.state == ExamState::Open; }
inline bool CanDeleteExam(const Exam& e) { return e.state == ExamState::Draft; }
// An exam that has been opened keeps its settings, but its grade bands may still be corrected:
// its results are graded anew with them (they are graded when read, never stored).
inline bool CanChangeBandsOnly(const Exam& e) { return e.state != ExamState::Draft; }

// A new draft made from an exam (for next week's class): the same class, drill, settings,
// attempts and bands, named "名称（副本）" (the name shortened to fit kMaxExamNameLength).
Exam CopyOfExam(const Exam& exam);

// The figures of a finished attempt as they are handed in.
struct ExamHandIn {
    qint64 examId = 0;
    QString userName;
    int attempt = 1;
    QString sessionId;    // the history row's id made on the PC: the same hand-in counts once
    int64_t keystrokes = 0;
    int64_t wrongKeystrokes = 0;
    double workSeconds = 0;
    double score = 0;
};
