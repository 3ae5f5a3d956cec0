/*
 * Listens for recorded sessions on its own server connection and wakes only when that connection's
 * socket is readable. Each notification whose class matches, or any class when none was given,
 * becomes sessionRecorded; a broken connection stops the notifier and emits lost.
 */
#include "store/session_listener.h"

#include <QSocketNotifier>

#include "store/postgres_engine.h"
#include "store/server_schema.h"

SessionListener::SessionListener(const QString& conninfo, const QString& userClass, QObject* parent)
    : QObject(parent), userClass_(userClass), engine_(PostgresEngine::connect(conninfo, Database::kServerTimeoutSeconds))
{
    notifier_ = new QSocketNotifier(engine_->listen({QLatin1String(kSessionChannel)}), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionListener::readNotifications);
}

SessionListener::~SessionListener() = default;

void SessionListener::readNotifications()
{
    const bool open = engine_->readNotifications([this](const QString&, const QString& userClass) {
        if (userClass_.isEmpty() || userClass == userClass_)
            emit sessionRecorded(userClass);
    });
    if (!open) {
        // Disabled so a dead socket stops waking this object.
        notifier_->setEnabled(false);
        emit lost();
    }
}
