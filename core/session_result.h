#pragma once
// A finished session as a value: what the drill ran with and what the student did. The drill
// session hands it up when it ends, and recording it needs nothing else but the store, the
// student and the clock.
#include <QString>
#include <optional>

#include "core/counts.h"
#include "core/exam/exam.h"
#include "core/keystroke_tally.h"

struct SessionState;

struct SessionResult {
    QString drillName;        // the drill's recorded name (考试形式)
    QString rangeName;        // the figures' key group (考试范围)
    int level = 1;            // the level recorded, counted from 1 ("第3关")
    int intDigits = 0;        // 整数位数
    int decDigits = 0;        // 小数位数
    QString duration;         // the time as the drill showed it (持续时间)
    int rightCount = 0;       // 对
    int wrongCount = 0;       // 错
    float score = 0;          // the score as the student saw it
    std::optional<SessionStatistics> statistics;   // every judged keystroke, counted once
    std::optional<ExamHandIn> exam;   // an exam attempt hands in with its session
};

// Who typed it, as the roster and the history name a student.
struct Student {
    QString userClass;
    QString userName;
    friend bool operator==(const Student&, const Student&) = default;
};

// The result of a session the drill counted in `counts`, run with the settings of the record
// `s` (the drill's name, the range, the level, the digits). A drill with levels records the
// level played; the others record the first one ("第1关" after start-up). The keystrokes and an
// exam's hand-in are the frame's to add.
SessionResult ResultOfSession(const SessionCounts& counts, const SessionState& s, bool drillHasLevels);
// The logged-in student of the record.
Student StudentOf(const SessionState& s);
