/*
 * Carries live exam progress over the class server. ReportExamProgress hands one report to a
 * server function, and ExamListener keeps its own connection listening on the progress and exam
 * channels. A QSocketNotifier on that connection's socket calls readNotifications, which raises
 * examChanged at once. For progress it rereads the exam's rows and raises progressReported only
 * for sequences newer than those kept in shown_. Once the connection fails, the notifier is
 * switched off, lost is raised and the object reads nothing more.
 */
#include "store/exam_listener.h"

#include <QSocketNotifier>
#include <QStringList>

#include "store/database.h"
#include "store/postgres_engine.h"
#include "store/server_schema.h"

bool ReportExamProgress(const Database& server, const ProgressReport& r)
{
    // The server answers with one value; no row or a zero, as for an attempt it does not know,
    // gives false.
    return server
               .query(QStringLiteral("SELECT keyvora_exam_progress(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {r.examId, r.userName, r.attempt, r.sequence, r.finished ? QStringLiteral("true") : QStringLiteral("false"),
                       qlonglong(r.keystrokes), qlonglong(r.wrongKeystrokes), r.workSeconds, r.secondsLeft, r.score})
               .rows.value(0).value(0).toInt() != 0;
}

ExamListener::ExamListener(const QString& conninfo, QObject* parent)
    : ExamListener(PostgresEngine::connect(conninfo, Database::kServerTimeoutSeconds), parent)
{
}

ExamListener::ExamListener(std::shared_ptr<PostgresEngine> engine, QObject* parent)
    : QObject(parent), engine_(std::move(engine))
{
    // The notifier watches the socket returned by listen, so each readable burst of notifications
    // lands in readNotifications.
    notifier_ = new QSocketNotifier(
        engine_->listen({QLatin1String(kExamProgressChannel), QLatin1String(kExamChannel)}), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ExamListener::readNotifications);
}

ExamListener::~ExamListener() = default;

void ExamListener::readNotifications()
{
    QList<qint64> progressOf;
    // Exam changes are raised inside the drain. Progress numbers are only gathered, without
    // repeats, so many reports for one exam cost one read.
    const bool open = engine_->readNotifications([&](const QString& channel, const QString& payload) {
        bool number = false;
        const qint64 examId = payload.toLongLong(&number);
        if (!number)
            return;   // not one of the server's: nothing to read again
        if (channel == QLatin1String(kExamProgressChannel)) {
            if (!progressOf.contains(examId))
                progressOf << examId;
        } else {
            emit examChanged(examId);
        }
    });
    try {
        // A failed read counts as a lost connection too; with the notifier off, no later
        // activation reads again.
        if (open)
            for (const qint64 examId : progressOf)
                readProgress(examId);
    } catch (const DatabaseError&) {
        notifier_->setEnabled(false);
        emit lost();
        return;
    }
    if (!open) {
        notifier_->setEnabled(false);
        emit lost();
    }
}

void ExamListener::readProgress(qint64 examId)
{
    const Database db(engine_);
    db.queryEach(QStringLiteral("SELECT 班级, 姓名, 次数, 进度序号, 进度完成, 进度击键, 进度错键, 进度秒数, 剩余秒数, 进度成绩 "
                                "FROM 考试成绩 WHERE 考试序号 = ? AND 进度序号 IS NOT NULL"),
                 {examId}, [&](const Row& r) {
                     ProgressReport p;
                     p.examId = examId;
                     p.userClass = r.value(0).toString();
                     p.userName = r.value(1).toString();
                     p.attempt = r.value(2).toInt();
                     p.sequence = r.value(3).toInt();
                     p.finished = r.value(4).toInt() != 0;
                     p.keystrokes = r.value(5).toLongLong();
                     p.wrongKeystrokes = r.value(6).toLongLong();
                     p.workSeconds = r.value(7).toDouble();
                     p.secondsLeft = r.value(8).toDouble();
                     p.score = r.value(9).toDouble();
                     // The class is not part of the key: exam 7, name A, attempt 1 gives 7\nA\n1.
                     // If that key holds 5, a row at sequence 5 is skipped and one at 6 is raised
                     // and stored.
                     const QString key = QStringLiteral("%1\n%2\n%3").arg(examId).arg(p.userName).arg(p.attempt);
                     const auto shown = shown_.constFind(key);
                     if (shown != shown_.constEnd() && *shown >= p.sequence)
                         return true;
                     shown_.insert(key, p.sequence);
                     emit progressReported(p);
                     return true;
                 });
}
