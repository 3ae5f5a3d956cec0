/*
 * An in-memory TeacherData for tests: students, sessions, per-class counts and focus pairs, exams
 * and their entries, acts and reports, all in public fields that tests fill directly. Most
 * overridden calls run check first, which throws failWith as a TeacherDataError when it is set.
 * Changes to an exam go through draft(), which throws unless the exam is still a draft, so
 * updating, deleting and opening work only on drafts; closeExam works only on an open exam.
 * Changes to exams emit examsChanged, reports emit progressReported, and now stamps openings,
 * closings and acts.
 */
#pragma once
// The teacher's data held in memory, with the rules a store keeps (drafts alone change, an
// exam opens once and closes for good, the roster's names stay unique, all or nothing), a
// clock of its own standing for the server's, and a switch that makes every call fail.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

#include "drill_names.h"
#include "ui/teacher/teacher_data.h"

class MemoryTeacherData final : public TeacherData {
public:
    MemoryTeacherData() { drills = ProgramDrills(); }
    QVector<ClassStudent> students;
    QVector<OverviewSession> sessions;
    QHash<QString, KeypadCounts> keyCounts;   // per class
    QHash<QString, std::vector<StudentMeasures>> pairMeasures;   // per class
    QHash<QString, std::vector<KeyPair>> focus;                  // per class
    QStringList blockTitles{QStringLiteral("传票一")};
    // createExam prepends each new exam, which keeps this order.
    QVector<Exam> examList;                   // newest first
    QHash<qint64, QVector<ExamEntry>> entries;
    QHash<qint64, QVector<ExamAct>> acts;
    QHash<qint64, QVector<ProgressReport>> reports;
    // This stands for the server's clock, and a test moves it to change what later calls stamp.
    QDateTime now{QDate(2026, 3, 20), QTime(9, 0)};
    bool live = true;
    std::optional<QString> failWith;          // every call throws this when set
    // Counts readClassSessions calls, so a test can tell whether a view read the sessions again.
    int sessionReads = 0;

    void addStudent(const QString& userClass, const QString& userName, const QString& number = {})
    {
        students << ClassStudent{userClass, userName, number};
    }
    // A trainer's report, as the server's notification brings it.
    void report(const ProgressReport& r)
    {
        reports[r.examId] << r;
        emit progressReported(r);
    }
    // The pointer points into examList and stays valid only until that list next changes.
    Exam* find(qint64 id)
    {
        for (Exam& e : examList)
            if (e.id == id)
                return &e;
        return nullptr;
    }

    std::vector<StudentMeasures> classPairMeasures(const QString& userClass) override
    {
        check();
        return pairMeasures.value(userClass);
    }
    std::vector<KeyPair> classFocus(const QString& userClass) override
    {
        check();
        return focus.value(userClass);
    }
    void setClassFocus(const QString& userClass, const std::vector<KeyPair>& pairs) override
    {
        check();
        // An empty list removes the class, so classFocus then returns an empty vector, just as for
        // a class never set.
        if (pairs.empty())
            focus.remove(userClass);
        else
            focus[userClass] = pairs;
    }

