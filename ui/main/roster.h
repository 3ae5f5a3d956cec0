#pragma once
// The user roster (table 用户): reading it, adding and removing users, and the text of a
// roster entry. No widgets here, so the rules can be read and tested on their own.
#include <QString>
#include <QVector>

class Database;

struct RosterEntry {
    QString userClass;   // 班级, empty for NULL
    QString userName;    // 姓名, empty for NULL
};

// "班级 _ 姓名", as the list shows it. The entry keeps its two parts apart, because a class
// may itself contain " _ " and the shown text alone cannot be taken apart reliably.
QString RosterEntryText(const RosterEntry& entry);

// Every row of 用户 in the table's own (insertion) order. Throws DatabaseError.
QVector<RosterEntry> ReadRoster(const Database& db);

// What became of an attempt to add a user.
enum class AddUserResult { Added, BadName, Duplicate };

struct NewUser {
    QString userClass, userName, studentNumber;
};

// Trims the three texts (as they are stored), refuses a name shorter than two characters
// and a name already on the roster in any class, else inserts the row. Throws DatabaseError
// when the database fails; then nothing is stored.
AddUserResult AddUser(const Database& db, NewUser& user);

// Deletes every row with this 班级 and 姓名 (a NULL counts as empty); returns how many.
// Throws DatabaseError.
int RemoveUser(const Database& db, const RosterEntry& entry);
