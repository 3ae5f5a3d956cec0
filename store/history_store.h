#pragma once
#include <optional>
// The history table (历史记录): every statement on it. RecordHistory appends through it, the
// history viewer reads through it. No widgets here.
#include <QString>
#include <functional>

#include "store/database.h"
#include "core/history_record.h"

// Adds one row and returns its key. Throws DatabaseError.
HistoryRowKey AppendHistory(const Database& db, const HistoryRecord& record);

// Hands every row's key, newest first, with whether the row carries a recording date (a row
// without one is shown blank). No text is copied per row, so years of history list at once.
// Throws DatabaseError.
void ReadHistoryIndex(const Database& db, const std::function<void(HistoryRowKey, bool hasDate)>& onRow);

// Hands the values of every row whose key lies from `oldest` to `newest`, in no particular
// order. A row deleted meanwhile is simply not handed. Throws DatabaseError.
void ReadHistoryRows(const Database& db, HistoryRowKey oldest, HistoryRowKey newest,
                     const std::function<void(HistoryRowKey, const Row& values)>& onRow);

// Deletes every row; returns how many went. Throws DatabaseError. The statistics recorded
// for the rows go with them: see ClearHistory, which does both in one transaction.
int DeleteHistoryRows(const Database& db);

// Each history row's session id, made on this PC when the row is recorded (table 会话编号). Copying the file to the class server matches sessions by it, so
// neither a row number given out again after the history was cleared nor a copy of the file
// passes one session for another.
void KeepSessionId(const Database& db, HistoryRowKey row, const QString& id);
std::optional<QString> SessionIdOf(const Database& db, HistoryRowKey row);
void ClearSessionIds(const Database& db);
