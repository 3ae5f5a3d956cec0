#pragma once
#include <QDate>
#include <QDateTime>

// The two clocks the drills read. Session time comes from a steady clock that only ever
// moves on: a wall clock that is set back or forward (daylight saving, a time server, a
// teacher correcting it) must not end a session or inflate its duration. The wall clock
// gives only what is shown or stored as a date or a time of day. Tests use a clock they
// set and advance, and can move the wall clock apart from the steady one.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall clock: the time of day, for names, seeds and shown times.
    virtual double secondsSinceMidnight() const = 0;
    virtual QDate today() const = 0;
    // Steady clock: seconds from some fixed point, never going back. Only differences mean
    // anything; every session reading is taken from it.
    virtual double steadySeconds() const = 0;
};

// The wall clock's date and time of day, as stored with what happens at a moment (an exam
// opened, an attempt handed in, a file exported).
QDateTime WallDateTime(const Clock& clock);

class SystemClock final : public Clock {
public:
    double secondsSinceMidnight() const override;
    QDate today() const override;
    double steadySeconds() const override;
};
