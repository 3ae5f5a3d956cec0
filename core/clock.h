#pragma once
#include <QDate>

// The time of day as the drills read it. Tests use a clock they set and advance.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double secondsSinceMidnight() const = 0;
    virtual QDate today() const = 0;
};

class SystemClock final : public Clock {
public:
    double secondsSinceMidnight() const override;
    QDate today() const override;
};

// Seconds from `start` to `now`, both seconds since midnight. A reading that went
// backwards crossed midnight, so a day is added and the session keeps counting.
double ElapsedSeconds(double start, double now);
