/*
 * Turns a drill into an exam attempt and formats what the student reads about exams. ExamCommands
 * narrows the drill's command table, ExamProgress numbers the live-board reports and spaces them
 * through its ProgressReportGate, and HandInOf builds the hand-in with the time capped at the
 * exam's. ExamProgress expects due on each tick and finished once at the end; after finished, due
 * returns nothing. ExamsToOffer filters and orders the open exams, and the remaining functions
 * build the banner, invitation, question, choice and refusal texts.
 */
#include "core/exam/exam_session.h"

#include <algorithm>

CommandTable ExamCommands(const CommandTable& drill)
{
    CommandTable exam = drill;
    for (auto* row : {&exam.closed, &exam.open}) {
        // Position p in both the closed and the open row is taken as SessionPhase p. Settings,
        // View and Pause are stripped from every phase, and Start only from Ended and Reviewable.
        for (size_t p = 0; p < row->size(); ++p) {
            Commands c = (*row)[p].without(Command::Settings).without(Command::View).without(Command::Pause);
            const auto phase = SessionPhase(p);
            // Once the session has run, the attempt is spent.
            if (phase == SessionPhase::Ended || phase == SessionPhase::Reviewable)
                c = c.without(Command::Start);
            (*row)[p] = c;
        }
    }
    return exam;
}

double ExamProgress::secondsLeft(double workSeconds) const
{
    // Clamped at zero: a session clock of 310 s in a 5-minute exam gives 0, not -10.
    return std::max(0.0, ExamMinutes(take_) * 60.0 - workSeconds);
}

ProgressReport ExamProgress::report(const AttemptFigures& figures, bool finished)
{
    ProgressReport r;
    r.examId = take_.exam.id;
    r.userClass = take_.userClass;
    r.userName = take_.userName;
    r.attempt = take_.attempt;
    // Pre-incremented, so the first report carries 1 and each later one carries one more; the
    // board compares these to drop reports that arrive out of order.
    r.sequence = ++sequence_;
    r.finished = finished;
    r.keystrokes = figures.keystrokes;
    r.wrongKeystrokes = figures.wrongKeystrokes;
    r.workSeconds = figures.workSeconds;
    r.secondsLeft = finished ? 0 : secondsLeft(figures.workSeconds);
    r.score = figures.score;
    // Every report, the finishing one included, restarts the gate's half-second wait.
    gate_.reported(figures.workSeconds);
    return r;
}

std::optional<ProgressReport> ExamProgress::due(const AttemptFigures& figures)
{
    // After the finish no interim report goes out, however long the window keeps ticking.
    if (finishedSent_ || !gate_.mayReport(figures.workSeconds))
        return std::nullopt;
    return report(figures, false);
}

ProgressReport ExamProgress::finished(const AttemptFigures& figures)
{
    // Set before the report is built, so any later due call is refused.
    finishedSent_ = true;
    return report(figures, true);
}

ExamHandIn HandInOf(const ExamTake& take, const AttemptFigures& figures)
{
    ExamHandIn h;
    h.examId = take.exam.id;
    h.userName = take.userName;
    h.attempt = take.attempt;
    h.keystrokes = figures.keystrokes;
    h.wrongKeystrokes = figures.wrongKeystrokes;
    // The session clock may overrun the exam's time by the last beat; the exam counts its own.
    h.workSeconds = std::min(figures.workSeconds, ExamMinutes(take) * 60.0);
    h.score = figures.score;
    return h;
}

QString ExamBanner(const Exam& exam)
{
    return QStringLiteral("考试：%1（限时 %2 分钟）").arg(exam.name).arg(exam.settings.minutes);
}

QString ExamInvitation(const Exam& exam, int otherOpen)
{
    QString text = ExamBanner(exam);
    if (otherOpen > 0)
        text += QStringLiteral("，另有 %1 场").arg(otherOpen);
    return text + QStringLiteral("　按 0 进入");
}

QVector<ExamOffer> ExamsToOffer(QVector<ExamOffer> open)
{
    // Exams with no attempts left are dropped before sorting, so a used-up exam is never offered
    // first.
    open.removeIf([](const ExamOffer& o) { return o.left() == 0; });
    std::stable_sort(open.begin(), open.end(), [](const ExamOffer& a, const ExamOffer& b) {
        // Oldest openedAt first; equal times fall back to the id, and the stable sort keeps input
        // order only for full ties.
        return a.exam.openedAt != b.exam.openedAt ? a.exam.openedAt < b.exam.openedAt : a.exam.id < b.exam.id;
    });
    return open;
}

QString ExamEntryQuestion(const ExamOffer& offer)
{
    return QStringLiteral("进入考试“%1”？限时 %2 分钟，共 %3 次，这是第 %4 次")
        .arg(offer.exam.name)
        .arg(offer.exam.settings.minutes)
        .arg(offer.attempts())
        .arg(offer.taken + 1);
}

QString ExamChoiceText(const ExamOffer& offer)
{
    return QStringLiteral("%1（限时 %2 分钟，还可考 %3 次）").arg(offer.exam.name).arg(offer.exam.settings.minutes).arg(offer.left());
}

QString ExamRefusalMessage(const QString& examName, const QString& reason)
{
    return QStringLiteral("不能进入考试“%1”：%2").arg(examName, reason);
}
