/*
 * Grades and ranks a class's exam entries and words the results. RankResults grades each handed-in
 * entry, keeps each student's best attempt, sorts them and numbers the ranks. It then appends
 * students with nothing handed in. Those with a begun attempt show their newest one, and roster
 * classmates with no entry come last. CountGrades and GradeCountsText sum the list into one line,
 * and the other functions word the bands, acts and unranked rows.
 */
#include "core/exam/exam_results.h"

#include <QHash>
#include <algorithm>
#include <tuple>

#include "core/kph.h"

// "缺考" once the exam is over, "未交卷" while entries may still come.
QString AbsentText(bool examOver) { return examOver ? QStringLiteral("缺考") : QStringLiteral("未交卷"); }

QString BandsUsedText(const GradeBands& bands, int examMinutes)
{
    QStringList parts;
    for (Grade g : {Grade::Excellent, Grade::Good, Grade::Pass})
        parts << QStringLiteral("%1 ≥ %2 击/小时、正确率 ≥ %3%")
                     .arg(GradeName(g))
                     .arg(bands.band(g).minKph)
                     .arg(QString::number(bands.band(g).minAccuracy, 'f', 1));
    return QStringLiteral("等级标准：") + parts.join(QStringLiteral("；")) +
           QStringLiteral("（速度按全场 %1 分钟计）").arg(examMinutes);
}

QString ExamActText(const ExamAct& act)
{
    // An invalid time leaves the date out of the line.
    const QString when = act.at.isValid() ? act.at.toString(QStringLiteral("yyyy-MM-dd HH:mm ")) : QString();
    if (act.kind == ExamAct::Kind::Void)
        return when + QStringLiteral("作废%1的第 %2 次考试（中断）").arg(act.userName).arg(act.attempt);
    // Every kind other than Void is worded as a retake allowed.
    return when + QStringLiteral("允许%1重考一次").arg(act.userName);
}

QString UnrankedText(const RankedResult& r, bool examOver)
{
    if (r.unfinished == AttemptState::Interrupted)
        return QStringLiteral("中断");
    if (r.unfinished == AttemptState::Typing)
        return QStringLiteral("答题中");
    if (r.unfinished == AttemptState::Refused)
        return QStringLiteral("未收：") + r.entry.refusal;
    return AbsentText(examOver);
}

std::optional<double> ExamKph(int64_t keystrokes, int64_t wrongKeystrokes, int examMinutes)
{
    if (examMinutes <= 0)
        return std::nullopt;
    // Wrong keystrokes are clamped into 0..keystrokes. Speed counts right keystrokes over the
    // whole exam time: 3000 keystrokes with 100 wrong in 5 minutes give 2900×60/5 = 34800.
    const int64_t right = std::max<int64_t>(0, keystrokes - std::clamp<int64_t>(wrongKeystrokes, 0, keystrokes));
    return double(right) * 60.0 / double(examMinutes);
}

namespace {

RankedResult Graded(const ExamEntry& e, const GradeBands& bands, int examMinutes)
{
    RankedResult r;
    r.userClass = e.userClass;
    r.userName = e.userName;
    r.entry = e;
    r.kph = ExamKph(e.keystrokes, e.wrongKeystrokes, examMinutes);
    r.accuracy = AccuracyPercent(e.keystrokes, e.wrongKeystrokes);
    r.grade = GradeOf(bands, r.kph, r.accuracy);
    return r;
}

// What ranks a result, best first: the grade, then the shown speed and accuracy (higher is
// better; a missing figure is below every figure).
auto RankKey(const RankedResult& r)
{
    // Speed and accuracy are negated so that ascending order puts the higher figure first. A
    // missing figure becomes 1, which sorts after any negated non-negative figure.
    return std::make_tuple(static_cast<int>(r.grade), r.kph ? -ShownKph(*r.kph) : int64_t(1),
                           r.accuracy ? -ShownAccuracyTenths(*r.accuracy) : int64_t(1));
}

bool ByName(const RankedResult& a, const RankedResult& b)
{
    return std::tie(a.userClass, a.userName) < std::tie(b.userClass, b.userName);
}

}   // namespace

