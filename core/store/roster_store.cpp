#include "core/store/roster_store.h"

#include "core/store/database.h"

namespace {

// The index that keeps 姓名 unique; its name is what tells an old file from a new one.
const QString kNameIndex = QStringLiteral("用户_姓名_唯一");

bool IsBlank(char32_t c) { return QChar::category(c) == QChar::Separator_Space; }

// Characters a name never needs and that make a list entry lie about its text: control
// characters (tab, line breaks), the line and paragraph separators, and the invisible format
// characters (direction marks and overrides, zero-width spaces and joiners, the BOM).
bool IsUnsafe(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}

// The text as code points; a surrogate without its partner stays a surrogate (unsafe).
std::u32string CodePoints(const QString& text)
{
    std::u32string points;
    points.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            points.push_back(c.unicode());
        }
    }
    return points;
}

bool IsAcceptableText(const QString& text)
{
    const std::u32string points = CodePoints(text);
    if (points.size() > static_cast<size_t>(kMaxRosterTextLength))
        return false;
    for (char32_t c : points)
        if (IsUnsafe(c))
            return false;
    return true;
}

}   // namespace

QString RosterEntryText(const RosterEntry& entry)
{
    return entry.userClass + QStringLiteral(" _ ") + entry.userName;
}

void CreateRosterTable(const Database& db)
{
    db.execute(QStringLiteral("CREATE TABLE 用户 (姓名 TEXT, 学号 TEXT, 班级 TEXT)"));
    db.execute(QStringLiteral("CREATE UNIQUE INDEX \"%1\" ON 用户 (姓名)").arg(kNameIndex));
}

bool EnsureUniqueRosterNames(const Database& db)
{
    if (db.hasIndex(kNameIndex))
        return true;
    try {
        db.execute(QStringLiteral("CREATE UNIQUE INDEX \"%1\" ON 用户 (姓名)").arg(kNameIndex));
    } catch (const DatabaseError& e) {
        if (e.kind() == DatabaseFailure::Duplicate)
            return false;   // an old file with two users of one name: left as it is
        throw;
    }
    return true;
}

QVector<RosterEntry> ReadRoster(const Database& db)
{
    QVector<RosterEntry> roster;
    // rowid order is the order the users were added in.
    db.queryEach(QStringLiteral("SELECT 班级, 姓名 FROM 用户 ORDER BY rowid"), {}, [&](const Row& row) {
        roster.push_back({row.at(0).toString(), row.at(1).toString()});
        return true;
    });
    return roster;
}

QString TrimmedRosterText(const QString& text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    // Every blank character lies in the Basic Multilingual Plane, so single units will do.
    while (first < end && IsBlank(text.at(first).unicode()))
        ++first;
    while (end > first && IsBlank(text.at(end - 1).unicode()))
        --end;
    return text.mid(first, end - first);
}

bool IsAcceptableNewUser(const NewUser& user)
{
    if (CodePoints(user.userName).size() < static_cast<size_t>(kMinUserNameLength))
        return false;
    return IsAcceptableText(user.userName) && IsAcceptableText(user.userClass) &&
           IsAcceptableText(user.studentNumber);
}

AddUserResult AddUser(const Database& db, NewUser& user)
{
    user.userName = TrimmedRosterText(user.userName);
    user.studentNumber = TrimmedRosterText(user.studentNumber);
    user.userClass = TrimmedRosterText(user.userClass);
    if (!IsAcceptableNewUser(user))
        return AddUserResult::BadName;
    // On the class server a user is added only through its function, which checks the same
    // rules again and leaves out a name that is taken.
    if (db.isServer()) {
        try {
            return InsertRosterRow(db, user) ? AddUserResult::Added : AddUserResult::Duplicate;
        } catch (const DatabaseError& e) {
            if (e.kind() == DatabaseFailure::RowRefused)
                return AddUserResult::BadName;
            throw;
        }
    }
    AddUserResult result = AddUserResult::Added;
    try {
        InWriteTransaction(db, [&] {
            const QueryResult same =
                db.query(QStringLiteral("SELECT COUNT(*) FROM 用户 WHERE 姓名 = ?"), {user.userName});
            if (same.rows.at(0).at(0).toLongLong() > 0) {
                result = AddUserResult::Duplicate;
                return;
            }
            db.execute(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES (?, ?, ?)"),
                       {user.userName, user.studentNumber, user.userClass});
        });
    } catch (const DatabaseError& e) {
        // The index saw a name that the check did not (another copy added it meanwhile).
        if (e.kind() == DatabaseFailure::Duplicate)
            return AddUserResult::Duplicate;
        throw;
    }
    return result;
}

bool InsertRosterRow(const Database& db, const NewUser& user)
{
    if (db.isServer())
        return db.query(QStringLiteral("SELECT keyvora_add_user(?, ?, ?)"),
                        {user.userName, user.studentNumber, user.userClass})
                   .rows.value(0).value(0).toInt() != 0;
    db.execute(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES (?, ?, ?)"),
               {user.userName, user.studentNumber, user.userClass});
    return true;
}

int RemoveUser(const Database& db, const RosterEntry& entry, const QString& teacherPassword)
{
    // The class's roster on the server changes only through the function that checks the
    // teacher password: the trainers' own role may not delete.
    if (db.isServer())
        return db.query(QStringLiteral("SELECT keyvora_remove_user(?, ?, ?)"),
                        {teacherPassword, entry.userName, entry.userClass})
            .rows.value(0).value(0).toInt();
    // The list shows NULL as empty, so an entry with an empty part must reach those rows too.
    return db.execute(
        QStringLiteral("DELETE FROM 用户 WHERE COALESCE(姓名, '') = ? AND COALESCE(班级, '') = ?"),
        {entry.userName, entry.userClass});
}

void KeepRosterCopy(const Database& local, const QVector<RosterEntry>& roster)
{
    if (ReadRoster(local) == roster)
        return;
    InWriteTransaction(local, [&] {
        local.execute(QStringLiteral("DELETE FROM 用户"));
        for (const RosterEntry& e : roster)
            local.insertNew(QStringLiteral("INSERT INTO 用户 (姓名, 班级) VALUES (?, ?)"), {e.userName, e.userClass},
                            QStringLiteral("rowid"));
    });
}
