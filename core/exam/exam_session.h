#pragma once
// An exam attempt as a drill window runs it: the commands it leaves the student (no settings,
// no View, one Start), the session's time limit, the progress reports it sends while the
// student types, and the figures it hands in. No widgets and no database here.
#include <QString>
#include <algorithm>
#include <optional>

#include "core/exam/exam.h"
#include "core/exam/live_board.h"
#include "core/session_machine.h"

// The exam a student entered: the exam as the store gave it and the attempt begun (0 until
// the drill's Start begins it).
struct ExamTake {
    Exam exam;
    QString userClass, userName;
    int attempt = 0;
};

// The drill's command table for an exam: the settings and View are never offered (the
// exam's settings hold, and nothing of the attempt may be looked at before it is handed in),
// nor Pause (the exam's time runs on, as it does for the whole room), and Start only before
// the attempt's one session. Stop hands in what was typed, graded over the exam's whole time.
CommandTable ExamCommands(const CommandTable& drill);

// The session's time in minutes.
inline int ExamMinutes(const ExamTake& take) { return take.exam.settings.minutes; }

// The figures of the running (or finished) attempt, as the drill's session holds them.
struct AttemptFigures {
    int64_t keystrokes = 0;
    int64_t wrongKeystrokes = 0;
    double workSeconds = 0;   // the session clock: pauses left out
    double score = 0;
};

// The trainer's side of the live board: one report at the start and then at most twice a
// second; the finishing one always goes.
class ExamProgress {
public:
    explicit ExamProgress(const ExamTake& take) : take_(take) {}
    // The report due now, if any.
    std::optional<ProgressReport> due(const AttemptFigures& figures);
    // The attempt's last report, with its result.
    ProgressReport finished(const AttemptFigures& figures);
    double secondsLeft(double workSeconds) const;

private:
    ProgressReport report(const AttemptFigures& figures, bool finished);

    ExamTake take_;
    ProgressReportGate gate_;
    int sequence_ = 0;
    bool finishedSent_ = false;
};

// The hand-in of a finished attempt (its session id is the history row's, given when it is kept).
ExamHandIn HandInOf(const ExamTake& take, const AttemptFigures& figures);

// The main window's line for the open exam it offers, and how many others the student may
// still enter: "考试：名称（限时 5 分钟）　按 0 进入", "…，另有 1 场　按 0 进入".
QString ExamInvitation(const Exam& exam, int otherOpen);
// The exam as its drill window names it for the whole attempt: "考试：名称（限时 5 分钟）".
QString ExamBanner(const Exam& exam);

// An open exam of the student's class, how many of its attempts the student has begun and
// how many they may (the exam's, with any retake the teacher allowed; 0 for the exam's).
struct ExamOffer {
    Exam exam;
    int taken = 0;
    int allowed = 0;
    bool dataBlockMissing = false;   // set on a data block the store does not have
    int attempts() const { return allowed > 0 ? allowed : exam.attempts; }
    int left() const { return std::max(0, attempts() - taken); }
};
// The open exams the student may still enter (attempts left), the one opened first first, as
// the one likely to be closed first: last week's exam with its attempts used up no longer
// hides this week's.
QVector<ExamOffer> ExamsToOffer(QVector<ExamOffer> open);
// The question before an attempt is begun: "进入考试“名称”？限时 5 分钟，共 2 次，这是第 1 次".
QString ExamEntryQuestion(const ExamOffer& offer);
// One exam in the student's choice among several: "名称（限时 5 分钟，还可考 1 次）".
QString ExamChoiceText(const ExamOffer& offer);

// A refusal as the student reads it: "不能进入考试“名称”：原因".
QString ExamRefusalMessage(const QString& examName, const QString& reason);
