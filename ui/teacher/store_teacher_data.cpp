#include "ui/teacher/store_teacher_data.h"

#include <QSet>
#include <algorithm>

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
    try {
        return f();
    } catch (const DatabaseError& e) {
        throw TeacherDataError(FailureText(e));
    }
}

// The history rows h of a class, in a form the index on 班级 serves on both engines (one on
// coalesce(班级, '') would serve none): a row recorded without a class belongs to the class "".
QString ClassIs(const QString& userClass, QVariantList& params)
{
    if (userClass.isEmpty())
        return QStringLiteral("(h.班级 = '' OR h.班级 IS NULL)");
    params << userClass;
    return QStringLiteral("h.班级 = ?");
}

// The rows of `table` (keyed by 历史序号) of each history row h, joined as `alias`. A class
// is a small part of a large history: its rows are fetched through the table's key for each
// of the class's history rows. The server's planner, estimating the class well, would rather
// read the whole table (1.6 million key rows for 160,000 sessions) into a hash, three times
// slower; the lateral subquery, kept apart by OFFSET 0, holds it to the key. The file's
// engine takes the plain join that way by itself.
QString JoinEach(const Database& db, const QString& table, const QString& columns, const QString& alias, bool left)
{
    if (db.isServer())
        return QStringLiteral(" %1 JOIN LATERAL (SELECT %2 FROM %3 WHERE 历史序号 = h.rowid OFFSET 0) %4 ON true")
            .arg(left ? QStringLiteral("LEFT") : QStringLiteral("INNER"), columns, table, alias);
    return QStringLiteral(" %1 JOIN %2 %3 ON %3.历史序号 = h.rowid")
        .arg(left ? QStringLiteral("LEFT") : QStringLiteral("INNER"), table, alias);
}

}   // namespace

StoreTeacherData::StoreTeacherData(const Database& db, const QString& teacherPassword, Clock& clock, QObject* parent)
    : TeacherData(parent), db_(db), password_(teacherPassword), clock_(clock)
{
}

QDateTime StoreTeacherData::now() const
{
    return WallDateTime(clock_);
}

QStringList StoreTeacherData::classes()
{
    return guarded([&] {
        QStringList c;
        db_.queryEach(QStringLiteral("SELECT DISTINCT coalesce(班级, '') FROM 用户"), {}, [&](const Row& r) {
            c << r.at(0).toString();
            return true;
        });
        std::sort(c.begin(), c.end());
        return c;
    });
}

QVector<ClassStudent> StoreTeacherData::classStudents(const QString& userClass)
{
    return guarded([&] {
        QVector<ClassStudent> students;
        db_.queryEach(QStringLiteral("SELECT coalesce(班级, ''), coalesce(姓名, ''), coalesce(学号, '') FROM 用户 "
                                     "WHERE coalesce(班级, '') = ? ORDER BY rowid"),
                      {userClass}, [&](const Row& r) {
                          students << ClassStudent{r.at(0).toString(), r.at(1).toString(), r.at(2).toString()};
                          return true;
                      });
        return students;
    });
}

void StoreTeacherData::readClassSessions(const QString& userClass,
                                         const std::function<void(const OverviewSession&)>& onSession)
{
    guarded([&] {
        const bool figures = SessionStatsTablesExist(db_);
        QVariantList params;
        const QString where = ClassIs(userClass, params) + QStringLiteral(" AND coalesce(h.记录时间, '') <> ''");
        const QString sql =
            figures ? QStringLiteral("SELECT h.rowid, coalesce(h.班级, ''), coalesce(h.姓名, ''), h.记录时间, h.持续时间, "
                                     "s.击键数, s.错键数, s.练习秒数 FROM 历史记录 h") +
                          JoinEach(db_, QStringLiteral("会话统计"), QStringLiteral("击键数, 错键数, 练习秒数"),
                                   QStringLiteral("s"), true) +
                          QStringLiteral(" WHERE ") + where
                    : QStringLiteral("SELECT h.rowid, coalesce(h.班级, ''), coalesce(h.姓名, ''), h.记录时间, h.持续时间 "
                                     "FROM 历史记录 h WHERE ") + where;
        db_.queryEach(sql, params, [&](const Row& r) {
            OverviewSession s;
            s.row = r.at(0).toLongLong();
            s.userClass = r.at(1).toString();
            s.userName = r.at(2).toString();
            s.recordedOn = r.at(3).toString();
            s.duration = r.at(4).toString();
            s.hasStatistics = figures && r.at(5).isValid() && !r.at(5).isNull();
            if (s.hasStatistics) {
                s.keystrokes = r.at(5).toLongLong();
                s.wrongKeystrokes = r.at(6).toLongLong();
                s.workSeconds = r.at(7).toDouble();
            }
            onSession(s);
            return true;
        });
    });
}

