#pragma once
// Recording a finished session, and telling the user when it could not be kept whole.
struct AppContext;
struct SessionStatistics;
struct ExamHandIn;

// Writes one row of 历史记录 from the session record. A failure is told to the user and
// false is returned; nothing is dropped in silence.
bool RecordHistory(AppContext& ctx);
// The same, with the session's keystroke figures in 会话统计 and 按键统计, in the one
// transaction that adds the row. Figures that cannot be written never cost the history row:
// the row is kept, the user is told that the figures were not saved, and true is returned.
bool RecordHistory(AppContext& ctx, const SessionStatistics& statistics);
// The same for an exam attempt: the row's 模块 is "考试", and the attempt is handed in with
// it, once (with a class server through the outbox, so that it also goes when the server was
// away). A refused hand-in is told; the history row stays.
bool RecordExamHistory(AppContext& ctx, const SessionStatistics& statistics, const ExamHandIn& handIn);
