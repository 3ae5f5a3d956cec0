#pragma once
// One student's recorded sessions of one drill (or of all) with their figures, read when
// the statistics window shows them, and summed up. No widgets.
#include <QHash>
#include <QString>
#include <QVector>
#include <array>
#include <optional>

#include "store/session_stats_store.h"

// A key's presses and errors over the chosen sessions.
struct KeyCount {
    int64_t pressed = 0;
    int64_t wrong = 0;
};
using KeypadCounts = std::array<KeyCount, kPadKeyCount>;

// What the statistics window shows for one drill (or for all of them).
struct DrillSummary {
    QVector<SessionFigures> sessions;   // the drill's dated sessions, oldest first
    int sessionsWithFigures = 0;        // those recorded with keystroke figures
    std::optional<double> bestKph, latestKph;
    std::optional<double> bestAccuracy, latestAccuracy;   // percent
    QString bestKphDate, bestAccuracyDate;   // 记录时间 of the session that set each best
    KeypadCounts keys{};
};

class StudentStatistics {
public:
    // Reads every dated session of the student in `drillName` (every drill when it is
    // empty) with its figures and keys. Throws DatabaseError; then nothing is held.
    void load(const Database& db, const Student& student, const QString& drillName);

    const Student& student() const { return student_; }
    const QString& drillName() const { return drillName_; }
    // The sessions read. The latest figure is that of the newest session that has one; of
    // two equal bests the earlier one counts.
    DrillSummary summary() const;

private:
    Student student_;
    QString drillName_;
    QVector<SessionFigures> sessions_;
    QHash<HistoryRowKey, KeypadCounts> keys_;
};
