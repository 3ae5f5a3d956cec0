#include "core/exam/exam_results.h"

#include <QHash>
#include <algorithm>
#include <tuple>

#include "core/kph.h"

QString AbsentText(bool examOver) { return examOver ? QStringLiteral("缺考") : QStringLiteral("未交卷"); }

namespace {

RankedResult Graded(const ExamEntry& e, const GradeBands& bands)
{
    RankedResult r;
    r.userClass = e.userClass;
    r.userName = e.userName;
    r.entry = e;
    r.kph = KeystrokesPerHour(e.keystrokes, e.workSeconds);
    r.accuracy = AccuracyPercent(e.keystrokes, e.wrongKeystrokes);
    r.grade = GradeOf(bands, r.kph, r.accuracy);
    return r;
}

// What ranks a result, best first: the grade, then the shown speed and accuracy (higher is
// better; a missing figure is below every figure).
auto RankKey(const RankedResult& r)
{
    return std::make_tuple(static_cast<int>(r.grade), r.kph ? -ShownKph(*r.kph) : int64_t(1),
                           r.accuracy ? -ShownAccuracyTenths(*r.accuracy) : int64_t(1));
}

bool ByName(const RankedResult& a, const RankedResult& b)
{
    return std::tie(a.userClass, a.userName) < std::tie(b.userClass, b.userName);
}

}   // namespace

QVector<RankedResult> RankResults(const QVector<ExamEntry>& entries, const GradeBands& bands,
                                  const QVector<StudentName>& classStudents)
{
    QVector<RankedResult> ranked;
    QHash<QString, qsizetype> seat;   // class + name → place in `ranked`
    const auto keyOf = [](const QString& c, const QString& n) { return c + QChar(0) + n; };
    for (const ExamEntry& e : entries) {
        const RankedResult r = Graded(e, bands);
        const QString key = keyOf(e.userClass, e.userName);
        const auto at = seat.constFind(key);
        if (at == seat.constEnd()) {
            seat.insert(key, ranked.size());
            ranked << r;
            ranked.back().attemptsTaken = 1;
            continue;
        }
        RankedResult& best = ranked[*at];
        const int taken = best.attemptsTaken + 1;
        if (RankKey(r) < RankKey(best) || (RankKey(r) == RankKey(best) && e.attempt < best.entry.attempt))
            best = r;
        best.attemptsTaken = taken;
    }
    std::sort(ranked.begin(), ranked.end(), [](const RankedResult& a, const RankedResult& b) {
        if (RankKey(a) != RankKey(b))
            return RankKey(a) < RankKey(b);
        return ByName(a, b);
    });
    for (qsizetype i = 0; i < ranked.size(); ++i)
        ranked[i].rank = (i > 0 && RankKey(ranked[i]) == RankKey(ranked[i - 1])) ? ranked[i - 1].rank : int(i + 1);

    QVector<RankedResult> absent;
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
    return ranked + absent;
}

GradeCounts CountGrades(const QVector<RankedResult>& results)
{
    GradeCounts counts;
    for (const RankedResult& r : results) {
        if (r.absent)
            ++counts.absent;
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
    if (counts.absent > 0)
        parts << QStringLiteral("%1 %2 人").arg(AbsentText(examOver)).arg(counts.absent);
    return parts.join(QStringLiteral("　"));
}
