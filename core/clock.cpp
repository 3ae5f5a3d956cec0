/*
 * Answers the Clock readings from the system: wall time through Qt, and steady time through
 * std::chrono's steady clock.
 */
#include "core/clock.h"
#include <QDateTime>
#include <chrono>

double SystemClock::secondsSinceMidnight() const
{
    const QTime t = QTime::currentTime();
    return t.msecsSinceStartOfDay() / 1000.0;
}

QDate SystemClock::today() const { return QDate::currentDate(); }

QDateTime WallDateTime(const Clock& clock)
{
    // Seconds become whole milliseconds by truncation: 3723.4567 gives 3723456, which is
    // 01:02:03.456.
    return QDateTime(clock.today(), QTime::fromMSecsSinceStartOfDay(int(clock.secondsSinceMidnight() * 1000)));
}

double SystemClock::steadySeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
