#pragma once
// The class server's live feed for the teacher's console: a listener whose reports and exam
// changes reach the console's TeacherData. When its connection breaks, the console is told
// (TeacherData::liveFeedLost) and a new connection is tried every few seconds, off the GUI
// thread, until one is made; then the console is told it is back.
#include <QObject>
#include <QString>
#include <memory>

class ExamListener;
class PostgresEngine;
class QThread;
class QTimer;
class StoreTeacherData;

class ExamFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int kRetryMilliseconds = 5000;

    // Listens at once. When the server cannot be reached now the console goes without a live
    // feed (its board reads what is recorded when asked): listening() is false then.
    ExamFeed(StoreTeacherData& data, const QString& conninfo, QObject* parent = nullptr);
    ~ExamFeed() override;

    bool listening() const { return bool(listener_); }
    // Tries a new connection now, if the feed is cut off and no try is under way.
    void reconnect();

signals:
    // A try to connect again ended (made or not).
    void reconnectTried();

private:
    void listen(std::shared_ptr<PostgresEngine> engine);
    void lost();

    StoreTeacherData& data_;
    QString conninfo_;
    std::unique_ptr<ExamListener> listener_;
    QTimer* retry_ = nullptr;
    QThread* connecting_ = nullptr;
};
