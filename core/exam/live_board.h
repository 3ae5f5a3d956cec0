#pragma once
// The live board of an open exam: every student of the class, not started, typing (speed,
// accuracy, keys, time left) or finished (result and grade), kept up to date from the
// progress reports the trainers send. And the trainer's side: how often it may report. No
// widgets here.
#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

#include "core/exam/exam_results.h"
#include "core/exam/grade_bands.h"

// What a trainer reports of a student's attempt while it runs, and once when it ends.
struct ProgressReport {
    qint64 examId = 0;
    QString userClass, userName;
    int attempt = 1;              // counted from 1
    int sequence = 0;             // counts up within an attempt: a late report never undoes a newer one
    bool finished = false;        // the attempt's last report, with its result
    int64_t keystrokes = 0;
    int64_t wrongKeystrokes = 0;
    double workSeconds = 0;       // the session clock: pauses left out
    double secondsLeft = 0;       // of the exam's time
    double score = 0;             // the drill's own score
    // Read back from the store, never sent by a trainer: the attempt was begun and never
    // handed in, and its time and a minute more are over (中断).
    bool interrupted = false;
    friend bool operator==(const ProgressReport&, const ProgressReport&) = default;
};

enum class BoardPhase : uint8_t { NotStarted, Typing, Finished };

struct BoardStudent {
    QString userClass, userName;
    BoardPhase phase = BoardPhase::NotStarted;
    int attempt = 0;                  // the attempt shown (0 before the first)
    int sequence = 0;
    std::optional<double> kph, accuracy;
    int64_t keystrokes = 0;
    double secondsLeft = 0;
    double reportedAt = 0;            // the board's clock at the last report taken
    bool stale = false;               // typing, but no report for kStaleSeconds (无响应)
    // Begun and never handed in, its time and a minute more over: the PC was cut off (中断).
    // The phase stays Typing (the attempt is not finished), but it is not counted as typing.
    bool interrupted = false;
    // Finished: the best finished attempt's figures and grade (while a later attempt is
    // typing they stay here, shown beside it).
    std::optional<RankedResult> result;
};

class LiveBoard {
public:
    // A typing student's speed shows only after this much typing: the first seconds' figures
    // are noise on a projector (3 keys in 0.4 s would read 27 000 KPH).
    static constexpr double kSpeedAfterSeconds = 15;
    // A typing student with no report for this long is marked 无响应 (the PC was cut off or
    // has hung); a report clears the mark.
    static constexpr double kStaleSeconds = 30;
    // A silent attempt is cut off when its time left at the last report and this much more
    // have passed: the store's own rule (the exam's time and a minute from the begin).
    static constexpr double kCutOffSeconds = 60;

    // Finished attempts are graded as the results are: `bands` over the exam's `examMinutes`.
    LiveBoard(qint64 examId, const GradeBands& bands, int examMinutes, const QVector<StudentName>& classStudents);

    // Takes one report; true when the board changed, and then `changed` (when given) is the
    // place of the student whose line changed. Reports of another exam, older ones (a lower
    // attempt, or a lower sequence of the same attempt) and any report after an attempt's
    // finish are ignored. A student not on the list (added to the roster after the board was
    // opened) is added at its end.
    // `at` is the board's own (steady) clock when the report arrived.
    bool apply(const ProgressReport& report, qsizetype* changed = nullptr, double at = 0);
    // Marks the typing students whose last report is kStaleSeconds old at `now`, and clears
    // the mark of those who reported since; marks 中断 those whose time left at the last
    // report and kCutOffSeconds more have passed. The places of the students whose mark changed.
    QVector<qsizetype> markStale(double now);
    // A board read anew from the store (after a change of the exam, or the feed's return)
    // knows only what each attempt last recorded, not when: a student still typing the same
    // attempt with the same keys as on `before` keeps the time of their last report there
    // (and its 无响应 mark), so that reading the board again never makes a silent PC look alive.
    void keepReportTimes(const LiveBoard& before);

    const QVector<BoardStudent>& students() const { return students_; }
    // How many students are in each phase, in BoardPhase's order; an interrupted attempt is
    // not counted as typing.
    int count(BoardPhase phase) const;
    int interruptedCount() const;

private:
    qint64 examId_;
    GradeBands bands_;
    int examMinutes_;
    QVector<BoardStudent> students_;
    QVector<QVector<ExamEntry>> finished_;   // per student: every finished attempt
};

// What a board opened during an exam takes from the store, as reports to apply in order: the
// handed-in attempts first (their results, oldest attempt first), then each attempt not
// handed in with what it last reported, so that a second attempt under way never hides the
// first one's result. `examMinutes` gives the running attempts their time left.
QVector<ProgressReport> BoardSnapshot(qint64 examId, const QVector<ExamEntry>& attempts, int examMinutes);

// The trainer's side: a report is due at the start of an attempt and then at most twice a
// second, by the session clock, so that a class of sixty keeps the server's load small.
class ProgressReportGate {
public:
    static constexpr double kInterval = 0.5;   // seconds between two reports at least
    // Whether a report may go at `seconds` (the session clock); the first one always may.
    bool mayReport(double seconds) const { return !last_ || seconds - *last_ >= kInterval || seconds < *last_; }
    // When the next one may go (now, for the first).
    double nextReportAt() const { return last_ ? *last_ + kInterval : 0; }
    void reported(double seconds) { last_ = seconds; }
    void reset() { last_.reset(); }

private:
    std::optional<double> last_;
};
