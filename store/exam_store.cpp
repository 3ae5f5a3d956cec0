/*
 * Keeps the exams, their attempts, the teacher's retakes and voidings, and the practice file's
 * teacher password. Each public function builds, through examsOn, the class for the connection's
 * engine and makes one call on it. The shared reads live in ExamStore, while each change has two
 * forms. PracticeFileExams checks every rule itself inside write transactions, with the caller's
 * clock and integer millisecond times; ServerExams hands the same step to a server function that
 * checks password and rules with the server's clock. An exam's 状态 runs 0 (draft, editable and
 * deletable), 1 (open, attempts may begin), 2 (closed).
 */
#include "store/exam_store.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include "store/database.h"
#include "store/database_failure.h"
#include "store/data_block_store.h"
#include "store/engine_choice.h"
#include "store/practice_schema.h"

namespace {

// The exam's columns as ReadExams reads them, in rowFromExam's order after 序号.
const QString kExamColumns = QStringLiteral(
    "名称, 班级, 练习, 范围, 整数位数, 小数位数, 分钟, 数据块, 游戏模式, 关数, 次数, "
    "优秀速度, 优秀正确率, 良好速度, 良好正确率, 及格速度, 及格正确率");

// An invalid or NULL cell gives a null QDateTime, so an attempt not handed in has no finishedAt. A
// number is read as UTC milliseconds and shown in local time.
QDateTime timeOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    return QDateTime::fromMSecsSinceEpoch(v.toLongLong(), Qt::UTC).toLocalTime();
}

// The 17 values follow kExamColumns one for one: the 11 settings, then speed and accuracy for 优秀,
// 良好 and 及格. The file's INSERT and UPDATE and the server's save function take them in that order.
QVariantList examValues(const Exam& e)
{
    const ExamSettings& s = e.settings;
    return {e.name, e.userClass, e.drillName, s.rangeName, s.intDigits, s.decDigits, s.minutes, s.dataBlockTitle,
            int(s.mode), s.level, e.attempts,
            qlonglong(e.bands.band(Grade::Excellent).minKph), e.bands.band(Grade::Excellent).minAccuracy,
            qlonglong(e.bands.band(Grade::Good).minKph), e.bands.band(Grade::Good).minAccuracy,
            qlonglong(e.bands.band(Grade::Pass).minKph), e.bands.band(Grade::Pass).minAccuracy};
}

// Reads a row of examSelect: column 0 is 序号, 1 to 17 are kExamColumns, 18 is the state, and 19 and
// 20 are the open and close times in milliseconds.
Exam examOf(const Row& r)
{
    Exam e;
    e.id = r.at(0).toLongLong();
    e.name = r.at(1).toString();
    e.userClass = r.at(2).toString();
    e.drillName = r.at(3).toString();
    e.settings.rangeName = r.at(4).toString();
    e.settings.intDigits = r.at(5).toInt();
    e.settings.decDigits = r.at(6).toInt();
    e.settings.minutes = r.at(7).toInt();
    e.settings.dataBlockTitle = r.at(8).toString();
    // Any stored mode other than the Levels number is read as TimeLimit.
    e.settings.mode = r.at(9).toInt() == int(GameMode::Levels) ? GameMode::Levels : GameMode::TimeLimit;
    e.settings.level = r.at(10).toInt();
    e.attempts = r.at(11).toInt();
    // Band g takes columns 12 + 2g and 13 + 2g. So g = 0 reads 12 and 13, the 优秀 pair as written,
    // and g = 2 reads 16 and 17, the 及格 pair.
    for (int g = 0; g < 3; ++g) {
        e.bands.bands[size_t(g)].minKph = r.at(12 + 2 * g).toLongLong();
        e.bands.bands[size_t(g)].minAccuracy = r.at(13 + 2 * g).toDouble();
    }
    const int state = r.at(18).toInt();
    // 1 is Open, 2 is Closed, and 0 or any other number is Draft.
    e.state = state == 1 ? ExamState::Open : state == 2 ? ExamState::Closed : ExamState::Draft;
    e.openedAt = timeOf(r.at(19));
    e.closedAt = timeOf(r.at(20));
    return e;
}

// Thrown as ExamRefused, so FailureText shows the sentence alone.
[[noreturn]] void refuse(const QString& why) { throw DatabaseError(why, DatabaseFailure::ExamRefused); }

// These texts match ServerRefusalText's for KV410, KV411, KV41C, KV412, KV413, KV414, KV415,
// KV416, KV419 and KV41A in that order, so a refusal reads the same on the file as from the
// server.
const QString kNotDraft = QStringLiteral("这场考试已经开考或结束，不能再修改或删除。");
const QString kNotOpen = QStringLiteral("这场考试没有在进行。");
const QString kNotOpened = QStringLiteral("这场考试还没有开考（草稿请直接修改），或者已被删除。");
const QString kOtherClass = QStringLiteral("这场考试不是你所在班级的考试。");
const QString kNoAttemptLeft = QStringLiteral("这场考试的次数已经用完。");
const QString kNoAttempt = QStringLiteral("没有这次考试的记录。");
const QString kHandedIn = QStringLiteral("这次考试已经交卷。");
const QString kBadFigures = QStringLiteral("考试成绩不合理，没有记录。");
const QString kVoided = QStringLiteral("这次考试已被老师作废，成绩没有记录。");
const QString kNotInterrupted = QStringLiteral("只能作废中断了的考试（开始后没有交卷，而考试时间已过或考试已结束）。");

