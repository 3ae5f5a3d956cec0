#pragma once
// The live board's feed: a trainer's progress in an exam goes to the class server's function,
// which keeps it on the attempt's row and tells every listening board the exam's number
// through a notification; the board's listener then reads that exam's rows. A notification
// is only a hint: anyone may send one, and it makes the listener read again, nothing more.
// Only the class server does this; a single PC's board reads what is recorded.
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/exam/live_board.h"

class Database;
class PostgresEngine;
class QSocketNotifier;

// Sends one progress report of an attempt the server has begun; false when it knows no such
// attempt (nothing is told then). Throws DatabaseError.
bool ReportExamProgress(const Database& server, const ProgressReport& report);

class ExamListener : public QObject {
    Q_OBJECT
public:
    // Listens to the progress of every exam and to changes of exams. Throws DatabaseError when
    // the server cannot be reached.
    explicit ExamListener(const QString& conninfo, QObject* parent = nullptr);
    // The same on a connection made already (a reconnection makes it off the GUI thread).
    // Throws DatabaseError.
    explicit ExamListener(std::shared_ptr<PostgresEngine> engine, QObject* parent = nullptr);
    ~ExamListener() override;

signals:
    void progressReported(const ProgressReport& report);
    // An exam was changed, or an attempt begun or handed in.
    void examChanged(qint64 examId);
    // The connection broke; make a new listener to go on.
    void lost();

private:
    void readNotifications();
    // Raises progressReported for each attempt of the exam whose stored progress is newer
    // than the last one raised. Throws DatabaseError.
    void readProgress(qint64 examId);

    std::shared_ptr<PostgresEngine> engine_;
    QSocketNotifier* notifier_ = nullptr;
    QHash<QString, int> shown_;   // exam, name and attempt: the last sequence raised
};
