#pragma once
// Everything the teacher's console reads and writes, behind one small interface: the local
// file, the class server and the tests' memory each provide it. The window never sees SQL,
// a connection or the teacher's password: an implementation that needs the password for
// its writes was given it before the window opened.
//
// Every call may throw TeacherDataError, whose text the window shows as it stands: the
// store failed (then its own message says what to do), or the store's rules refused (an
// exam that is no longer a draft, a name added meanwhile). A refused write changes nothing.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <stdexcept>

#include "core/exam/class_overview.h"
#include "core/exam/exam.h"
#include "core/exam/exam_results.h"
#include "core/exam/live_board.h"
#include "core/key_pairs.h"
#include "print/pdf_documents.h"
#include "store/roster_store.h"
#include "ui/stats/student_statistics.h"

class TeacherDataError : public std::runtime_error {
public:
    explicit TeacherDataError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    // In the user's words, in Chinese.
    const QString& message() const { return message_; }

private:
    QString message_;
};

class TeacherData : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // ---- the classes and their practice ----

    // Every class on the roster, sorted.
    virtual QStringList classes() = 0;
    // The class's students in the roster's order, with their student numbers.
    virtual QVector<ClassStudent> classStudents(const QString& userClass) = 0;
    // Every dated history row of the class's students with its figures, in any order.
    virtual void readClassSessions(const QString& userClass,
                                   const std::function<void(const OverviewSession&)>& onSession) = 0;
    // Every keypad key's presses and errors over all the class's sessions.
    virtual KeypadCounts classKeyCounts(const QString& userClass) = 0;

    // ---- the teacher's pairs (the range 教师指定) ----

    // Every student's key pair measures in the class, for the class's weakest pairs.
    virtual std::vector<StudentMeasures> classPairMeasures(const QString& userClass) = 0;
    // The pairs the teacher chose for the class; none when none.
    virtual std::vector<KeyPair> classFocus(const QString& userClass) = 0;
    // Sets them (at most three); none takes the choice back.
    virtual void setClassFocus(const QString& userClass, const std::vector<KeyPair>& pairs) = 0;

    // ---- the roster ----

    // The whole roster (every class): a name is unique across it.
    virtual QVector<RosterEntry> roster() = 0;
    // Adds every student or none: when one of them can no longer be added (a name added
    // meanwhile), nothing is written and the error names the student. On the class server
    // each gets an account with a generated first password: their slips, to print and hand
    // out (none on the practice file, where a name is picked without a password).
    virtual QVector<AccountSlip> addStudents(const QVector<NewUser>& students) = 0;
    // Whether the students log in with accounts of their own (the class server).
    virtual bool hasAccounts() const { return false; }
    // A new first password for the student (their new slip), to be changed at the next login.
    virtual AccountSlip resetPassword(const Student& student)
    {
        Q_UNUSED(student);
        throw TeacherDataError(QStringLiteral("只有班级服务器上的学生才有密码。"));
    }
    // Removes the student: off the roster, unable to log in; their results stay, marked.
    virtual void removeStudent(const Student& student)
    {
        Q_UNUSED(student);
        throw TeacherDataError(QStringLiteral("只有班级服务器上的学生账号可以这样移除。"));
    }
    // Accounts for the students on the roster who have none yet (copied from a PC's file, or
    // from before accounts existed): their slips.
    virtual QVector<AccountSlip> makeMissingAccounts() { return {}; }

    // ---- exams ----

    // The program's drills, which an exam may be set in, with what each takes.
    DrillList drills;

    // The titles of the stored data blocks, for the voucher drill's exams.
    virtual QStringList dataBlockTitles() = 0;
    // Every exam, the newest first.
    virtual QVector<Exam> exams() = 0;
    // Stores a new exam as a draft; returns its number.
    virtual qint64 createExam(const Exam& exam) = 0;
    // Changes a draft's description (not its state or times).
    virtual void updateExam(const Exam& exam) = 0;
    // Deletes a draft.
    virtual void deleteExam(qint64 examId) = 0;
    // Corrects the grade bands of an exam opened or closed: its results are graded with them.
    virtual void setExamBands(qint64 examId, const GradeBands& bands) = 0;
    // Opens a draft for its class, or closes an open exam for good; the store's clock (the
    // server's, never a trainer's) sets openedAt and closedAt.
    virtual void openExam(qint64 examId) = 0;
    virtual void closeExam(qint64 examId) = 0;
    // Every attempt of the exam begun, each with its state (handed in, typing, interrupted).
    virtual QVector<ExamEntry> examEntries(qint64 examId) = 0;
    // One more attempt for a student of an open exam (允许重考); an interrupted attempt taken
    // out of the count and the results (作废). Each is kept and listed by examActs.
    virtual void allowRetake(qint64 examId, const QString& userName) = 0;
    virtual void voidAttempt(qint64 examId, const QString& userName, int attempt) = 0;
    virtual QVector<ExamAct> examActs(qint64 examId) = 0;

    // ---- the live board ----

    // The newest progress report of each student's newest attempt of the exam, and each
    // finished attempt's last one, so that a board opened late shows all that happened.
    virtual QVector<ProgressReport> boardSnapshot(qint64 examId) = 0;
    // Whether progressReported() is raised as trainers report (a class server); without it
    // (a single PC's file) the board shows what is recorded when it is asked again.
    virtual bool reportsLive() const = 0;
    // Whether the live feed is cut off (the listening connection broke and is not back yet):
    // the board says so, and reads what is recorded once it returns.
    bool liveFeedLost() const { return feedLost_; }
    void setLiveFeedLost(bool lost)
    {
        if (lost == feedLost_)
            return;
        feedLost_ = lost;
        emit liveFeedChanged();
    }

signals:
    // A trainer's report arrived (raised on the GUI thread).
    void progressReported(const ProgressReport& report);
    // An exam was created, changed, opened or closed, or an entry was recorded, here or on
    // another PC.
    void examsChanged();
    // The live feed was cut off or came back (liveFeedLost()).
    void liveFeedChanged();

private:
    bool feedLost_ = false;
};
