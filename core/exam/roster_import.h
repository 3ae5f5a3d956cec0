#pragma once
// A class roster brought in from a CSV file (columns 班级, 姓名, 学号, named in the first
// line), as spreadsheet programs save it: UTF-8 with or without a byte-order mark, GB18030
// (the "CSV" of a Chinese spreadsheet), or UTF-16 with a mark; commas, or tabs for a sheet
// saved as Unicode text. Reading it writes nothing: the plan shows which students would be
// added and which rows are refused and why, and the caller adds them all at once or none.
// No widgets here.
#include <QByteArray>
#include <QString>
#include <QVector>

#include "core/roster_names.h"

struct PlannedStudent {
    int line = 0;   // the file's line the row starts on, counted from 1
    NewUser user;   // trimmed as the roster stores it
};

struct RefusedRow {
    int line = 0;
    NewUser user;   // trimmed
    QString reason;
};

struct RosterImportPlan {
    // Why the file as a whole cannot be used, naming it; then nothing else is filled in.
    QString problem;
    QVector<PlannedStudent> toAdd;
    QVector<RefusedRow> refused;
    int blankRows = 0;   // rows with nothing in them, passed over
};

// The largest file read: a class's roster is a few kilobytes.
inline constexpr qint64 kMaxRosterFileBytes = 1024 * 1024;

// The plan for a file's bytes against the roster as it stands. `fileName` names the file
// in messages. Refused: rows the roster's rules refuse (no name or a name of one character,
// a text over kMaxRosterTextLength characters, invisible or line-breaking characters), rows
// without a class, a name that already came in an earlier row of the file (names are unique
// across the whole roster), and a name already on the roster.
RosterImportPlan PlanRosterImport(const QByteArray& bytes, const QVector<RosterEntry>& roster,
                                  const QString& fileName);

// Reads the file (at most kMaxRosterFileBytes) and plans it.
RosterImportPlan PlanRosterImportFile(const QString& path, const QVector<RosterEntry>& roster);
