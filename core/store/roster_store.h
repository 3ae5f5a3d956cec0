#pragma once
// The user roster (table 用户): every statement on it, the rules a new user's texts must
// keep, and the text of a roster entry. No widgets here; the main window only shows what
// these return.
#include <QString>
#include <QVector>

class Database;

struct RosterEntry {
    QString userClass;   // 班级, empty for NULL
    QString userName;    // 姓名, empty for NULL
    friend bool operator==(const RosterEntry&, const RosterEntry&) = default;
};

// "班级 _ 姓名", as the list shows it. The entry keeps its two parts apart, because a class
// may itself contain " _ " and the shown text alone cannot be taken apart reliably.
QString RosterEntryText(const RosterEntry& entry);

// Makes table 用户 with its unique index on 姓名, for a new practice database.
void CreateRosterTable(const Database& db);

// Adds the unique index on 姓名 to a file made before it existed. An old file may already
// hold two users of one name: then nothing is changed or deleted, false is returned, and
// the roster goes on without the index (AddUser still refuses duplicates). Throws
// DatabaseError when the file cannot be written.
bool EnsureUniqueRosterNames(const Database& db);

// Every row of 用户 in the table's own (insertion) order. Throws DatabaseError.
QVector<RosterEntry> ReadRoster(const Database& db);

// What became of an attempt to add a user.
enum class AddUserResult { Added, BadName, Duplicate };

struct NewUser {
    QString userClass, userName, studentNumber;
};

// The longest class, name or student number accepted, in characters (code points).
inline constexpr int kMaxRosterTextLength = 50;
// The shortest name accepted, in characters (code points): "李" alone is refused.
inline constexpr int kMinUserNameLength = 2;

// The text with its blanks (U+0020, the full-width U+3000 and every other space character)
// removed from both ends. Tabs and line breaks are not blanks: a text holding one is refused.
QString TrimmedRosterText(const QString& text);

// True when the (trimmed) texts may be stored: a name of at least two characters, no text
// longer than kMaxRosterTextLength, and no character that would garble the roster list or
// hide what a name really is: control characters, line breaks, direction overrides and
// other invisible format characters (zero-width spaces and joiners), broken surrogates.
bool IsAcceptableNewUser(const NewUser& user);

// Trims the three texts (as they are stored), refuses what IsAcceptableNewUser refuses and
// a name already on the roster in any class, else inserts the row. The check and the insert
// are one transaction, so a second copy of the trainer cannot slip the same name in
// between. Throws DatabaseError when the database fails; then nothing is stored.
AddUserResult AddUser(const Database& db, NewUser& user);

// Adds one user already trimmed and checked, inside the caller's transaction: on the practice
// file a plain insert, on the class server through the function its trainers' role is given
// (which checks the texts again). False when the server holds the name already. Throws
// DatabaseError.
bool InsertRosterRow(const Database& db, const NewUser& user);

// Deletes every row with this 班级 and 姓名 (a NULL counts as empty); returns how many. On
// the class server only with the teacher password (else WrongTeacherPassword). Throws
// DatabaseError.
int RemoveUser(const Database& db, const RosterEntry& entry, const QString& teacherPassword = {});

// Makes the practice file's roster the same as `roster` (the server's), so that students
// can log in while the server is away. Nothing is written when they are the same already.
void KeepRosterCopy(const Database& local, const QVector<RosterEntry>& roster);
