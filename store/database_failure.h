#pragma once
// What a failed statement means to the user. Every window that tells the user of a
// DatabaseError words it through here (and ui/storage/telling.h shows it), so that one
// failure reads the same everywhere.
#include <QString>

#include "store/database.h"

// What went wrong, in the user's words, without a final stop: "练习数据库正被另一个程序使用，
// 请稍后再试" for a lock held too long, and so on for each DatabaseFailure.
QString FailureReason(DatabaseFailure kind);

// The words for a refusal code the class server raises (KV401, KV410, ...): the server sends
// codes only, and every text a student or teacher reads is here. Empty for a code not known.
QString ServerRefusalText(const QString& code);

// FailureReason followed by the engine's own text in brackets, for messages after a failed
// statement: "练习数据库或它所在的文件夹不能写入（attempt to write a readonly database）".
QString FailureText(const DatabaseError& error);

// The whole message: what did not happen, then FailureText. `whatFailed` ends with its
// colon: "读取用户名单失败：".
QString DatabaseFailureMessage(const QString& whatFailed, const DatabaseError& error);
