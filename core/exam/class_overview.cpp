/*
 * Sums up a class's practice per student. The constructor seats the roster first. add folds each
 * history row into that student's Sums, which sumsOf finds or appends. students turns the sums
 * into StudentOverview values with accuracy and last practice date. AttentionReason then weighs
 * one overview against the thresholds.
 */
#include "core/exam/class_overview.h"

#include <QRegularExpression>
#include <algorithm>
#include <tuple>

#include "core/exam/grade_bands.h"
#include "core/kph.h"
#include "core/text_format.h"

std::optional<QDate> PracticeDate(const QString& recordedOn, const QDate& today)
{
    // The full ISO date is tried first, on the trimmed text; the month-day form is tried only when
    // it fails.
    const QDate full = QDate::fromString(recordedOn.trimmed(), Qt::ISODate);
    if (full.isValid())
        return full;
    static const QRegularExpression monthDay(QStringLiteral("^\\s*(\\d{1,2})月(\\d{1,2})日\\s*$"));
    const QRegularExpressionMatch m = monthDay.match(recordedOn);
    if (!m.hasMatch())
        return std::nullopt;
    const int month = m.captured(1).toInt(), day = m.captured(2).toInt();
    // Eight years back reach a leap year whatever today is.
    for (int year = today.year(); year >= today.year() - 8; --year) {
        // For example, on 2026-01-05 the text "12月30日" falls after today in 2026, so 2025-12-30 is
        // returned. A month such as 13 is invalid in every year and gives none.
        const QDate d(year, month, day);
        if (d.isValid() && d <= today)
            return d;
    }
    return std::nullopt;
}

std::optional<double> DurationSeconds(const QString& duration)
{
    static const QRegularExpression minutesSeconds(QStringLiteral("^\\s*(\\d{1,6}):(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = minutesSeconds.match(duration);
    if (!m.hasMatch())
        return std::nullopt;
    // For example, "4:58" gives 4×60+58 = 298.
    return m.captured(1).toDouble() * 60 + m.captured(2).toDouble();
}

ClassOverviewBuilder::ClassOverviewBuilder(const QVector<ClassStudent>& roster)
{
    for (const ClassStudent& s : roster) {
        Sums& sums = sumsOf(s.userClass, s.userName);
        sums.figures.studentNumber = s.studentNumber;
    }
    // The roster fills the first rosterCount_ places of students_. A roster name given twice is
    // merged by sumsOf and seated once.
    rosterCount_ = int(students_.size());
}

ClassOverviewBuilder::Sums& ClassOverviewBuilder::sumsOf(const QString& userClass, const QString& userName)
{
    // A class has a few dozen students: a look along the list is all it takes.
    for (Sums& s : students_)
        if (s.figures.userName == userName && s.figures.userClass == userClass)
            return s;
    students_.push_back({});
    students_.back().figures.userClass = userClass;
    students_.back().figures.userName = userName;
    return students_.back();
}

void ClassOverviewBuilder::add(const OverviewSession& session)
{
    Sums& s = sumsOf(session.userClass, session.userName);
    StudentOverview& f = s.figures;
    ++f.sessions;
    if (session.hasStatistics) {
        f.practiceSeconds += std::max(0.0, session.workSeconds);
        s.keystrokes += session.keystrokes;
        s.wrongKeystrokes += session.wrongKeystrokes;
        // Only sessions for which KeystrokesPerHour gives a value take part. The best speed is the
        // maximum over them; the latest follows the highest row key, whatever order rows arrive
        // in.
        if (const std::optional<double> kph = KeystrokesPerHour(session.keystrokes, session.workSeconds)) {
            if (!f.bestKph || *kph > *f.bestKph)
                f.bestKph = kph;
            if (session.row > s.latestKphRow) {
                s.latestKphRow = session.row;
                f.latestKph = kph;
            }
        }
    } else if (const std::optional<double> seconds = DurationSeconds(session.duration)) {
        f.practiceSeconds += *seconds;
    }
    // The last practice text comes from the highest row key over all sessions, with or without
    // figures.
    if (session.row > s.latestRow) {
        s.latestRow = session.row;
        s.latestRecordedOn = session.recordedOn;
    }
}

QVector<StudentOverview> ClassOverviewBuilder::students(const QDate& today) const
{
    QVector<StudentOverview> out;
    out.reserve(students_.size());
    for (const Sums& s : students_) {
        StudentOverview f = s.figures;
        f.accuracy = AccuracyPercent(s.keystrokes, s.wrongKeystrokes);
        // latestRow stays -1 for a student with no session, who gets no date.
        if (s.latestRow >= 0)
            f.lastPractice = PracticeDate(s.latestRecordedOn, today);
        out << f;
    }
    // Sorting starts past the roster block, so roster order stands; students found only in the
    // history follow by class, then name.
    std::sort(out.begin() + rosterCount_, out.end(), [](const StudentOverview& a, const StudentOverview& b) {
        return std::tie(a.userClass, a.userName) < std::tie(b.userClass, b.userName);
    });
    return out;
}

QString AttentionReason(const StudentOverview& student, const AttentionThresholds& thresholds, const QDate& today)
{
    if (student.sessions == 0)
        return QStringLiteral("还没有练习过");
    QStringList reasons;
    if (student.accuracy &&
        ShownAccuracyTenths(*student.accuracy) < ShownAccuracyTenths(thresholds.minAccuracy))
        reasons << QStringLiteral("正确率 %1% 低于 %2%")
                       .arg(AccuracyText(*student.accuracy), ShortestDecimal(thresholds.minAccuracy));
    if (student.lastPractice) {
        // For example, a last practice on 2026-03-01 read on 2026-03-08 gives 7, which meets the
        // default maxIdleDays.
        const qint64 idle = student.lastPractice->daysTo(today);
        if (idle >= thresholds.maxIdleDays)
            reasons << QStringLiteral("%1 天没有练习").arg(idle);
    }
    return reasons.join(QStringLiteral("；"));
}
