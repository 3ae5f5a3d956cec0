/*
 * Implements the console's TeacherData on the store functions: each method passes the database,
 * and for exam changes also the stored teacher password and the clock's current time, to a store
 * call. Every call runs inside guarded, so a DatabaseError reaches the console as a
 * TeacherDataError worded by FailureText. Methods that change exams emit examsChanged only after
 * the store call returns; a thrown error skips the signal.
 */
#include "ui/teacher/store_teacher_data.h"

#include "core/clock.h"
#include "store/account_store.h"
#include "store/data_block_store.h"
#include "store/database.h"
#include "store/database_failure.h"
#include "store/exam_store.h"
#include "store/key_measures_store.h"
#include "store/roster_store.h"
#include "store/session_stats_store.h"

namespace {

// Runs a store call; a failure becomes the console's error, in the user's words.
template <typename F>
auto guarded(F&& f) -> decltype(f())
{
    // The return type follows the lambda's, so this serves calls that return nothing as well as
    // those returning a value; only DatabaseError is translated, and any other exception passes
    // through unchanged.
    try {
        return f();
    } catch (const DatabaseError& e) {
        throw TeacherDataError(FailureText(e));
    }
}

}   // namespace

StoreTeacherData::StoreTeacherData(const Database& db, const QString& teacherPassword, Clock& clock, QObject* parent)
    : TeacherData(parent), db_(db), password_(teacherPassword), clock_(clock)
{
}

// Every dated store call below takes its time from here, through the injected clock.
QDateTime StoreTeacherData::now() const
{
    return WallDateTime(clock_);
}

QStringList StoreTeacherData::classes()
{
    return guarded([&] { return ReadRosterClasses(db_); });
}

QVector<ClassStudent> StoreTeacherData::classStudents(const QString& userClass)
{
    return guarded([&] { return ReadClassStudents(db_, userClass); });
}

void StoreTeacherData::readClassSessions(const QString& userClass,
                                         const std::function<void(const OverviewSession&)>& onSession)
{
    guarded([&] { ReadClassSessions(db_, userClass, onSession); });
}

KeypadCounts StoreTeacherData::classKeyCounts(const QString& userClass)
{
    return guarded([&] {
        // Counts start value-initialised to zero, so a key that ReadClassKeys does not report
        // stays at zero pressed and zero wrong.
        KeypadCounts counts{};
        ReadClassKeys(db_, userClass, [&](PadKey key, int64_t pressed, int64_t wrong) {
            // Stored at the key's enum value as index, so KeypadCounts needs a slot for every
            // PadKey that can be reported.
            counts[size_t(key)] = {pressed, wrong};
        });
        return counts;
    });
}

QVector<RosterEntry> StoreTeacherData::roster()
{
    return guarded([&] { return ReadRoster(db_); });
}

QVector<AccountSlip> StoreTeacherData::addStudents(const QVector<NewUser>& students)
{
    // AddUsers is given a copy of the input; the slips below read class, name and number from this
    // copy.
    QVector<NewUser> added = students;
    const AddUsersResult r = guarded([&] { return AddUsers(db_, added); });
    // A bad or duplicate name comes back as a result, not as a database error, and becomes the
    // console's error naming the refused entry.
    if (r.result == AddUserResult::BadName)
        throw TeacherDataError(QStringLiteral("“%1”不能作为姓名，名单没有改动。").arg(r.refusedName));
    if (r.result == AddUserResult::Duplicate)
        throw TeacherDataError(QStringLiteral("名单中已有“%1”，名单没有改动。").arg(r.refusedName));
    QVector<AccountSlip> slips;
    // One slip per first password, paired by index: the i-th password belongs to added[i].
    for (int i = 0; i < r.firstPasswords.size(); ++i)
        slips << AccountSlip{added[i].userClass, added[i].userName, added[i].studentNumber, r.firstPasswords[i]};
    return slips;
}

bool StoreTeacherData::hasAccounts() const { return db_.isServer(); }

namespace {
// The account of a student on the roster; TeacherDataError when there is none.
StudentAccount AccountOf(const Database& db, const Student& student)
{
    // Matches name and class among accounts that are not removed and returns the first match, so a
    // removed account of the same name is skipped.
    for (const StudentAccount& a : ReadStudentAccounts(db))
        if (!a.removed && a.userName == student.userName && a.userClass == student.userClass)
            return a;
    // TeacherDataError is not a DatabaseError, so when thrown inside guarded's lambda it passes
    // out unchanged.
    throw TeacherDataError(QStringLiteral("%1 还没有账号：请先为名单上没有账号的学生生成账号。").arg(student.userName));
}
}   // namespace

