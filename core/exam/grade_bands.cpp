/*
 * Names the grades, rounds speed and accuracy as they are shown, grades a result against the
 * bands, and checks bands a teacher edited. GradeOf and GradeBandProblems both compare accuracies
 * in shown tenths, so a band's requirement and a result's figure are rounded the same way before
 * they meet.
 */
#include "core/exam/grade_bands.h"

#include <cmath>

#include "core/text_format.h"

QString GradeName(Grade grade)
{
    switch (grade) {
    case Grade::Excellent: return QStringLiteral("优秀");
    case Grade::Good: return QStringLiteral("良好");
    case Grade::Pass: return QStringLiteral("及格");
    case Grade::Fail: return QStringLiteral("不及格");
    }
    // Reached only for a value outside the four named grades, which gets an empty name.
    return {};
}

int64_t ShownKph(double kph) { return RoundHalfEven(kph); }

int64_t ShownAccuracyTenths(double accuracy) { return RoundHalfEven(accuracy * 10.0); }

QString AccuracyText(double accuracy)
{
    const int64_t tenths = ShownAccuracyTenths(accuracy);
    // The tenths split by division and remainder: 980 gives "98.0", 975 gives "97.5".
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(std::abs(tenths % 10));
}

Grade GradeOf(const GradeBands& bands, std::optional<double> kph, std::optional<double> accuracy)
{
    // Either figure missing means Fail before any band is looked at.
    if (!kph || !accuracy)
        return Grade::Fail;
    const int64_t speed = ShownKph(*kph);
    const int64_t tenths = ShownAccuracyTenths(*accuracy);
    // Bands are tried from the highest down and the first one both rounded figures reach wins:
    // under the defaults 8 500 KPH at 98.0 % misses Excellent's 10 000 and takes Good.
    for (Grade g : {Grade::Excellent, Grade::Good, Grade::Pass}) {
        const GradeBand& b = bands.band(g);
        if (speed >= b.minKph && tenths >= ShownAccuracyTenths(b.minAccuracy))
            return g;
    }
    return Grade::Fail;
}

namespace {
QString KphText(int64_t kph) { return QStringLiteral("%1 击/小时").arg(kph); }
QString PercentText(double accuracy) { return ShortestDecimal(accuracy) + QLatin1Char('%'); }
}   // namespace

QStringList GradeBandProblems(const GradeBands& bands)
{
    QStringList problems;
    const std::array<Grade, 3> grades{Grade::Excellent, Grade::Good, Grade::Pass};
    // Order checks only make sense on values in range; if any value is out of range, only the
    // range messages are returned.
    bool inRange = true;
    for (Grade g : grades) {
        const GradeBand& b = bands.band(g);
        if (b.minKph < 0 || b.minKph > kMaxBandKph) {
            problems << QStringLiteral("%1的速度要求必须在 0 到 %2 击/小时之间。").arg(GradeName(g)).arg(kMaxBandKph);
            inRange = false;
        }
        // Written as a negated range test so that a NaN accuracy also fails it.
        if (!(b.minAccuracy >= 0 && b.minAccuracy <= 100)) {
            problems << QStringLiteral("%1的正确率要求必须在 0 到 100%之间。").arg(GradeName(g));
            inRange = false;
        }
    }
    if (!inRange)
        return problems;
    // Each neighbouring pair is compared: Excellent with Good, then Good with Pass.
    for (size_t i = 0; i + 1 < grades.size(); ++i) {
        const Grade higher = grades[i], lower = grades[i + 1];
        const GradeBand& h = bands.band(higher);
        const GradeBand& l = bands.band(lower);
        // Compared as shown tenths, so 98.04 and 98.0 count as the same requirement.
        const int64_t hTenths = ShownAccuracyTenths(h.minAccuracy), lTenths = ShownAccuracyTenths(l.minAccuracy);
        if (h.minKph < l.minKph)
            problems << QStringLiteral("%1的速度要求（%2）不能低于%3的（%4）。")
                            .arg(GradeName(higher), KphText(h.minKph), GradeName(lower), KphText(l.minKph));
        if (hTenths < lTenths)
            problems << QStringLiteral("%1的正确率要求（%2）不能低于%3的（%4）。")
                            .arg(GradeName(higher), PercentText(h.minAccuracy), GradeName(lower),
                                 PercentText(l.minAccuracy));
        // With identical requirements GradeOf always stops at the higher band first, so the lower
        // one is never reached.
        if (h.minKph == l.minKph && hTenths == lTenths)
            problems << QStringLiteral("%1和%2的要求完全相同，%2就永远评不上了：请把%1的要求提高一些。")
                            .arg(GradeName(higher), GradeName(lower));
    }
    return problems;
}
