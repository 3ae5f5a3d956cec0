#pragma once
// Tells a window, as it happens, that a session of a class was recorded on the class server:
// LISTEN on its own connection, woken by the connection's socket, never by polling.
#include <QObject>
#include <QString>
#include <memory>

class PostgresEngine;
class QSocketNotifier;

class SessionListener : public QObject {
    Q_OBJECT
public:
    // Listens for sessions of `userClass` (of every class when it is empty). Throws
    // DatabaseError when the server cannot be reached.
    SessionListener(const QString& conninfo, const QString& userClass, QObject* parent = nullptr);
    ~SessionListener() override;

signals:
    // A session of the class was recorded (its class given, for a listener of every class).
    void sessionRecorded(const QString& userClass);
    // The connection broke; make a new listener to go on.
    void lost();

private:
    void readNotifications();

    QString userClass_;
    std::shared_ptr<PostgresEngine> engine_;
    QSocketNotifier* notifier_ = nullptr;
};