KeypadCounts StoreTeacherData::classKeyCounts(const QString& userClass)
{
    return guarded([&] {
        KeypadCounts counts{};
        if (!SessionStatsTablesExist(db_))
            return counts;
        QVariantList params;
        db_.queryEach(QStringLiteral("SELECT k.按键, sum(k.击键数), sum(k.错误数) FROM 历史记录 h") +
                          JoinEach(db_, QStringLiteral("按键统计"), QStringLiteral("按键, 击键数, 错误数"),
                                   QStringLiteral("k"), false) +
                          QStringLiteral(" WHERE ") + ClassIs(userClass, params) + QStringLiteral(" GROUP BY k.按键"),
                      params, [&](const Row& r) {
                          const PadKey key = PadKeyFromName(r.at(0).toString());
                          if (key != PadKey::Count)
                              counts[size_t(key)] = {r.at(1).toLongLong(), r.at(2).toLongLong()};
                          return true;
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
    QVector<AccountSlip> slips;
    guarded([&] {
        slips.clear();
        InWriteTransaction(db_, [&] {
            QSet<QString> names;
            for (const RosterEntry& e : ReadRoster(db_))
                names.insert(e.userName);
            for (NewUser u : students) {
                u.userClass = TrimmedRosterText(u.userClass);
                u.userName = TrimmedRosterText(u.userName);
                u.studentNumber = TrimmedRosterText(u.studentNumber);
                if (!IsAcceptableNewUser(u))
                    throw TeacherDataError(QStringLiteral("“%1”不能作为姓名，名单没有改动。").arg(u.userName));
                if (names.contains(u.userName))
                    throw TeacherDataError(QStringLiteral("名单中已有“%1”，名单没有改动。").arg(u.userName));
                names.insert(u.userName);
                if (db_.isServer()) {
                    // The account comes with the roster row; the first password is shown once, on the slip.
                    const QString password = FirstPassword();
                    if (AddStudentAccount(db_, u, password).result != AddUserResult::Added)
                        throw TeacherDataError(QStringLiteral("名单中已有“%1”，名单没有改动。").arg(u.userName));
                    slips << AccountSlip{u.userClass, u.userName, u.studentNumber, password};
                } else if (!InsertRosterRow(db_, u)) {
                    throw TeacherDataError(QStringLiteral("名单中已有“%1”，名单没有改动。").arg(u.userName));
                }
            }
        });
    });
    return slips;
}

bool StoreTeacherData::hasAccounts() const { return db_.isServer(); }

namespace {
// The account of a student on the roster; TeacherDataError when there is none.
StudentAccount AccountOf(const Database& db, const Student& student)
{
    for (const StudentAccount& a : ReadStudentAccounts(db))
        if (!a.removed && a.userName == student.userName && a.userClass == student.userClass)
            return a;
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
        db_.queryEach(QStringLiteral("SELECT coalesce(标题, '') FROM 数据块 ORDER BY 序号"), {}, [&](const Row& r) {
            titles << r.at(0).toString();
            return true;
        });
        return titles;
    });
}

QVector<Exam> StoreTeacherData::exams()
{
    return guarded([&] { return ReadExams(db_); });
}

qint64 StoreTeacherData::createExam(const Exam& exam)
{
    Exam e = exam;
    e.id = 0;
    const qint64 id = guarded([&] { return SaveExam(db_, password_, e, now()); });
    emit examsChanged();
    return id;
}

void StoreTeacherData::updateExam(const Exam& exam)
{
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
    guarded([&] { WriteClassFocus(db_, userClass, pairs); });
}