AccountSlip StoreTeacherData::resetPassword(const Student& student)
{
    return guarded([&] {
        const StudentAccount a = AccountOf(db_, student);
        const QString password = FirstPassword();
        ResetStudentPassword(db_, a.id, password);
        return AccountSlip{a.userClass, a.userName, a.studentNumber, password};
    });
}

void StoreTeacherData::removeStudent(const Student& student)
{
    guarded([&] { RemoveStudentAccount(db_, AccountOf(db_, student).id); });
}

QVector<AccountSlip> StoreTeacherData::makeMissingAccounts()
{
    return guarded([&] {
        QVector<AccountSlip> slips;
        // All missing accounts are made in one write transaction; slips is cleared at the start of
        // the body, so it holds only the slips of the last run of the body.
        InWriteTransaction(db_, [&] {
            slips.clear();
            for (const RosterRowWithoutAccount& r : ReadRosterRowsWithoutAccount(db_)) {
                const QString password = FirstPassword();
                MakeStudentAccount(db_, r.row, password);
                slips << AccountSlip{r.userClass, r.userName, r.studentNumber, password};
            }
        });
        return slips;
    });
}

QStringList StoreTeacherData::dataBlockTitles()
{
    return guarded([&] {
        QStringList titles;
        for (const DataBlockTitle& t : DataBlockStore(db_).titleRows())
            titles << t.title;
        return titles;
    });
}

QVector<Exam> StoreTeacherData::exams()
{
    return guarded([&] { return ReadExams(db_); });
}

qint64 StoreTeacherData::createExam(const Exam& exam)
{
    // A copy with id zero makes SaveExam store a new exam and return its id, whatever id the
    // caller's exam carried.
    Exam e = exam;
    e.id = 0;
    const qint64 id = guarded([&] { return SaveExam(db_, password_, e, now()); });
    emit examsChanged();
    return id;
}

void StoreTeacherData::updateExam(const Exam& exam)
{
    // Id zero means the exam was never saved, and SaveExam would then create it, so an update is
    // refused here before any store call.
    if (exam.id == 0)
        throw TeacherDataError(QStringLiteral("这场考试还没有保存。"));
    guarded([&] { SaveExam(db_, password_, exam, now()); });
    emit examsChanged();
}

void StoreTeacherData::deleteExam(qint64 examId)
{
    guarded([&] { DeleteExam(db_, password_, examId); });
    emit examsChanged();
}

void StoreTeacherData::setExamBands(qint64 examId, const GradeBands& bands)
{
    guarded([&] { SetExamBands(db_, password_, examId, bands); });
    emit examsChanged();
}

void StoreTeacherData::openExam(qint64 examId)
{
    guarded([&] { OpenExam(db_, password_, examId, now()); });
    emit examsChanged();
}

void StoreTeacherData::closeExam(qint64 examId)
{
    guarded([&] { CloseExam(db_, password_, examId, now()); });
    emit examsChanged();
}

QVector<ExamEntry> StoreTeacherData::examEntries(qint64 examId)
{
    return guarded([&] { return ReadExamAttempts(db_, examId, now()); });
}

void StoreTeacherData::allowRetake(qint64 examId, const QString& userName)
{
    guarded([&] { AllowRetake(db_, password_, examId, userName, now()); });
    emit examsChanged();
}

void StoreTeacherData::voidAttempt(qint64 examId, const QString& userName, int attempt)
{
    guarded([&] { VoidAttempt(db_, password_, examId, userName, attempt, now()); });
    emit examsChanged();
}

QVector<ExamAct> StoreTeacherData::examActs(qint64 examId)
{
    return guarded([&] { return ReadExamActs(db_, examId); });
}

QVector<ProgressReport> StoreTeacherData::boardSnapshot(qint64 examId)
{
    return guarded([&] {
        const std::optional<Exam> exam = ReadExam(db_, examId);
        // The board needs the exam's minutes; when the exam is not found, zero minutes is passed.
        return BoardSnapshot(examId, ReadExamAttempts(db_, examId, now()), exam ? exam->settings.minutes : 0);
    });
}

std::vector<StudentMeasures> StoreTeacherData::classPairMeasures(const QString& userClass)
{
    return guarded([&] { return ReadClassMeasures(db_, userClass); });
}

std::vector<KeyPair> StoreTeacherData::classFocus(const QString& userClass)
{
    return guarded([&] { return ReadClassFocus(db_, userClass); });
}

void StoreTeacherData::setClassFocus(const QString& userClass, const std::vector<KeyPair>& pairs)
{
    // Unlike the exam changes, writing the class focus emits no signal.
    guarded([&] { WriteClassFocus(db_, userClass, pairs); });
}
