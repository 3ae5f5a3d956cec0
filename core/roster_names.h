#pragma once
// The rules a roster entry's texts must keep, and the text of an entry as the lists show it.
// Plain rules: the roster's store, its import and the exams all keep to them.
#include <QString>

struct RosterEntry {
    QString userClass;   // 班级, empty for NULL
    QString userName;    // 姓名, empty for NULL
    friend bool operator==(const RosterEntry&, const RosterEntry&) = default;
};

// "班级 _ 姓名", as the list shows it. The entry keeps its two parts apart, because a class
// may itself contain " _ " and the shown text alone cannot be taken apart reliably.
QString RosterEntryText(const RosterEntry& entry);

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
