#pragma once
// An exam attempt as the drill window opened for it runs it: the session locked to the
// exam's commands, its time limit, the banner that names the exam for the whole attempt, the
// progress reports to the live board and the hand-in. The frame holds one when the window
// was opened for an exam and asks it at the session's steps; the drill itself is asked only
// to put the exam's settings into its own lists (DrillSettings::applyExam).
#include <QString>
#include <functional>
#include <optional>

#include "core/exam/exam_session.h"
#include "core/session_machine.h"
#include "store/database.h"

struct AppContext;
class QComboBox;
class QLabel;
class QObject;
class QWidget;

class ExamAttempt {
public:
    ExamAttempt(AppContext& ctx, ExamTake take);

    const ExamTake& take() const { return take_; }
    const ExamSettings& settings() const { return take_.exam.settings; }
    int minutes() const { return ExamMinutes(take_); }

    // The drill's machine locked for the exam: only the exam's commands, and no command
    // image for a key that does nothing.
    SessionMachine::Options locked(SessionMachine::Options options) const;
    // The exam's time is over at this reading of the session clock.
    bool timeUp(double workSeconds) const;

    // The attempt is begun by the store that holds the exam, at the drill's Start: with a
    // class server on its worker (the GUI does not wait), on a single PC's file at once.
    // `done` runs on the GUI thread (while `context` lives) with nothing, or with why not.
    using Begun = std::function<void(const std::optional<DatabaseError>& failure)>;
    void begin(QObject* context, Begun done);
    bool begun() const { return take_.attempt > 0; }
    // The message for an attempt that could not be begun.
    QString failureText(const DatabaseError& failure) const;

    // "考试：名称（限时 N 分钟）" at the foot of the window, for the whole attempt.
    void showBanner(QWidget* background);
    // The banner says the attempt is being begun (the server's answer awaited), or names the exam.
    void showBeginning(bool beginning);

    // The progress due now goes to the live board (with a class server only).
    void reportProgress(const AttemptFigures& figures);
    // What the finished attempt hands in, and its last report to the live board.
    ExamHandIn handIn(const AttemptFigures& figures) const;
    void reportFinished(const AttemptFigures& figures);

private:
    AppContext& ctx_;
    ExamTake take_;
    ExamProgress progress_;
    QLabel* banner_ = nullptr;
};

// A drill's lists carry an exam's settings as their own texts ("水平", "限时模式"): the entry
// with this text is chosen; a list without one stays as it is.
void ChooseExamEntry(QComboBox* list, const QString& text);
// The digit lists show a number before any dash ("0-随机", "2"): the entry of that number.
void ChooseExamNumber(QComboBox* list, int value);