// ---- the practice file's teacher password: PBKDF2-HMAC-SHA256 ----

constexpr int kHashRounds = 60000;

// Computes one PBKDF2 block, so the output is one SHA-256 length, 32 bytes. U1 is HMAC(password,
// salt followed by block index 1), each later U is HMAC(password, previous U), and all are XORed
// together; with rounds = 1 the result is U1.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int rounds)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < rounds; ++i) {
        // reset clears only the data, so the password stays the key for every round.
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype j = 0; j < out.size(); ++j)
            out[j] = char(out[j] ^ u[j]);
    }
    return out;
}

// "pbkdf2-sha256$rounds$salt$hash", salt and hash in base64.
QString hashOf(const QString& password, const QByteArray& salt, int rounds)
{
    // With a 16-byte salt and 60000 rounds this gives pbkdf2-sha256$60000$, then 24 base64
    // characters of salt, a $, and 44 characters of hash.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(rounds)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(pbkdf2(password.toUtf8(), salt, rounds).toBase64()));
}

bool sameText(const QString& a, const QString& b)
{
    // Compared in full whatever differs, so the time taken tells nothing.
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    // Starting from the XOR of the lengths makes texts of different lengths unequal, even when one
    // is a prefix of the other.
    int diff = int(x.size() ^ y.size());
    for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i)
        diff |= x[i] ^ y[i];
    return diff == 0;
}

qlonglong msOf(const QDateTime& t) { return t.toMSecsSinceEpoch(); }

}   // namespace

namespace {

// The exams on one engine. What both read alike is here; the teacher password, every change
// and the attempts' states are each engine's own (see the two classes below).
class ExamStore : public EngineStore {
public:
    using EngineStore::EngineStore;

    // The pure virtuals are each engine's own, while the non-virtual reads use statements that
    // both engines run alike.
    virtual bool teacherPasswordIsSet() const = 0;
    virtual bool teacherPasswordMatches(const QString& password) const = 0;
    QVector<Exam> readExams() const;
    std::optional<Exam> readExam(qint64 examId) const;
    virtual qint64 saveExam(const QString& teacherPassword, const Exam& exam) const = 0;
    virtual void setExamBands(const QString& teacherPassword, qint64 examId, const GradeBands& bands) const = 0;
    // "delete", "open" or "close".
    virtual void examAction(const QString& teacherPassword, qint64 examId, const QString& action,
                            const QDateTime& now) const = 0;
    // Every attempt of the exam, or only those handed in or only those not. An attempt not
    // handed in is cut off once the exam is closed or its time and a minute more have passed
    // by the store's clock (the server's, or `now` for the file).
    virtual QVector<ExamEntry> readAttempts(qint64 examId, std::optional<bool> handedIn,
                                            const QDateTime& now) const = 0;
    // "retake" or "void".
    virtual void adjust(const QString& teacherPassword, qint64 examId, const QString& userName, const QString& action,
                        int attempt, const QDateTime& now) const = 0;
    QVector<ExamAct> readExamActs(qint64 examId) const;
    QVector<Exam> openExamsOf(const QString& userClass) const;
    int attemptsTaken(qint64 examId, const QString& userName) const;
    int attemptsAllowed(qint64 examId, const QString& userName) const;
    ExamOffersRead readExamOffers(const QString& userClass, const QString& userName) const;
    virtual int beginExamAttempt(qint64 examId, const QString& userClass, const QString& userName,
                                 const QDateTime& now) const = 0;
    virtual bool handInExamAttempt(const ExamHandIn& handIn, const QDateTime& now) const = 0;

protected:
    // A time column read as milliseconds since 1970 (UTC).
    virtual QString milliseconds(const QString& column) const = 0;
    QString examSelect() const;
    // Runs the attempts' statement with the engine's columns of figures, the joins they need and
    // its cut-off; `which` keeps only those handed in or not.
    QVector<ExamEntry> attemptsRead(const QString& figures, const QString& joins, const QString& cutOff,
                                    const QString& which, const QVariantList& params) const;
};

// The practice file: plain statements, the exam's rules checked here with this PC's clock.
// Times are kept as milliseconds since 1970 (UTC).
class PracticeFileExams final : public ExamStore {
public:
    using ExamStore::ExamStore;
    bool teacherPasswordIsSet() const override;
    bool teacherPasswordMatches(const QString& password) const override;
    qint64 saveExam(const QString& teacherPassword, const Exam& exam) const override;
    void setExamBands(const QString& teacherPassword, qint64 examId, const GradeBands& bands) const override;
    void examAction(const QString& teacherPassword, qint64 examId, const QString& action,
                    const QDateTime& now) const override;
    QVector<ExamEntry> readAttempts(qint64 examId, std::optional<bool> handedIn, const QDateTime& now) const override;
    void adjust(const QString& teacherPassword, qint64 examId, const QString& userName, const QString& action,
                int attempt, const QDateTime& now) const override;
    int beginExamAttempt(qint64 examId, const QString& userClass, const QString& userName,
                         const QDateTime& now) const override;
    bool handInExamAttempt(const ExamHandIn& handIn, const QDateTime& now) const override;

protected:
    // The file stores milliseconds already, so the column is read as it is.
    QString milliseconds(const QString& column) const override { return column; }
};

// The class server: every change through the server's own functions, which check the teacher
// password, the exam's class, its attempts and take the time from the server's clock. Times
// are kept as timestamptz.
class ServerExams final : public ExamStore {
public:
    using ExamStore::ExamStore;
    bool teacherPasswordIsSet() const override;
    bool teacherPasswordMatches(const QString& password) const override;
    qint64 saveExam(const QString& teacherPassword, const Exam& exam) const override;
    void setExamBands(const QString& teacherPassword, qint64 examId, const GradeBands& bands) const override;
    void examAction(const QString& teacherPassword, qint64 examId, const QString& action,
                    const QDateTime& now) const override;
    QVector<ExamEntry> readAttempts(qint64 examId, std::optional<bool> handedIn, const QDateTime& now) const override;
    void adjust(const QString& teacherPassword, qint64 examId, const QString& userName, const QString& action,
                int attempt, const QDateTime& now) const override;
    int beginExamAttempt(qint64 examId, const QString& userClass, const QString& userName,
                         const QDateTime& now) const override;
    bool handInExamAttempt(const ExamHandIn& handIn, const QDateTime& now) const override;

protected:
    QString milliseconds(const QString& column) const override
    {
        // The epoch is given in seconds with a fraction, so 1.5 s after it becomes 1500.
        return QStringLiteral("CAST(extract(epoch FROM %1) * 1000 AS bigint)").arg(column);
    }
};

std::unique_ptr<const ExamStore> examsOn(const Database& db)
{
    // A new store is made for each call and keeps a reference to db, so it must not outlive that
    // Database; each public function drops it on return.
    return StoreForEngine<ExamStore, PracticeFileExams, ServerExams>(db);
}

QVariantList bandValues(const GradeBands& bands)
{
    // Same order as the band parameters of the file's UPDATE and the server's band function:
    // speed, then accuracy, from 优秀 down to 及格.
    return {qlonglong(bands.band(Grade::Excellent).minKph), bands.band(Grade::Excellent).minAccuracy,
            qlonglong(bands.band(Grade::Good).minKph),      bands.band(Grade::Good).minAccuracy,
            qlonglong(bands.band(Grade::Pass).minKph),      bands.band(Grade::Pass).minAccuracy};
}

}   // namespace

