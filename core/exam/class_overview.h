#pragma once
// A class at a glance: for each student, how much and how well they practised, from the
// class's history rows and their recorded figures, and whether the teacher should look
// after them (accuracy under a threshold, or too many days without practice). No widgets.
#include <QDate>
#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

// A student on the class roster.
struct ClassStudent {
    QString userClass, userName, studentNumber;
};

// One dated history row of the class with its figures, as the store hands it.
struct OverviewSession {
    QString userClass, userName;
    qint64 row = 0;              // the history row's key: a larger key is a later session
    QString recordedOn;          // 记录时间, "03月07日" (or a full "2026-03-07")
    QString duration;            // 持续时间, "4:58": the time of a session without figures
    bool hasStatistics = false;  // recorded with keystroke figures
    int64_t keystrokes = 0;
    int64_t wrongKeystrokes = 0;
    double workSeconds = 0;
};

struct StudentOverview {
    QString userClass, userName, studentNumber;
    int sessions = 0;
    double practiceSeconds = 0;               // working time of every session
    std::optional<double> bestKph, latestKph;
    std::optional<double> accuracy;           // all keystrokes of the sessions with figures, percent
    std::optional<QDate> lastPractice;
};

// The date a history row was recorded on. 记录时间 holds no year, so it is the latest such
// day not after `today` (12月30日 read on 2026-01-05 is 2025-12-30; 02月29日 the last leap
// day). A full date ("2026-03-07") is taken as it is. None for a text that is neither.
std::optional<QDate> PracticeDate(const QString& recordedOn, const QDate& today);

// Seconds of a 持续时间 text "m:s" ("4:58" → 298); none for another text.
std::optional<double> DurationSeconds(const QString& duration);

// Gathers a class's sessions, in any order, and sums them up per student.
class ClassOverviewBuilder {
public:
    // `roster`: the class's students, listed first and in this order, those without a
    // session too. Students found only in the history follow, by name.
    explicit ClassOverviewBuilder(const QVector<ClassStudent>& roster);
    void add(const OverviewSession& session);
    QVector<StudentOverview> students(const QDate& today) const;

private:
    struct Sums {
        StudentOverview figures;
        int64_t keystrokes = 0, wrongKeystrokes = 0;
        qint64 latestRow = -1, latestKphRow = -1;
        QString latestRecordedOn;
    };
    Sums& sumsOf(const QString& userClass, const QString& userName);

    QVector<Sums> students_;
    int rosterCount_ = 0;
};

// When a student needs the teacher's attention.
struct AttentionThresholds {
    double minAccuracy = 95;   // percent: below it the mark shows
    int maxIdleDays = 7;       // this many days or more without practice
};

// Why a student needs attention, in the teacher's words ("正确率 93.5% 低于 95%；12 天没有练习");
// empty when they do not. A student who never practised needs it ("还没有练习过").
QString AttentionReason(const StudentOverview& student, const AttentionThresholds& thresholds, const QDate& today);