QVector<RankedResult> RankResults(const QVector<ExamEntry>& entries, const GradeBands& bands, int examMinutes,
                                  const QVector<StudentName>& classStudents)
{
    QVector<RankedResult> ranked;
    QHash<QString, qsizetype> seat;   // class + name → place in `ranked`
    // The NUL separator keeps pairs such as ("ab","c") and ("a","bc") apart.
    const auto keyOf = [](const QString& c, const QString& n) { return c + QChar(0) + n; };
    QVector<const ExamEntry*> unfinished;
    QHash<QString, int> begun;        // class + name → attempts begun, handed in or not
    // The first pass counts every attempt begun per student, handed in or not, for attemptsTaken.
    for (const ExamEntry& e : entries)
        ++begun[keyOf(e.userClass, e.userName)];
    for (const ExamEntry& e : entries) {
        if (e.state != AttemptState::HandedIn) {
            unfinished << &e;
            continue;
        }
        const RankedResult r = Graded(e, bands, examMinutes);
        const QString key = keyOf(e.userClass, e.userName);
        const auto at = seat.constFind(key);
        if (at == seat.constEnd()) {
            seat.insert(key, ranked.size());
            ranked << r;
            continue;
        }
        RankedResult& best = ranked[*at];
        // An attempt replaces the kept one only with a better key. On equal keys the lower attempt
        // number wins, so entry order never decides.
        if (RankKey(r) < RankKey(best) || (RankKey(r) == RankKey(best) && e.attempt < best.entry.attempt))
            best = r;
    }
    std::sort(ranked.begin(), ranked.end(), [](const RankedResult& a, const RankedResult& b) {
        if (RankKey(a) != RankKey(b))
            return RankKey(a) < RankKey(b);
        return ByName(a, b);
    });
    for (qsizetype i = 0; i < ranked.size(); ++i) {
        // Equal keys share a rank: keys A, A, B give ranks 1, 1, 3.
        ranked[i].rank = (i > 0 && RankKey(ranked[i]) == RankKey(ranked[i - 1])) ? ranked[i - 1].rank : int(i + 1);
        ranked[i].attemptsTaken = begun.value(keyOf(ranked[i].userClass, ranked[i].userName));
    }

    // A student with no attempt handed in but one begun shows the newest such attempt.
    QVector<RankedResult> absent;
    QHash<QString, qsizetype> pendingSeat;
    for (const ExamEntry* e : unfinished) {
        const QString key = keyOf(e->userClass, e->userName);
        // A student with any attempt handed in is already ranked; their unfinished attempts count
        // only in attemptsTaken.
        if (seat.contains(key))
            continue;
        RankedResult r = Graded(*e, bands, examMinutes);
        r.absent = true;
        r.unfinished = e->state;
        r.attemptsTaken = begun.value(key);
        if (const auto at = pendingSeat.constFind(key); at != pendingSeat.constEnd()) {
            // Among unfinished attempts, the highest attempt number is the one shown.
            if (e->attempt > absent[*at].entry.attempt)
                absent[*at] = r;
            continue;
        }
        pendingSeat.insert(key, absent.size());
        absent << r;
    }
    // Students shown with an unfinished attempt are marked seated (-1, not a place in `ranked`),
    // so the roster loop does not add them again.
    for (auto it = pendingSeat.constBegin(); it != pendingSeat.constEnd(); ++it)
        seat.insert(it.key(), -1);
    for (const StudentName& s : classStudents) {
        const QString key = keyOf(s.userClass, s.userName);
        if (seat.contains(key))
            continue;
        seat.insert(key, -1);
        RankedResult r;
        r.userClass = s.userClass;
        r.userName = s.userName;
        r.absent = true;
        absent << r;
    }
    // Ranked results come first, then unfinished attempts in the order found, then the remaining
    // classmates in roster order.
    return ranked + absent;
}

GradeCounts CountGrades(const QVector<RankedResult>& results)
{
    GradeCounts counts;
    for (const RankedResult& r : results) {
        // Absent includes the interrupted, typing and refused rows; GradeCountsText subtracts them
        // to count the rest.
        if (r.absent) {
            ++counts.absent;
            counts.interrupted += r.unfinished == AttemptState::Interrupted;
            counts.typing += r.unfinished == AttemptState::Typing;
            counts.refused += r.unfinished == AttemptState::Refused;
        }
        else
            ++counts.byGrade[static_cast<size_t>(r.grade)];
    }
    return counts;
}

QString GradeCountsText(const GradeCounts& counts, bool examOver)
{
    QStringList parts;
    for (Grade g : {Grade::Excellent, Grade::Good, Grade::Pass, Grade::Fail})
        parts << QStringLiteral("%1 %2 人").arg(GradeName(g)).arg(counts.count(g));
    if (counts.interrupted > 0)
        parts << QStringLiteral("中断 %1 人").arg(counts.interrupted);
    if (counts.typing > 0)
        parts << QStringLiteral("答题中 %1 人").arg(counts.typing);
    if (counts.refused > 0)
        parts << QStringLiteral("未收 %1 人").arg(counts.refused);
    // For example, 5 absent with 1 interrupted and 2 refused leaves 2 shown as absent.
    if (const int none = counts.absent - counts.interrupted - counts.typing - counts.refused; none > 0)
        parts << QStringLiteral("%1 %2 人").arg(AbsentText(examOver)).arg(none);
    return parts.join(QStringLiteral("　"));
}
