/*
 * Keeps each student's measures per key and per key pair (按键水平, 键对水平), and a class's focus pairs
 * set by the teacher (教师指定). Reads fill StudentMeasures arrays indexed through TimedKeyFromName
 * and PairIndex. A session is added by reading the student's measures, blending the session in and
 * rewriting every row, optionally under a savepoint so that a failure leaves the caller's
 * transaction usable. The two steps where the engines differ, making missing tables and writing
 * the class focus, go through measuresOn. ChooseSessionFocus fills a session's focus pairs from
 * the teacher's choice or from the student's measures, depending on the range.
 */
#include "store/key_measures_store.h"

#include "core/session_state.h"
#include "store/engine_choice.h"

#include <QHash>

#include "store/practice_schema.h"

namespace {

const QString kKeyTable = QStringLiteral("按键水平");
const QString kPairTable = QStringLiteral("键对水平");
const QString kClassFocusTable = QStringLiteral("教师指定");

// A measure with no value is stored as NULL and read back as none, so it never turns into 0.
QVariant Stored(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }
std::optional<double> Read(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// The measures and the teacher's focus, where the two engines differ.
class KeyMeasuresStore : public EngineStore {
public:
    using EngineStore::EngineStore;
    // Whether the measures' tables are there for a session to be added to.
    virtual bool tablesForSession() const = 0;
    // Keeps a class's focus pairs as `text` (none when empty).
    virtual void writeClassFocus(const QString& userClass, const QString& text) const = 0;
};

// The practice file makes the tables it lacks.
class PracticeFileMeasures final : public KeyMeasuresStore {
public:
    using KeyMeasuresStore::KeyMeasuresStore;
    bool tablesForSession() const override;
    void writeClassFocus(const QString& userClass, const QString& text) const override;
};

// The server's tables are made by its set-up, never by a trainer; the focus is set through its
// function, which checks the caller.
class ServerMeasures final : public KeyMeasuresStore {
public:
    using KeyMeasuresStore::KeyMeasuresStore;
    bool tablesForSession() const override;
    void writeClassFocus(const QString& userClass, const QString& text) const override;
};

// A new store object is made for each call, picked from the engine of `db`.
std::unique_ptr<const KeyMeasuresStore> measuresOn(const Database& db)
{
    return StoreForEngine<KeyMeasuresStore, PracticeFileMeasures, ServerMeasures>(db);
}

}   // namespace

bool KeyMeasureTablesExist(const Database& db) { return db.hasTable(kKeyTable) && db.hasTable(kPairTable); }

void AddMissingKeyMeasureTables(const Database& db)
{
    // The practice file's schema has them (store/sql/practice/): a file that could not be
    // upgraded when it was opened is upgraded now.
    if (!KeyMeasureTablesExist(db))
        AddMissingPracticeSchema(db);
}

StudentMeasures ReadStudentMeasures(const Database& db, const Student& student)
{
    StudentMeasures m;
    // Without both tables the student has only default measures.
    if (!KeyMeasureTablesExist(db))
        return m;
    const QVariantList who{student.userClass, student.userName};
    // Reads four columns starting at `at`: seconds, error share, timed count and attempts.
    const auto measureOf = [](const Row& r, int at) {
        Measure x;
        x.seconds = Read(r.at(at));
        x.errorShare = Read(r.at(at + 1));
        x.timed = r.at(at + 2).toLongLong();
        x.attempts = r.at(at + 3).toLongLong();
        return x;
    };
    db.queryEach(QStringLiteral("SELECT 按键, 平均间隔, 错误率, 计时次数, 击键次数 FROM 按键水平 WHERE 班级 = ? AND 姓名 = ?"),
                 who, [&](const Row& r) {
                     // A row naming a key TimedKeyFromName does not know is skipped, not an error.
                     const int key = TimedKeyFromName(r.at(0).toString());
                     if (key >= 0)
                         m.keys[size_t(key)] = measureOf(r, 1);
                     return true;
                 });
    db.queryEach(QStringLiteral("SELECT 前键, 后键, 平均间隔, 错误率, 计时次数, 击键次数 FROM 键对水平 "
                                "WHERE 班级 = ? AND 姓名 = ?"),
                 who, [&](const Row& r) {
                     const int from = TimedKeyFromName(r.at(0).toString());
                     const int to = TimedKeyFromName(r.at(1).toString());
                     if (from >= 0 && to >= 0)
                         m.pairs[size_t(PairIndex({from, to}))] = measureOf(r, 2);
                     return true;
                 });
    return m;
}

void WriteStudentMeasures(const Database& db, const Student& student, const StudentMeasures& m)
{
    const QVariantList who{student.userClass, student.userName};
    // All of the student's rows are replaced, so a key with no attempts left loses its row. Delete
    // and inserts are not atomic here; AddSessionToMeasuresOrUndo wraps them in a savepoint.
    db.execute(QStringLiteral("DELETE FROM 按键水平 WHERE 班级 = ? AND 姓名 = ?"), who);
    db.execute(QStringLiteral("DELETE FROM 键对水平 WHERE 班级 = ? AND 姓名 = ?"), who);
    const auto values = [](const Measure& x) {
        return QVariantList{Stored(x.seconds), Stored(x.errorShare), qint64(x.timed), qint64(x.attempts)};
    };
    for (int k = 0; k < kTimedKeyCount; ++k) {
        const Measure& x = m.keys[size_t(k)];
        // A measure with no attempts is not stored; read back, it stays at its default, so such
        // measures round-trip.
        if (x.attempts == 0)
            continue;
        db.execute(QStringLiteral("INSERT INTO 按键水平 (班级, 姓名, 按键, 平均间隔, 错误率, 计时次数, 击键次数) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   QVariantList(who) << TimedKeyName(k) << values(x));
    }
    for (int p = 0; p < kKeyPairCount; ++p) {
        const Measure& x = m.pairs[size_t(p)];
        if (x.attempts == 0)
            continue;
        const KeyPair pair = PairAt(p);
        db.execute(QStringLiteral("INSERT INTO 键对水平 (班级, 姓名, 前键, 后键, 平均间隔, 错误率, 计时次数, 击键次数) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   QVariantList(who) << TimedKeyName(pair.from) << TimedKeyName(pair.to) << values(x));
    }
}

void ClearKeyMeasures(const Database& db)
{
    if (db.hasTable(kKeyTable))
        db.execute(QStringLiteral("DELETE FROM 按键水平"));
    if (db.hasTable(kPairTable))
        db.execute(QStringLiteral("DELETE FROM 键对水平"));
}

bool PracticeFileMeasures::tablesForSession() const
{
    AddMissingKeyMeasureTables(db_);
    return true;
}

bool ServerMeasures::tablesForSession() const { return KeyMeasureTablesExist(db_); }

void AddSessionToMeasures(const Database& db, const Student& student, const SessionKeyTally& session)
{
    // An empty session touches no table, not even to make one.
    if (session.empty())
        return;
    // On a server without the tables the session is dropped without error.
    if (!measuresOn(db)->tablesForSession())
        return;
    StudentMeasures m = ReadStudentMeasures(db, student);
    m.blend(session);
    WriteStudentMeasures(db, student, m);
}

std::optional<DatabaseError> AddSessionToMeasuresOrUndo(const Database& db, const Student& student,
                                                        const SessionKeyTally& session)
{
    if (session.empty())
        return std::nullopt;
    // The savepoint nests inside the caller's transaction. On failure, rolling back to it undoes a
    // half-done delete and insert while the caller's own work stays, and the error is returned
    // rather than thrown.
    db.execute(QStringLiteral("SAVEPOINT key_measures"));
    try {
        AddSessionToMeasures(db, student, session);
        db.execute(QStringLiteral("RELEASE key_measures"));
        return std::nullopt;
    } catch (const DatabaseError& e) {
        try {
            db.execute(QStringLiteral("ROLLBACK TO key_measures"));
            db.execute(QStringLiteral("RELEASE key_measures"));
        } catch (const DatabaseError&) {
            throw e;   // the transaction itself is lost: the history row with it
        }
        return e;
    }
}

FocusChoice StudentFocus(const Database& db, const Student& student, double targetKph)
{
    // A closed store or a failed read gives the default choice, so this never throws
    // DatabaseError.
    if (!db.isOpen())
        return {};
    try {
        return ChooseFocus(ReadStudentMeasures(db, student), targetKph);
    } catch (const DatabaseError&) {
        return {};
    }
}

void AddMissingClassFocusTable(const Database& db)
{
    if (!db.hasTable(kClassFocusTable))
        AddMissingPracticeSchema(db);
}

std::vector<KeyPair> ReadClassFocus(const Database& db, const QString& userClass)
{
    if (!db.hasTable(kClassFocusTable))
        return {};
    const QueryResult r = db.query(QStringLiteral("SELECT 键对 FROM 教师指定 WHERE 班级 = ?"), {userClass});
    // Only the first row is used; no row means no focus.
    return r.rows.isEmpty() ? std::vector<KeyPair>{} : PairListFromText(r.rows[0].value(0).toString());
}

bool ClassHasFocus(const Database& db, const QString& userClass)
{
    try {
        return db.isOpen() && !ReadClassFocus(db, userClass).empty();
    } catch (const DatabaseError&) {
        return false;
    }
}

void WriteClassFocus(const Database& db, const QString& userClass, const std::vector<KeyPair>& pairs)
{
    // Kept as read back: never more than a focus holds, never a pair twice.
    const QString text = PairListText(PairListFromText(PairListText(pairs)));
    measuresOn(db)->writeClassFocus(userClass, text);
}

void PracticeFileMeasures::writeClassFocus(const QString& userClass, const QString& text) const
{
    AddMissingClassFocusTable(db_);
    db_.execute(QStringLiteral("DELETE FROM 教师指定 WHERE 班级 = ?"), {userClass});
    // Empty text leaves no row, so ReadClassFocus then returns no pairs.
    if (!text.isEmpty())
        db_.execute(QStringLiteral("INSERT INTO 教师指定 (班级, 键对) VALUES (?, ?)"), {userClass, text});
}

void ServerMeasures::writeClassFocus(const QString& userClass, const QString& text) const
{
    // The function's result is not used; a refusal reaches the caller only as a DatabaseError, if
    // query throws one.
    db_.query(QStringLiteral("SELECT keyvora_set_class_focus(?, ?)"), {userClass, text});
}

std::vector<StudentMeasures> ReadClassMeasures(const Database& db, const QString& userClass)
{
    std::vector<StudentMeasures> students;
    if (!KeyMeasureTablesExist(db))
        return students;
    // Maps each name to its index in `students`, so a name's first row adds an entry. Entries come
    // in the order names first appear, carry no name, and have only pair measures filled.
    QHash<QString, size_t> at;
    db.queryEach(QStringLiteral("SELECT 姓名, 前键, 后键, 平均间隔, 错误率, 计时次数, 击键次数 FROM 键对水平 WHERE 班级 = ?"),
                 {userClass}, [&](const Row& r) {
                     const QString name = r.at(0).toString();
                     auto it = at.find(name);
                     if (it == at.end()) {
                         it = at.insert(name, students.size());
                         students.emplace_back();
                     }
                     const int from = TimedKeyFromName(r.at(1).toString());
                     const int to = TimedKeyFromName(r.at(2).toString());
                     if (from >= 0 && to >= 0) {
                         Measure& x = students[*it].pairs[size_t(PairIndex({from, to}))];
                         x.seconds = Read(r.at(3));
                         x.errorShare = Read(r.at(4));
                         x.timed = r.at(5).toLongLong();
                         x.attempts = r.at(6).toLongLong();
                     }
                     return true;
                 });
    return students;
}

QString ChooseSessionFocus(SessionState& s, const Database& db)
{
    // Cleared first, so pairs from an earlier session never carry over into a range that sets
    // none.
    s.gFocusPairs.clear();
    if (s.gRangeName == kTeacherRangeName) {
        try {
            if (db.isOpen())
                s.gFocusPairs = ReadClassFocus(db, s.gUserClass);
        } catch (const DatabaseError&) {
            // Unreadable: the random range's figures, as when no pairs are set.
        }
        // For the teacher's range, an unreadable store or no pairs set gives kNoTeacherFocusText
        // and empty pairs.
        return s.gFocusPairs.empty() ? kNoTeacherFocusText : FocusText(FocusChoice{s.gFocusPairs});
    }
    // A range other than the teacher's or the focus range has no focus and no text.
    if (s.gRangeName != kFocusRangeName)
        return QString();
    // For the focus range, the pairs come from the student's measures and target speed; a closed
    // or unreadable store gives the default choice.
    const FocusChoice focus = StudentFocus(db, {s.gUserClass, s.gUserName}, s.gTargetKph);
    s.gFocusPairs = focus.pairs;
    return FocusText(focus);
}
