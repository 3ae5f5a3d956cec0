/*
 * Turns PostgreSQL notifications on the session channel into Qt signals. The constructor issues
 * LISTEN and then watches the connection's socket. Each time the socket is readable,
 * readNotifications drains the pending notifications and passes on those matching the configured
 * user class.
 */
#include "core/store/session_listener.h"

#include <QSocketNotifier>
#include <libpq-fe.h>

#include "core/store/postgres_engine.h"
#include "core/store/server_schema.h"

SessionListener::SessionListener(const QString& conninfo, const QString& userClass, QObject* parent)
    : QObject(parent), userClass_(userClass), engine_(PostgresEngine::connect(conninfo, Database::kServerTimeoutSeconds))
{
    engine_->execute(QStringLiteral("LISTEN ") + QLatin1String(kSessionChannel), {});
    notifier_ = new QSocketNotifier(PQsocket(engine_->handle()), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionListener::readNotifications);
}

SessionListener::~SessionListener() = default;

void SessionListener::readNotifications()
{
    PGconn* conn = engine_->handle();
    if (PQconsumeInput(conn) == 0) {
        // Reading failed, so the notifier is switched off to stop further activations on the
        // broken socket.
        notifier_->setEnabled(false);
        emit lost();
        return;
    }
    while (PGnotify* n = PQnotifies(conn)) {
        const QString userClass = QString::fromUtf8(n->extra);
        PQfreemem(n);
        // An empty user class accepts every notification.
        if (userClass_.isEmpty() || userClass == userClass_)
            emit sessionRecorded(userClass);
    }
}
