#pragma once
// Recording a finished session, and telling the user when it could not be kept whole.
class ClassServer;
class Clock;
class Dialogs;
class SessionStore;
struct SessionResult;
struct Student;
struct StoreLinks;

// Where finished sessions go: the store chosen when the practice file was opened (or the class
// server's link made); links that opened the file themselves record in it.
const SessionStore& SessionsOf(StoreLinks& links);

// Writes the session's row of 历史记录, with its keystroke figures (if it has them) in 会话统计
// and 按键统计, in the one transaction that adds the row; an exam attempt's row has 模块
// "考试", and the attempt is handed in with it, once (with a class server through the outbox,
// so that it also goes when the server was away). A failure is told to the user through
// `dialogs` and false is returned; nothing is dropped in silence. Figures that cannot be
// written never cost the history row: the row is kept, the user is told that the figures were
// not saved, and true is returned; a refused hand-in is told and the row stays. A session kept
// in the outbox is sent at once through `server` when there is one.
bool RecordHistory(const SessionStore& store, const SessionResult& result, const Student& student, const Clock& clock,
                   Dialogs& dialogs, ClassServer* server);
