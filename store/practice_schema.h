#pragma once
// The practice file's tables: made and upgraded from the migration files under
// store/sql/practice/ (NNN_*.sql, built in as resources), applied in the order of their
// numbers, each once, and recorded in the file's table keyvora_schema. A file made before
// that table existed counts as version 0: the first migration brings whatever shape it has
// to the current one, keeping every row.
#include <QString>

class Database;

// The version this program makes and upgrades to.
inline constexpr int kPracticeSchemaVersion = 1;

// The version the file holds; 0 when it has no version table (a new or an older file).
// Throws DatabaseError.
int PracticeSchemaVersion(const Database& db);

// Brings the file to the current version, inside the transaction the caller holds (or as a
// transaction of its own when none is open): all of it or nothing. A file at the current
// version is not written. A file newer than this program is never changed: DatabaseError
// then, in the words of NewerPracticeFileReason. Throws DatabaseError.
void AddMissingPracticeSchema(const Database& db);

// The same in a write transaction of its own, taken only when something is missing.
void EnsurePracticeSchema(const Database& db);

// Why a practice file that a newer program made or upgraded (its version given) is not
// used, in the user's words; the caller names the file.
QString NewerPracticeFileReason(int version);