    // Each class appears once, and the list is sorted.
    QStringList classes() override
    {
        check();
        QStringList c;
        for (const ClassStudent& s : students)
            if (!c.contains(s.userClass))
                c << s.userClass;
        std::sort(c.begin(), c.end());
        return c;
    }
    QVector<ClassStudent> classStudents(const QString& userClass) override
    {
        check();
        QVector<ClassStudent> c;
        for (const ClassStudent& s : students)
            if (s.userClass == userClass)
                c << s;
        return c;
    }
    void readClassSessions(const QString& userClass,
                           const std::function<void(const OverviewSession&)>& onSession) override
    {
        check();
        ++sessionReads;
        for (const OverviewSession& s : sessions)
            if (s.userClass == userClass)
                onSession(s);
    }
    KeypadCounts classKeyCounts(const QString& userClass) override
    {
        check();
        return keyCounts.value(userClass);
    }
    QVector<RosterEntry> roster() override
    {
        check();
        QVector<RosterEntry> r;
        for (const ClassStudent& s : students)
            r << RosterEntry{s.userClass, s.userName};
        return r;
    }
    // The first pass checks every new name against the roster and against the names before it,
    // before anything is added. Adding A, B, A throws at the second A and leaves students
    // unchanged. No account slips are returned.
    QVector<AccountSlip> addStudents(const QVector<NewUser>& added) override
    {
        check();
        QSet<QString> names;
        for (const ClassStudent& s : students)
            names.insert(s.userName);
        for (const NewUser& u : added) {
            if (names.contains(u.userName))
                throw TeacherDataError(QStringLiteral("名单中已有“%1”，名单没有改动。").arg(u.userName));
            names.insert(u.userName);
        }
        for (const NewUser& u : added)
            students << ClassStudent{u.userClass, u.userName, u.studentNumber};
        return {};
    }
    QStringList dataBlockTitles() override
    {
        check();
        return blockTitles;
    }
    QVector<Exam> exams() override
    {
        check();
        return examList;
    }
    // The new id is one more than the highest existing id, or 1 when there are none; ids 3 and 7
    // give 8. The state and times supplied are replaced with a fresh draft.
    qint64 createExam(const Exam& exam) override
    {
        check();
        Exam e = exam;
        e.id = 1;
        for (const Exam& x : examList)
            e.id = std::max(e.id, x.id + 1);
        e.state = ExamState::Draft;
        e.openedAt = e.closedAt = {};
        examList.prepend(e);
        emit examsChanged();
        return e.id;
    }
    // Every field is replaced with the caller's values except the state, which stays draft.
    void updateExam(const Exam& exam) override
    {
        Exam& e = draft(exam.id);
        const ExamState state = e.state;
        e = exam;
        e.state = state;
        emit examsChanged();
    }
    // Bands may change only after the exam has left draft, that is while it is open or closed.
    void setExamBands(qint64 examId, const GradeBands& bands) override
    {
        check();
        Exam* e = find(examId);
        if (!e || e->state == ExamState::Draft)
            throw TeacherDataError(QStringLiteral("这场考试还没有开考（草稿请直接修改），或者已被删除。"));
        e->bands = bands;
        emit examsChanged();
    }
    void deleteExam(qint64 examId) override
    {
        draft(examId);
        examList.removeIf([&](const Exam& e) { return e.id == examId; });
        emit examsChanged();
    }
    void openExam(qint64 examId) override
    {
        Exam& e = draft(examId);
        e.state = ExamState::Open;
        e.openedAt = now;
        emit examsChanged();
    }
    void closeExam(qint64 examId) override
    {
        check();
        Exam* e = find(examId);
        if (!e || e->state != ExamState::Open)
            throw TeacherDataError(QStringLiteral("这场考试没有在进行。"));
        e->state = ExamState::Closed;
        e->closedAt = now;
        emit examsChanged();
    }
    QVector<ExamEntry> examEntries(qint64 examId) override
    {
        check();
        return entries.value(examId);
    }
    void allowRetake(qint64 examId, const QString& userName) override
    {
        check();
        acts[examId] << ExamAct{userName, ExamAct::Kind::Retake, 0, now};
        emit examsChanged();
    }
    // Only an interrupted entry with this name and attempt is removed. If there is none, it throws
    // before any act is recorded.
    void voidAttempt(qint64 examId, const QString& userName, int attempt) override
    {
        check();
        const auto voided = entries[examId].removeIf([&](const ExamEntry& e) {
            return e.userName == userName && e.attempt == attempt && e.state == AttemptState::Interrupted;
        });
        if (voided == 0)
            throw TeacherDataError(QStringLiteral("只能作废中断了的考试（开始后没有交卷，而考试时间已过或考试已结束）。"));
        acts[examId] << ExamAct{userName, ExamAct::Kind::Void, attempt, now};
        emit examsChanged();
    }
    QVector<ExamAct> examActs(qint64 examId) override
    {
        check();
        return acts.value(examId);
    }
    QVector<ProgressReport> boardSnapshot(qint64 examId) override
    {
        check();
        return reports.value(examId);
    }
    bool reportsLive() const override { return live; }

private:
    // Throws when failWith is set, so any call that runs this fails.
    void check() const
    {
        if (failWith)
            throw TeacherDataError(*failWith);
    }
    // This holds the rule that only drafts change: it throws for a missing exam and for one
    // already opened or closed.
    Exam& draft(qint64 id)
    {
        check();
        Exam* e = find(id);
        if (!e || e->state != ExamState::Draft)
            throw TeacherDataError(QStringLiteral("这场考试已经开始，不能再修改。"));
        return *e;
    }
};
