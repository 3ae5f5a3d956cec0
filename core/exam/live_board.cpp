#include "core/exam/live_board.h"

#include <algorithm>

#include "core/kph.h"

LiveBoard::LiveBoard(qint64 examId, const GradeBands& bands, int examMinutes,
                     const QVector<StudentName>& classStudents)
    : examId_(examId), bands_(bands), examMinutes_(examMinutes)
{
    for (const StudentName& s : classStudents) {
        BoardStudent b;
        b.userClass = s.userClass;
        b.userName = s.userName;
        students_ << b;
        finished_ << QVector<ExamEntry>{};
    }
}

int LiveBoard::count(BoardPhase phase) const
{
    int n = 0;
    for (const BoardStudent& s : students_)
        n += s.phase == phase;
    return n;
}

bool LiveBoard::apply(const ProgressReport& report, qsizetype* changed)
{
    if (report.examId != examId_)
        return false;
    qsizetype at = 0;
    while (at < students_.size() &&
           !(students_[at].userName == report.userName && students_[at].userClass == report.userClass))
        ++at;
    if (at == students_.size()) {
        BoardStudent b;
        b.userClass = report.userClass;
        b.userName = report.userName;
        students_ << b;
        finished_ << QVector<ExamEntry>{};
    }
    BoardStudent& s = students_[at];
    if (report.attempt < s.attempt)
        return false;
    if (report.attempt == s.attempt) {
        // Nothing follows a finish; within an attempt only a newer report counts.
        const bool attemptFinished =
            !finished_[at].isEmpty() && finished_[at].back().attempt == report.attempt;
        if (attemptFinished || report.sequence <= s.sequence)
            return false;
    }
    s.attempt = report.attempt;
    s.sequence = report.sequence;
    s.kph = KeystrokesPerHour(report.keystrokes, report.workSeconds);
    s.accuracy = AccuracyPercent(report.keystrokes, report.wrongKeystrokes);
    s.keystrokes = report.keystrokes;
    s.secondsLeft = std::max(0.0, report.secondsLeft);
    if (changed)
        *changed = at;
    if (!report.finished) {
        s.phase = BoardPhase::Typing;
        return true;
    }
    ExamEntry e;
    e.userClass = report.userClass;
    e.userName = report.userName;
    e.attempt = report.attempt;
    e.keystrokes = report.keystrokes;
    e.wrongKeystrokes = report.wrongKeystrokes;
    e.workSeconds = report.workSeconds;
    e.score = report.score;
    finished_[at] << e;
    s.phase = BoardPhase::Finished;
    s.secondsLeft = 0;
    s.result = RankResults(finished_[at], bands_, examMinutes_).value(0);
    return true;
}