// ---- the teacher password ----

bool PracticeFileExams::teacherPasswordIsSet() const
{
    // A file without the table has no password yet; asking first keeps the SELECT from failing on
    // it.
    if (!db_.hasTable(QStringLiteral("keyvora_teacher")))
        return false;
    // Only the row with id 1 counts, and SetLocalTeacherPassword writes exactly that one.
    return !db_.query(QStringLiteral("SELECT 1 FROM keyvora_teacher WHERE id = 1")).rows.isEmpty();
}

bool ServerExams::teacherPasswordIsSet() const
{
    // No row reads as 0, so an empty answer counts as not set.
    return db_.query(QStringLiteral("SELECT keyvora_teacher_is_set()")).rows.value(0).value(0).toInt() != 0;
}

bool TeacherPasswordIsSet(const Database& db) { return examsOn(db)->teacherPasswordIsSet(); }

bool PracticeFileExams::teacherPasswordMatches(const QString& password) const
{
    // An empty password never matches on either engine, and the store is not read for it.
    if (password.isEmpty())
        return false;
    if (!db_.hasTable(QStringLiteral("keyvora_teacher")))
        return false;
    const QString stored =
        db_.query(QStringLiteral("SELECT hash FROM keyvora_teacher WHERE id = 1")).rows.value(0).value(0).toString();
    const QStringList parts = stored.split(QLatin1Char('$'));
    // A stored value not in the four-part pbkdf2-sha256$rounds$salt$hash form matches nothing.
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    const int rounds = parts[1].toInt();
    // Rounds outside 1 to 10 000 000 are refused before hashing, so a damaged value cannot make
    // pbkdf2 loop for a very long time.
    if (rounds < 1 || rounds > 10'000'000)
        return false;
    // The password is hashed again with the stored salt and rounds, and the whole text is
    // compared, so the stored hash is never decoded.
    return sameText(hashOf(password, QByteArray::fromBase64(parts[2].toLatin1()), rounds), stored);
}

bool ServerExams::teacherPasswordMatches(const QString& password) const
{
    if (password.isEmpty())
        return false;
    return db_.query(QStringLiteral("SELECT keyvora_teacher_ok(?)"), {password}).rows.value(0).value(0).toInt() != 0;
}

bool TeacherPasswordMatches(const Database& db, const QString& password)
{
    return examsOn(db)->teacherPasswordMatches(password);
}

