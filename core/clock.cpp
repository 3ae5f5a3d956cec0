#include "core/clock.h"
#include <QDateTime>

double SystemClock::secondsSinceMidnight() const
{
    const QTime t = QTime::currentTime();
    return t.msecsSinceStartOfDay() / 1000.0;
}

QDate SystemClock::today() const { return QDate::currentDate(); }

double ElapsedSeconds(double start, double now)
{
    double e = now - start;
    if (e < 0)
        e += 86400.0;
    return e;
}
