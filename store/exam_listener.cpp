#include "store/exam_listener.h"

#include <QSocketNotifier>
#include <QStringList>

#include "store/database.h"
#include "store/postgres_engine.h"
#include "store/server_schema.h"

bool ReportExamProgress(const Database& server, const ProgressReport& r)
{
    return server
               .query(QStringLiteral("SELECT keyvora_exam_progress(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {r.examId, r.userName, r.attempt, r.sequence, r.finished ? QStringLiteral("true") : QStringLiteral("false"),
                       qlonglong(r.keystrokes), qlonglong(r.wrongKeystrokes), r.workSeconds, r.secondsLeft, r.score})
               .rows.value(0).value(0).toInt() != 0;
}

std::optional<ProgressReport> ProgressFromPayload(const QString& payload)
{
    const QStringList f = payload.split(QLatin1Char('\t'));
    if (f.size() != 11)
        return std::nullopt;
    bool ok[9] = {};
    ProgressReport r;
    r.examId = f[0].toLongLong(&ok[0]);
    r.userClass = f[1];
    r.userName = f[2];
    r.attempt = f[3].toInt(&ok[1]);
    r.sequence = f[4].toInt(&ok[2]);
    r.finished = f[5].toInt(&ok[3]) != 0;
    r.keystrokes = f[6].toLongLong(&ok[4]);
    r.wrongKeystrokes = f[7].toLongLong(&ok[5]);
    r.workSeconds = f[8].toDouble(&ok[6]);
    r.secondsLeft = f[9].toDouble(&ok[7]);
    r.score = f[10].toDouble(&ok[8]);
    for (bool b : ok)
        if (!b)
            return std::nullopt;
    return r;
}

ExamListener::ExamListener(const QString& conninfo, QObject* parent)
    : QObject(parent), engine_(PostgresEngine::connect(conninfo, Database::kServerTimeoutSeconds))
{
    notifier_ = new QSocketNotifier(
        engine_->listen({QLatin1String(kExamProgressChannel), QLatin1String(kExamChannel)}), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ExamListener::readNotifications);
}

ExamListener::~ExamListener() = default;

void ExamListener::readNotifications()
{
    const bool open = engine_->readNotifications([this](const QString& channel, const QString& payload) {
        if (channel == QLatin1String(kExamProgressChannel)) {
            if (const auto report = ProgressFromPayload(payload))
                emit progressReported(*report);
        } else {
            emit examChanged(payload.toLongLong());
        }
    });
    if (!open) {
        notifier_->setEnabled(false);
        emit lost();
    }
}