void SetLocalTeacherPassword(const Database& db, const QString& password)
{
    if (password.isEmpty())
        throw DatabaseError(QStringLiteral("教师密码不能为空"));
    // A fresh 16-byte salt from the system random generator each time a password is set.
    QByteArray salt(16, '\0');
    for (char& c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    const QString hash = hashOf(password, salt, kHashRounds);
    // In one write transaction the schema is completed, every old row removed and a single row
    // with id 1 written, so the readers above find at most one hash.
    InWriteTransaction(db, [&] {
        AddMissingPracticeSchema(db);   // a file that could not be upgraded when it was opened
        db.execute(QStringLiteral("DELETE FROM keyvora_teacher"));
        db.execute(QStringLiteral("INSERT INTO keyvora_teacher (id, hash) VALUES (1, ?)"), {hash});
    });
}

// ---- the teacher's side ----

QString ExamStore::examSelect() const
{
    // Gives the column layout examOf reads. The two times go through milliseconds, so both engines
    // hand back integers.
    return QStringLiteral("SELECT 序号, ") + kExamColumns + QStringLiteral(", 状态, ") +
           milliseconds(QStringLiteral("开考时间")) + QStringLiteral(", ") +
           milliseconds(QStringLiteral("结束时间")) + QStringLiteral(" FROM 考试");
}

QVector<Exam> ExamStore::readExams() const
{
    QVector<Exam> exams;
    // Newest exam first, by 序号.
    db_.queryEach(examSelect() + QStringLiteral(" ORDER BY 序号 DESC"), {}, [&](const Row& r) {
        exams << examOf(r);
        return true;
    });
    return exams;
}

QVector<Exam> ReadExams(const Database& db) { return examsOn(db)->readExams(); }

std::optional<Exam> ExamStore::readExam(qint64 examId) const
{
    const QueryResult r = db_.query(examSelect() + QStringLiteral(" WHERE 序号 = ?"), {examId});
    // No exam with that number gives nullopt.
    if (r.rows.isEmpty())
        return std::nullopt;
    return examOf(r.rows.first());
}

std::optional<Exam> ReadExam(const Database& db, qint64 examId) { return examsOn(db)->readExam(examId); }

qint64 PracticeFileExams::saveExam(const QString&, const Exam& exam) const
{
    QVariantList values = examValues(exam);
    qint64 id = exam.id;
    InWriteTransaction(db_, [&] {
        // An id of 0 means a new exam: it is inserted as a draft, with 状态 0, and its new 序号 is
        // returned.
        if (id == 0) {
            id = db_.insert(QStringLiteral("INSERT INTO 考试 (") + kExamColumns +
                                QStringLiteral(", 状态) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?, 0)"),
                            values, QStringLiteral("序号"));
            return;
        }
        // The id goes last, for the WHERE.
        values << id;
        const int changed = db_.execute(
            QStringLiteral("UPDATE 考试 SET 名称 = ?, 班级 = ?, 练习 = ?, 范围 = ?, 整数位数 = ?, 小数位数 = ?, 分钟 = ?, "
                           "数据块 = ?, 游戏模式 = ?, 关数 = ?, 次数 = ?, 优秀速度 = ?, 优秀正确率 = ?, 良好速度 = ?, "
                           "良好正确率 = ?, 及格速度 = ?, 及格正确率 = ? WHERE 序号 = ? AND 状态 = 0"),
            values);
        // Only a draft can be changed. An exam that has opened, closed or no longer exists changes
        // no row and is refused with kNotDraft.
        if (changed == 0)
            refuse(kNotDraft);
    });
    return id;
}

qint64 ServerExams::saveExam(const QString& teacherPassword, const Exam& exam) const
{
    // Password and id come first, then the 17 exam values. One mark is made for each parameter, 19
    // in all, so the statement keeps up if examValues changes.
    QVariantList params{teacherPassword, exam.id};
    params << examValues(exam);
    QStringList marks;
    for (int i = 0; i < params.size(); ++i)
        marks << QStringLiteral("?");
    return db_.query(QStringLiteral("SELECT keyvora_exam_save(%1)").arg(marks.join(QLatin1Char(','))), params)
        .rows.value(0).value(0).toLongLong();
}

// The time is not passed on: the file stores no time on saving, and the server uses its own clock.
qint64 SaveExam(const Database& db, const QString& teacherPassword, const Exam& exam, const QDateTime&)
{
    return examsOn(db)->saveExam(teacherPassword, exam);
}

void PracticeFileExams::setExamBands(const QString&, qint64 examId, const GradeBands& bands) const
{
    // The problems found in the bands are joined one per line and raised as RowRefused, whose
    // message is shown alone.
    if (!GradeBandProblems(bands).isEmpty())
        throw DatabaseError(GradeBandProblems(bands).join(QLatin1Char('\n')), DatabaseFailure::RowRefused);
    QVariantList params = bandValues(bands);
    params << examId;
    // Only an exam already opened or closed (状态 <> 0) is changed here, since a draft changes its
    // bands through saveExam. A draft or missing exam therefore gets kNotOpened.
    const int changed = db_.execute(QStringLiteral("UPDATE 考试 SET 优秀速度 = ?, 优秀正确率 = ?, 良好速度 = ?, 良好正确率 = ?, "
                                                   "及格速度 = ?, 及格正确率 = ? WHERE 序号 = ? AND 状态 <> 0"),
                                    params);
    if (changed == 0)
        refuse(kNotOpened);
}

void ServerExams::setExamBands(const QString& teacherPassword, qint64 examId, const GradeBands& bands) const
{
    QVariantList params{teacherPassword, examId};
    params << bandValues(bands);
    // The two leading parameters and the six band values fill the eight marks.
    db_.query(QStringLiteral("SELECT keyvora_exam_bands(?, ?, ?, ?, ?, ?, ?, ?)"), params);
}

void SetExamBands(const Database& db, const QString& teacherPassword, qint64 examId, const GradeBands& bands)
{
    examsOn(db)->setExamBands(teacherPassword, examId, bands);
}

void PracticeFileExams::examAction(const QString&, qint64 examId, const QString& action, const QDateTime& now) const
{
    int changed = 0;
    // delete removes only a draft, and open moves a draft to 1 with the open time. Every other
    // action is handled as close, which moves an open exam to 2 with the end time.
    if (action == QLatin1String("delete"))
        changed = db_.execute(QStringLiteral("DELETE FROM 考试 WHERE 序号 = ? AND 状态 = 0"), {examId});
    else if (action == QLatin1String("open"))
        changed = db_.execute(QStringLiteral("UPDATE 考试 SET 状态 = 1, 开考时间 = ? WHERE 序号 = ? AND 状态 = 0"),
                              {msOf(now), examId});
    else
        changed = db_.execute(QStringLiteral("UPDATE 考试 SET 状态 = 2, 结束时间 = ? WHERE 序号 = ? AND 状态 = 1"),
                              {msOf(now), examId});
    // No row changed means the exam was missing or in the wrong state. For close this is reported
    // as not running; for the others, as no longer a draft.
    if (changed == 0)
        refuse(action == QLatin1String("close") ? kNotOpen : kNotDraft);
}

void ServerExams::examAction(const QString& teacherPassword, qint64 examId, const QString& action,
                             const QDateTime&) const
{
    // The server function checks password and state and takes the time from its own clock, so now
    // is not sent.
    db_.query(QStringLiteral("SELECT keyvora_exam_action(?, ?, ?)"), {teacherPassword, examId, action});
}

void DeleteExam(const Database& db, const QString& teacherPassword, qint64 examId)
{
    // Deleting stores no time, so a null time is passed.
    examsOn(db)->examAction(teacherPassword, examId, QStringLiteral("delete"), {});
}

void OpenExam(const Database& db, const QString& teacherPassword, qint64 examId, const QDateTime& now)
{
    examsOn(db)->examAction(teacherPassword, examId, QStringLiteral("open"), now);
}

void CloseExam(const Database& db, const QString& teacherPassword, qint64 examId, const QDateTime& now)
{
    examsOn(db)->examAction(teacherPassword, examId, QStringLiteral("close"), now);
}

namespace {

// The condition is appended after NOT a.作废; nullopt adds nothing and so keeps every attempt.
QString handedInOnly(std::optional<bool> handedIn)
{
    if (!handedIn)
        return QString();
    return *handedIn ? QStringLiteral(" AND a.交卷时间 IS NOT NULL") : QStringLiteral(" AND a.交卷时间 IS NULL");
}

}   // namespace

QVector<ExamEntry> ExamStore::attemptsRead(const QString& figures, const QString& joins, const QString& cutOff,
                                           const QString& which, const QVariantList& params) const
{
    QVector<ExamEntry> entries;
    // The markers are filled in number order: %1 and %2 are the start and hand-in times in
    // milliseconds, %3 the engine's six figure columns, %4 its cut-off test, %5 the handed-in
    // filter, %6 its extra joins. Voided attempts never appear. Rows are ordered by hand-in time,
    // then start, name and attempt.
    db_.queryEach(QStringLiteral("SELECT a.班级, a.姓名, a.次数, %1, %2, %3, a.交卷时间 IS NOT NULL, %4 "
                                 "FROM 考试成绩 a JOIN 考试 e ON e.序号 = a.考试序号%6 WHERE a.考试序号 = ? AND NOT a.作废%5 "
                                 "ORDER BY a.交卷时间, a.开始时间, a.姓名, a.次数")
                      .arg(milliseconds(QStringLiteral("a.开始时间")), milliseconds(QStringLiteral("a.交卷时间")),
                           figures, cutOff, which, joins),
                  params, [&](const Row& r) {
                      ExamEntry e;
                      e.userClass = r.at(0).toString();
                      e.userName = r.at(1).toString();
                      e.attempt = r.at(2).toInt();
                      e.startedAt = timeOf(r.at(3));
                      e.finishedAt = timeOf(r.at(4));
                      e.keystrokes = r.at(5).toLongLong();
                      e.wrongKeystrokes = r.at(6).toLongLong();
                      e.workSeconds = r.at(7).toDouble();
                      e.score = r.at(8).toDouble();
                      e.late = r.at(9).toBool();
                      const QString refusal = r.at(10).toString();
                      // A hand-in wins; otherwise a kept server refusal makes the attempt Refused,
                      // a true cut-off makes it Interrupted, and anything else is still Typing.
                      // For example, a 10-minute attempt begun at S in an open exam, not handed
                      // in, is Interrupted when the file reads it at S + 11 min + 1 ms.
                      e.state = r.at(11).toBool()   ? AttemptState::HandedIn
                                : !refusal.isEmpty() ? AttemptState::Refused
                                : r.at(12).toBool()  ? AttemptState::Interrupted
                                                     : AttemptState::Typing;
                      if (e.state == AttemptState::Refused) {
                          // A code the table does not know is shown as the code itself rather than
                          // left blank.
                          e.refusal = ServerRefusalText(refusal);
                          if (e.refusal.isEmpty())
                              e.refusal = refusal;
                      }
                      entries << e;
                      return true;
                  });
    return entries;
}

// The file has neither the trainers' reports nor the server's refusals.
QVector<ExamEntry> PracticeFileExams::readAttempts(qint64 examId, std::optional<bool> handedIn,
                                                   const QDateTime& now) const
{
    // On the file, an attempt not handed in shows zero figures, is never late and has no refusal,
    // so it is only HandedIn, Interrupted or Typing. The cut-off's mark comes before the exam's in
    // the statement, hence now before examId. A 10-minute exam is cut off 660 000 ms after the
    // start.
    return attemptsRead(
        QStringLiteral("coalesce(a.击键数, 0), coalesce(a.错键数, 0), coalesce(a.练习秒数, 0), coalesce(a.成绩, 0), "
                       "0, NULL"),
        QString(), QStringLiteral("(e.状态 = 2 OR ? > a.开始时间 + (e.分钟 + 1) * 60000)"), handedInOnly(handedIn),
        {msOf(now), examId});
}

// An attempt not handed in shows the hand-in refused last (what was sent) or else its last report.
QVector<ExamEntry> ServerExams::readAttempts(qint64 examId, std::optional<bool> handedIn, const QDateTime&) const
{
    // Each figure takes the hand-in's value first. Failing that, it takes the newest refused
    // hand-in's value from 考试未收, where the lateral join keeps the highest 序号; then the last
    // progress report; then 0. The cut-off uses the server's now(), so the caller's time is
    // ignored.
    return attemptsRead(
        QStringLiteral("coalesce(a.击键数, r.击键数, a.进度击键, 0), coalesce(a.错键数, r.错键数, a.进度错键, 0), "
                       "coalesce(a.练习秒数, r.练习秒数, a.进度秒数, 0), coalesce(a.成绩, r.成绩, a.进度成绩, 0), "
                       "a.迟交, r.原因"),
        QStringLiteral(" LEFT JOIN LATERAL (SELECT 原因, 击键数, 错键数, 练习秒数, 成绩 FROM 考试未收 u "
                       "WHERE u.考试序号 = a.考试序号 AND u.姓名 = a.姓名 AND u.次数 = a.次数 "
                       "ORDER BY u.序号 DESC LIMIT 1) r ON true"),
        QStringLiteral("(e.状态 = 2 OR now() > a.开始时间 + make_interval(mins => e.分钟 + 1))"), handedInOnly(handedIn),
        {examId});
}

QVector<ExamEntry> ReadExamEntries(const Database& db, qint64 examId)
{
    // No time is needed here: a handed-in attempt is HandedIn whatever the cut-off column says.
    return examsOn(db)->readAttempts(examId, true, {});
}

QVector<ExamEntry> ReadUnfinishedAttempts(const Database& db, qint64 examId, const QDateTime& now)
{
    return examsOn(db)->readAttempts(examId, false, now);
}

QVector<ExamEntry> ReadExamAttempts(const Database& db, qint64 examId, const QDateTime& now)
{
    return examsOn(db)->readAttempts(examId, std::nullopt, now);
}

// ---- the student's side ----

QVector<Exam> ExamStore::openExamsOf(const QString& userClass) const
{
    QVector<Exam> exams;
    // Only open exams (状态 1) set for exactly this class, newest first.
    db_.queryEach(examSelect() + QStringLiteral(" WHERE 状态 = 1 AND 班级 = ? ORDER BY 序号 DESC"), {userClass},
                  [&](const Row& r) {
                      exams << examOf(r);
                      return true;
                  });
    return exams;
}

QVector<Exam> OpenExamsOf(const Database& db, const QString& userClass) { return examsOn(db)->openExamsOf(userClass); }

ExamOffersRead ExamStore::readExamOffers(const QString& userClass, const QString& userName) const
{
    ExamOffersRead r;
    r.open = openExamsOf(userClass);
    std::optional<QStringList> blocks;   // read once, and only when an exam is set on one
    for (const Exam& e : r.open) {
        // Each offer carries the attempts the name has used and may use, counted as
        // beginExamAttempt counts them.
        ExamOffer offer{e, attemptsTaken(e.id, userName), attemptsAllowed(e.id, userName)};
        const QString block = e.settings.dataBlockTitle.trimmed();   // stored titles are listed trimmed
        if (!block.isEmpty()) {
            if (!blocks)
                blocks = DataBlockStore(db_).titles();
            // dataBlockMissing is set only for exams that name a block; the others keep the
            // offer's default.
            offer.dataBlockMissing = !blocks->contains(block);
        }
        r.offers << offer;
    }
    // read marks that the whole read went through; a DatabaseError above leaves no result at all.
    r.read = true;
    return r;
}

ExamOffersRead ReadExamOffers(const Database& db, const QString& userClass, const QString& userName)
{
    return examsOn(db)->readExamOffers(userClass, userName);
}

int ExamStore::attemptsTaken(qint64 examId, const QString& userName) const
{
    // Every attempt not voided counts, whether handed in or still running.
    return db_.query(QStringLiteral("SELECT count(*) FROM 考试成绩 WHERE 考试序号 = ? AND 姓名 = ? AND NOT 作废"),
                     {examId, userName})
        .rows.value(0).value(0).toInt();
}

int AttemptsTaken(const Database& db, qint64 examId, const QString& userName)
{
    return examsOn(db)->attemptsTaken(examId, userName);
}

int ExamStore::attemptsAllowed(qint64 examId, const QString& userName) const
{
    // The exam's own count plus one for each 允许重考 grant to the name: 1 allowed and two grants give
    // 3. An unknown exam gives no row, and so 0.
    return db_.query(QStringLiteral("SELECT e.次数 + (SELECT count(*) FROM 考试操作 o WHERE o.考试序号 = e.序号 "
                                    "AND o.姓名 = ? AND o.操作 = '允许重考') FROM 考试 e WHERE e.序号 = ?"),
                     {userName, examId})
        .rows.value(0).value(0).toInt();
}

int AttemptsAllowed(const Database& db, qint64 examId, const QString& userName)
{
    return examsOn(db)->attemptsAllowed(examId, userName);
}

int PracticeFileExams::beginExamAttempt(qint64 examId, const QString& userClass, const QString& userName,
                                        const QDateTime& now) const
{
    int attempt = 0;
    // The checks and the insert run in one write transaction, so the count that is checked is the
    // one the new row joins.
    InWriteTransaction(db_, [&] {
        const std::optional<Exam> exam = readExam(examId);
        if (!exam || exam->state != ExamState::Open)
            refuse(kNotOpen);
        const QueryResult onRoster = db_.query(
            QStringLiteral("SELECT 1 FROM 用户 WHERE 姓名 = ? AND coalesce(班级, '') = ?"), {userName, exam->userClass});
        if (exam->userClass != userClass || onRoster.rows.isEmpty())
            refuse(kOtherClass);
        if (attemptsTaken(examId, userName) >= attemptsAllowed(examId, userName))
            refuse(kNoAttemptLeft);
        // A voided attempt keeps its number: the next is after the last ever begun.
        attempt = db_.query(QStringLiteral("SELECT coalesce(max(次数), 0) + 1 FROM 考试成绩 WHERE 考试序号 = ? AND 姓名 = ?"),
                            {examId, userName})
                      .rows.value(0).value(0).toInt();
        // The attempt is stored under the exam's class, with the start time from the caller's
        // clock.
        db_.execute(QStringLiteral("INSERT INTO 考试成绩 (考试序号, 班级, 姓名, 次数, 开始时间) VALUES (?, ?, ?, ?, ?)"),
                    {examId, exam->userClass, userName, attempt, msOf(now)});
    });
    return attempt;
}

int ServerExams::beginExamAttempt(qint64 examId, const QString& userClass, const QString& userName,
                                  const QDateTime&) const
{
    return db_.query(QStringLiteral("SELECT keyvora_exam_begin(?, ?, ?)"), {examId, userClass, userName})
        .rows.value(0).value(0).toInt();
}

int BeginExamAttempt(const Database& db, qint64 examId, const QString& userClass, const QString& userName,
                     const QDateTime& now)
{
    return examsOn(db)->beginExamAttempt(examId, userClass, userName, now);
}

bool PracticeFileExams::handInExamAttempt(const ExamHandIn& h, const QDateTime& now) const
{
    bool recorded = false;
    InWriteTransaction(db_, [&] {
        // A session already recorded means this hand-in was taken before. Nothing changes and
        // false is returned, as for the server's again.
        if (!db_.query(QStringLiteral("SELECT 1 FROM 考试成绩 WHERE 会话号 = ?"), {h.sessionId}).rows.isEmpty())
            return;
        const QueryResult r = db_.query(
            QStringLiteral("SELECT a.开始时间, a.交卷时间, e.分钟, a.作废 FROM 考试成绩 a JOIN 考试 e ON e.序号 = a.考试序号 "
                           "WHERE a.考试序号 = ? AND a.姓名 = ? AND a.次数 = ?"),
            {h.examId, h.userName, h.attempt});
        if (r.rows.isEmpty())
            refuse(kNoAttempt);
        // A hand-in time already set refuses any second hand-in for the attempt.
        if (r.rows[0][1].isValid() && !r.rows[0][1].isNull())
            refuse(kHandedIn);
        if (r.rows[0][3].toBool())
            refuse(kVoided);
        const int minutes = r.rows[0][2].toInt();
        // Figures are checked against the exam's length with 5 s to spare: a 10-minute exam allows
        // at most 605 work seconds. Wrong keys may never exceed all keys.
        if (h.keystrokes < 0 || h.wrongKeystrokes < 0 || h.wrongKeystrokes > h.keystrokes || h.workSeconds < 0 ||
            h.workSeconds > minutes * 60.0 + 5)
            refuse(kBadFigures);
        // Handed in late (kept while the PC was cut off), it still ends within the exam's time.
        const qlonglong latest = r.rows[0][0].toLongLong() + (minutes + 1) * 60'000LL;
        // Example: begun at S in a 10-minute exam and handed in at S + 20 min, the stored hand-in
        // time is S + 11 min.
        db_.execute(QStringLiteral("UPDATE 考试成绩 SET 会话号 = ?, 交卷时间 = ?, 击键数 = ?, 错键数 = ?, 练习秒数 = ?, "
                                   "成绩 = ? WHERE 考试序号 = ? AND 姓名 = ? AND 次数 = ?"),
                    {h.sessionId, std::min(msOf(now), latest), qlonglong(h.keystrokes), qlonglong(h.wrongKeystrokes),
                     h.workSeconds, h.score, h.examId, h.userName, h.attempt});
        // recorded is set only after the update, so true means the figures were written.
        recorded = true;
    });
    return recorded;
}

bool ServerExams::handInExamAttempt(const ExamHandIn& h, const QDateTime&) const
{
    // The server keeps a refusal and answers with its code rather than raising it.
    const QString answer = db_.query(QStringLiteral("SELECT keyvora_exam_hand_in(?, ?, ?, ?, ?, ?, ?, ?)"),
                                     {h.examId, h.userName, h.attempt, h.sessionId, qlonglong(h.keystrokes),
                                      qlonglong(h.wrongKeystrokes), h.workSeconds, h.score})
                               .rows.value(0).value(0).toString();
    // taken and late both mean recorded, and again means this session was recorded before. Any
    // other answer is a refusal code.
    if (answer == QLatin1String("taken") || answer == QLatin1String("late"))
        return true;
    if (answer == QLatin1String("again"))
        return false;
    const QString why = ServerRefusalText(answer);
    // An answer the table does not know is reported with the bad-figures text.
    refuse(why.isEmpty() ? kBadFigures : why);
}

bool HandInExamAttempt(const Database& db, const ExamHandIn& handIn, const QDateTime& now)
{
    return examsOn(db)->handInExamAttempt(handIn, now);
}

// ---- the teacher's retakes and voided attempts ----

void PracticeFileExams::adjust(const QString& teacherPassword, qint64 examId, const QString& userName,
                               const QString& action, int attempt, const QDateTime& now) const
{
    // The teacher password is checked before anything is read. A wrong one is raised as
    // WrongTeacherPassword, not as an exam refusal.
    if (!teacherPasswordMatches(teacherPassword))
        throw DatabaseError(QStringLiteral("教师密码不对"), DatabaseFailure::WrongTeacherPassword);
    InWriteTransaction(db_, [&] {
        const std::optional<Exam> exam = readExam(examId);
        // A missing or draft exam takes neither a retake nor a void.
        if (!exam || exam->state == ExamState::Draft)
            refuse(kNotOpen);
        if (action == QLatin1String("retake")) {
            // A retake is granted only while the exam is open, and only to a name on the roster of
            // the exam's class. The grant row is what attemptsAllowed counts.
            if (exam->state != ExamState::Open)
                refuse(kNotOpen);
            if (db_.query(QStringLiteral("SELECT 1 FROM 用户 WHERE 姓名 = ? AND coalesce(班级, '') = ?"),
                          {userName, exam->userClass}).rows.isEmpty())
                refuse(kOtherClass);
            db_.execute(QStringLiteral("INSERT INTO 考试操作 (考试序号, 姓名, 操作, 时间) VALUES (?, ?, '允许重考', ?)"),
                        {examId, userName, msOf(now)});
            return;
        }
        // Only an attempt neither handed in nor voided can be voided, and only once it is
        // interrupted: the exam is closed (flag 1), or now is past the start plus minutes + 1 in
        // milliseconds. For a 10-minute exam begun at S, that means after S + 660 000.
        const int changed = db_.execute(
            QStringLiteral("UPDATE 考试成绩 SET 作废 = 1 WHERE 考试序号 = ? AND 姓名 = ? AND 次数 = ? AND 交卷时间 IS NULL "
                           "AND NOT 作废 AND (? OR ? > 开始时间 + ? * 60000)"),
            {examId, userName, attempt, exam->state == ExamState::Closed ? 1 : 0, msOf(now), exam->settings.minutes + 1});
        // No row changed covers a wrong attempt number as well as an attempt still running or
        // already handed in.
        if (changed == 0)
            refuse(kNotInterrupted);
        // The void is logged with its attempt number for readExamActs.
        db_.execute(QStringLiteral("INSERT INTO 考试操作 (考试序号, 姓名, 操作, 次数, 时间) VALUES (?, ?, '作废', ?, ?)"),
                    {examId, userName, attempt, msOf(now)});
    });
}

void ServerExams::adjust(const QString& teacherPassword, qint64 examId, const QString& userName, const QString& action,
                         int attempt, const QDateTime&) const
{
    // The server function checks the password, the exam's state and the attempt itself.
    db_.query(QStringLiteral("SELECT keyvora_exam_adjust(?, ?, ?, ?, ?)"),
              {teacherPassword, examId, userName, action, attempt});
}

void AllowRetake(const Database& db, const QString& teacherPassword, qint64 examId, const QString& userName,
                 const QDateTime& now)
{
    // A retake names no attempt, so 0 is sent.
    examsOn(db)->adjust(teacherPassword, examId, userName, QStringLiteral("retake"), 0, now);
}

void VoidAttempt(const Database& db, const QString& teacherPassword, qint64 examId, const QString& userName,
                 int attempt, const QDateTime& now)
{
    examsOn(db)->adjust(teacherPassword, examId, userName, QStringLiteral("void"), attempt, now);
}

QVector<ExamAct> ExamStore::readExamActs(qint64 examId) const
{
    QVector<ExamAct> acts;
    // Acts come in the order they were written. A retake has no 次数 and is read as 0, and any act
    // other than 作废 is taken as a retake.
    db_.queryEach(QStringLiteral("SELECT 姓名, 操作, coalesce(次数, 0), %1 FROM 考试操作 WHERE 考试序号 = ? ORDER BY 序号")
                      .arg(milliseconds(QStringLiteral("时间"))),
                  {examId}, [&](const Row& r) {
                      ExamAct a;
                      a.userName = r.at(0).toString();
                      a.kind = r.at(1).toString() == QStringLiteral("作废") ? ExamAct::Kind::Void : ExamAct::Kind::Retake;
                      a.attempt = r.at(2).toInt();
                      a.at = timeOf(r.at(3));
                      acts << a;
                      return true;
                  });
    return acts;
}

QVector<ExamAct> ReadExamActs(const Database& db, qint64 examId) { return examsOn(db)->readExamActs(examId); }
