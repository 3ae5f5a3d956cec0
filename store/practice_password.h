#pragma once
// Which of the setting's passwords opens the practice file.
#include <QString>

#include "core/settings.h"

// The password that opens the database at `dbPath`: the setting's own, or after an
// interrupted change the pending one when only that opens it. Opens the file only when a
// change was interrupted.
QString WorkingDbPassword(const QString& dbPath, const PasswordSetting& setting);
