#pragma once
// The teacher's data on the practice file or the class server: the TeacherData the console
// uses outside the tests. It holds the teacher password given at the door, for the server's
// functions, which check it again for each change.
#include "ui/teacher/teacher_data.h"

class Clock;
class Database;

class StoreTeacherData final : public TeacherData {
    Q_OBJECT
public:
    // `db` stays open while this lives; `clock` stands for the server's on the practice file.
    StoreTeacherData(const Database& db, const QString& teacherPassword, Clock& clock, QObject* parent = nullptr);

    QStringList classes() override;
    QVector<ClassStudent> classStudents(const QString& userClass) override;
    void readClassSessions(const QString& userClass,
                           const std::function<void(const OverviewSession&)>& onSession) override;
    KeypadCounts classKeyCounts(const QString& userClass) override;
    std::vector<StudentMeasures> classPairMeasures(const QString& userClass) override;
    std::vector<KeyPair> classFocus(const QString& userClass) override;
    void setClassFocus(const QString& userClass, const std::vector<KeyPair>& pairs) override;
    QVector<RosterEntry> roster() override;
    QVector<AccountSlip> addStudents(const QVector<NewUser>& students) override;
    bool hasAccounts() const override;
    AccountSlip resetPassword(const Student& student) override;
    void removeStudent(const Student& student) override;
    QVector<AccountSlip> makeMissingAccounts() override;
    QStringList dataBlockTitles() override;
    QVector<Exam> exams() override;
    qint64 createExam(const Exam& exam) override;
    void updateExam(const Exam& exam) override;
    void deleteExam(qint64 examId) override;
    void setExamBands(qint64 examId, const GradeBands& bands) override;
    void openExam(qint64 examId) override;
    void closeExam(qint64 examId) override;
    QVector<ExamEntry> examEntries(qint64 examId) override;
    void allowRetake(qint64 examId, const QString& userName) override;
    void voidAttempt(qint64 examId, const QString& userName, int attempt) override;
    QVector<ExamAct> examActs(qint64 examId) override;
    QVector<ProgressReport> boardSnapshot(qint64 examId) override;
    bool reportsLive() const override { return live_; }

    // Raises progressReported for a report that arrived (from the server's notifications).
    void takeReport(const ProgressReport& report) { emit progressReported(report); }
    // Raises examsChanged for a change made on another PC.
    void takeExamChange() { emit examsChanged(); }
    void setReportsLive(bool live) { live_ = live; }

private:
    QDateTime now() const;

    const Database& db_;
    QString password_;
    Clock& clock_;
    bool live_ = false;
};
