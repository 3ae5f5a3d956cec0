/*
 * Holds one student's sessions and per-key counts for one drill or all drills, and sums them up.
 * load replaces both collections, or empties them before passing on an exception when a read
 * fails. summary walks the sessions in order and adds the key counts only for rows among those
 * sessions.
 */
#include "ui/stats/student_statistics.h"

void StudentStatistics::load(const Database& db, const Student& student, const QString& drillName)
{
    student_ = student;
    drillName_ = drillName;
    sessions_.clear();
    keys_.clear();
    try {
        sessions_ = ReadStudentSessions(db, student, drillName);
        // Counts are added rather than assigned, so several reports for the same row and key
        // accumulate; keys_[row] starts a new row at zeros.
        ReadStudentKeys(db, student, drillName, [&](HistoryRowKey row, PadKey key, int64_t pressed, int64_t wrong) {
            KeyCount& c = keys_[row][size_t(key)];
            c.pressed += pressed;
            c.wrong += wrong;
        });
    } catch (...) {
        sessions_.clear();
        keys_.clear();
        throw;
    }
}

DrillSummary StudentStatistics::summary() const
{
    DrillSummary s;
    s.sessions = sessions_;
    for (const SessionFigures& f : sessions_) {
        if (f.hasStatistics)
            ++s.sessionsWithFigures;
        if (f.kph) {
            // latestKph is overwritten at each session that has a KPH, so the last one in order
            // wins. The strict > keeps the earlier of two equal bests: KPH 3000, 3500, 3500 record
            // the second session's date.
            s.latestKph = f.kph;
            if (!s.bestKph || *f.kph > *s.bestKph) {
                s.bestKph = f.kph;
                s.bestKphDate = f.recordedOn;
            }
        }
        if (f.accuracy) {
            s.latestAccuracy = f.accuracy;
            if (!s.bestAccuracy || *f.accuracy > *s.bestAccuracy) {
                s.bestAccuracy = f.accuracy;
                s.bestAccuracyDate = f.recordedOn;
            }
        }
        const auto keys = keys_.constFind(f.row);
        // A session without key counts adds nothing; key counts for rows outside the sessions are
        // never added.
        if (keys == keys_.constEnd())
            continue;
        for (int k = 0; k < kPadKeyCount; ++k) {
            s.keys[size_t(k)].pressed += (*keys)[size_t(k)].pressed;
            s.keys[size_t(k)].wrong += (*keys)[size_t(k)].wrong;
        }
    }
    return s;
}
