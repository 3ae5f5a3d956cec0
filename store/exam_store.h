#pragma once
// Exams and their entries (tables 考试 and 考试成绩), and the teacher password, on both
// engines. On the class server every change goes through the server's own functions: the
// trainers' role may read the tables but never write them, the teacher's changes need the
// teacher password, and a student's entry is checked there against the exam's class, its
// attempts and the server's clock. On the practice file (one PC) the same rules run here,
// with this PC's clock. Each engine has its own class behind these functions (PracticeFileExams,
// ServerExams), picked from the engine of the Database handed in (store/engine_choice.h).
#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

#include "core/exam/exam.h"
#include "core/exam/exam_results.h"
#include "core/exam/exam_session.h"

class Database;

// ---- the teacher password ----

// Whether a teacher password has been set.
bool TeacherPasswordIsSet(const Database& db);
// Whether `password` is the one set (false when none is).
bool TeacherPasswordMatches(const Database& db, const QString& password);
// Sets the practice file's teacher password (a salted, slow hash; never the text itself).
// The class server's is set by its set-up (SetTeacherPassword). Throws DatabaseError.
void SetLocalTeacherPassword(const Database& db, const QString& password);

// ---- the teacher's side (the password is checked again by the server for each change) ----

// Every exam, the newest first.
QVector<Exam> ReadExams(const Database& db);
std::optional<Exam> ReadExam(const Database& db, qint64 examId);
// Stores a new exam as a draft (exam.id 0) or changes a draft; returns its number.
// A refused change (an exam that is no longer a draft) throws DatabaseError ExamRefused.
qint64 SaveExam(const Database& db, const QString& teacherPassword, const Exam& exam, const QDateTime& now);
void DeleteExam(const Database& db, const QString& teacherPassword, qint64 examId);
// Corrects the grade bands of an exam that has been opened (a draft changes through SaveExam);
// its results are graded with them from then on. Throws DatabaseError (ExamRefused for a
// draft or an exam that is no more, RowRefused for bands that cannot be used).
void SetExamBands(const Database& db, const QString& teacherPassword, qint64 examId, const GradeBands& bands);
// Opens a draft, or closes an open exam, by the store's clock (`now` for the file).
void OpenExam(const Database& db, const QString& teacherPassword, qint64 examId, const QDateTime& now);
void CloseExam(const Database& db, const QString& teacherPassword, qint64 examId, const QDateTime& now);
// Every finished attempt of the exam, in the order they were handed in.
QVector<ExamEntry> ReadExamEntries(const Database& db, qint64 examId);
// Every attempt begun and not yet handed in, with what its trainer last reported (typing, or
// interrupted once the exam is closed or the attempt's time and a minute more are over by
// the store's clock: the server's own, `now` for the file).
QVector<ExamEntry> ReadUnfinishedAttempts(const Database& db, qint64 examId, const QDateTime& now);
// Both: every attempt begun, handed in or not, each with its state.
QVector<ExamEntry> ReadExamAttempts(const Database& db, qint64 examId, const QDateTime& now);

// What the teacher does about one student's attempts, kept and shown with the results:
// one more attempt of an open exam (允许重考), or an interrupted attempt (begun, never handed
// in, its time over or the exam closed) taken out of the count and the results (作废).
// Refused (ExamRefused) otherwise; the teacher password is checked as for every change.
void AllowRetake(const Database& db, const QString& teacherPassword, qint64 examId, const QString& userName,
                 const QDateTime& now);
void VoidAttempt(const Database& db, const QString& teacherPassword, qint64 examId, const QString& userName,
                 int attempt, const QDateTime& now);
QVector<ExamAct> ReadExamActs(const Database& db, qint64 examId);

// ---- the student's side ----

// The open exams of a class, the newest first.
QVector<Exam> OpenExamsOf(const Database& db, const QString& userClass);
// How many attempts the student has begun (a voided one not counted).
int AttemptsTaken(const Database& db, qint64 examId, const QString& userName);
// How many the student may begin: the exam's, and one more for each retake allowed.
int AttemptsAllowed(const Database& db, qint64 examId, const QString& userName);
// What a student may be offered now: the class's open exams, and for each its attempts taken
// and allowed and whether the data block it is set on is in the store. One read, so that the
// class server's worker can make it while the window goes on.
struct ExamOffersRead {
    bool read = false;          // false: the store did not answer, nothing is known
    QVector<Exam> open;         // every open exam of the class, the newest first
    QVector<ExamOffer> offers;  // the same, with the student's attempts
};
ExamOffersRead ReadExamOffers(const Database& db, const QString& userClass, const QString& userName);
// Begins the student's next attempt and returns its number (from 1). Refused (DatabaseError
// ExamRefused, with the reason in Chinese) when the exam is not open, is for another class
// than the student's own on the roster, or has no attempt left.
int BeginExamAttempt(const Database& db, qint64 examId, const QString& userClass, const QString& userName,
                     const QDateTime& now);

// A finished attempt, as a trainer hands it in.
// Records the attempt's figures, once: false when this hand-in (its session id) is recorded
// already. Refused (ExamRefused) for an attempt never begun, one handed in already or voided,
// or figures that cannot be (longer than the exam's time, more errors than keys). The server
// also takes the time worked from its own clock and refuses more than it saw; it takes a
// hand-in up to 30 minutes after the close (marked 迟交) and keeps every refusal of a begun
// attempt with its reason, shown in the results as 未收.
bool HandInExamAttempt(const Database& db, const ExamHandIn& handIn, const QDateTime& now);
