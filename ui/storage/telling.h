#pragma once
// Telling the user what became of a store's work: the store reports failures as values (a
// DatabaseError), and the windows show them through these, in the same words everywhere.
#include <QString>
#include <optional>

#include "core/dialogs.h"
#include "store/database_failure.h"

// Shows DatabaseFailureMessage in a box titled "错误" with the error icon.
void TellDatabaseFailure(Dialogs& dialogs, const QString& whatFailed, const DatabaseError& error);

// With a class server: asks for the teacher password before a change of the class's recorded
// rows or roster. nullopt when the user gives up (nothing is changed then); an empty text
// for the practice file, which needs none.
std::optional<QString> AskTeacherPassword(const Database& db, Dialogs& dialogs);

// True, after telling the user, when the trainer works for a class server that is away now:
// changing the roster or clearing the history needs the server. `what`: "添加或移除用户".
bool TellServerNeeded(bool serverMode, const Database& db, Dialogs& dialogs, const QString& what);
