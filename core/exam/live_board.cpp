/*
 * Keeps one board line per student in step with progress reports, and turns stored attempts into
 * such reports. students_ and finished_ are parallel vectors with one slot per student in the same
 * order, and both places that add a student append to both. apply moves a student from NotStarted
 * to Typing to Finished and grades each finished attempt through RankResults. markStale compares
 * the clock value passed to it with the arrival times apply stored. keepReportTimes carries those
 * times over from an earlier board, and BoardSnapshot orders stored attempts so that applying them
 * in turn rebuilds a board.
 */
#include "core/exam/live_board.h"

#include <algorithm>
#include <limits>

#include "core/kph.h"

LiveBoard::LiveBoard(qint64 examId, const GradeBands& bands, int examMinutes,
                     const QVector<StudentName>& classStudents)
    : examId_(examId), bands_(bands), examMinutes_(examMinutes)
{
    // The roster's order becomes the board's order, and each student gets a matching empty list in
    // finished_.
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
    // An interrupted attempt stays in phase Typing but is left out of its count: 3 typing with 1
    // interrupted counts 2 here and 1 in interruptedCount.
    for (const BoardStudent& s : students_)
        n += s.phase == phase && !(phase == BoardPhase::Typing && s.interrupted);
    return n;
}

int LiveBoard::interruptedCount() const
{
    int n = 0;
    for (const BoardStudent& s : students_)
        n += s.phase == BoardPhase::Typing && s.interrupted;
    return n;
}

bool LiveBoard::apply(const ProgressReport& report, qsizetype* changed, double receivedAt)
{
    if (report.examId != examId_)
        return false;
    qsizetype at = 0;
    // Linear search by name and class; a miss leaves at equal to the size, exactly where the
    // appended student lands.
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
    // An older attempt's late report is dropped; a higher attempt is taken whatever its sequence.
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
    s.reportedAt = receivedAt;
    s.stale = false;
    // A finishing report never leaves the attempt marked interrupted.
    s.interrupted = report.interrupted && !report.finished;
    // The live speed is taken over the time typed so far, unlike the grade of a finished attempt;
    // under 15 s none is shown.
    s.kph = report.workSeconds >= kSpeedAfterSeconds ? KeystrokesPerHour(report.keystrokes, report.workSeconds)
                                                     : std::nullopt;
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
    // Ranks this student's finished attempts alone, so the single line is the best of them and
    // stays the result shown beside any later attempt.
    s.result = RankResults(finished_[at], bands_, examMinutes_).value(0);
    return true;
}

QVector<qsizetype> LiveBoard::markStale(double now)
{
    QVector<qsizetype> changed;
    for (qsizetype i = 0; i < students_.size(); ++i) {
        BoardStudent& s = students_[i];
        const bool typing = s.phase == BoardPhase::Typing;
        // Stale after 30 s of silence; interrupted once the last reported time left plus 60 s has
        // passed, so 120 s left marks it at 180 s of silence.
        const bool stale = typing && now - s.reportedAt >= kStaleSeconds;
        // Once cut off, only a report (or the store read anew) brings the attempt back.
        const bool interrupted = typing && (s.interrupted || now - s.reportedAt >= s.secondsLeft + kCutOffSeconds);
        // Only students whose marks flip are returned; students not typing have both marks
        // cleared.
        if (stale != s.stale || interrupted != s.interrupted) {
            s.stale = stale;
            s.interrupted = interrupted;
            changed << i;
        }
    }
    return changed;
}

void LiveBoard::keepReportTimes(const LiveBoard& before)
{
    for (BoardStudent& s : students_) {
        // Only students still typing on the new board are matched; every other line keeps what the
        // store gave.
        if (s.phase != BoardPhase::Typing)
            continue;
        for (const BoardStudent& b : before.students_)
            if (b.userName == s.userName && b.userClass == s.userClass) {
                // Same attempt and same key count means nothing was reported since; a change in
                // either means the fresh reading stands.
                if (b.phase == BoardPhase::Typing && b.attempt == s.attempt && b.keystrokes == s.keystrokes) {
                    s.reportedAt = b.reportedAt;
                    s.stale = b.stale;
                    // An interrupted mark from either board is kept.
                    s.interrupted = s.interrupted || b.interrupted;
                }
                // The first match by name and class ends the search, even when its figures differ.
                break;
            }
    }
}

QVector<ProgressReport> BoardSnapshot(qint64 examId, const QVector<ExamEntry>& attempts, int examMinutes)
{
    QVector<ProgressReport> handedIn, running;
    for (const ExamEntry& e : attempts) {
        ProgressReport r;
        r.examId = examId;
        r.userClass = e.userClass;
        r.userName = e.userName;
        r.attempt = e.attempt;
        r.keystrokes = e.keystrokes;
        r.wrongKeystrokes = e.wrongKeystrokes;
        r.workSeconds = e.workSeconds;
        r.score = e.score;
        if (e.state == AttemptState::HandedIn) {
            r.finished = true;
            // The highest sequence, so no report of the same attempt can count as newer.
            r.sequence = std::numeric_limits<int>::max();
            handedIn << r;
        } else {
            // Time left is derived from the recorded work time: 120 s into a 5-minute exam leaves
            // 180 s.
            r.secondsLeft = std::max(0.0, examMinutes * 60.0 - e.workSeconds);
            r.interrupted = e.state == AttemptState::Interrupted;
            running << r;
        }
    }
    // Handed-in reports must go first: applied after a typing report of attempt 2, a finished
    // attempt 1 would be dropped as older and its result lost.
    const auto byAttempt = [](const ProgressReport& a, const ProgressReport& b) { return a.attempt < b.attempt; };
    std::stable_sort(handedIn.begin(), handedIn.end(), byAttempt);
    std::stable_sort(running.begin(), running.end(), byAttempt);
    return handedIn + running;
}
