/*
 * Keeps a database listener feeding StoreTeacherData and, after a live feed has been lost,
 * reconnects in the background. lost() drops the listener, flags the data and starts the
 * single-shot retry timer, whose timeout calls reconnect(). reconnect() connects on a QThread and
 * hands the engine back through a shared slot; a failed try restarts the timer, so tries repeat
 * every kRetryMilliseconds until one succeeds.
 */
#include "ui/teacher/exam_feed.h"

#include <QThread>
#include <QTimer>

#include "store/database.h"
#include "store/exam_listener.h"
#include "store/postgres_engine.h"
#include "ui/teacher/store_teacher_data.h"

ExamFeed::ExamFeed(StoreTeacherData& data, const QString& conninfo, QObject* parent)
    : QObject(parent), data_(data), conninfo_(conninfo)
{
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    retry_->setInterval(kRetryMilliseconds);
    connect(retry_, &QTimer::timeout, this, &ExamFeed::reconnect);
    try {
        // Both the connection and the ExamListener built in listen() can throw.
        // setReportsLive(true) is reached only when both succeed, and reconnect() refuses to run
        // without it.
        listen(PostgresEngine::connect(conninfo_, Database::kServerTimeoutSeconds));
        data_.setReportsLive(true);
    } catch (const DatabaseError&) {
        // No live feed: the board shows what is recorded when it is read again.
    }
}

ExamFeed::~ExamFeed()
{
    if (connecting_) {
        // The try ends within the connection's timeout; its answer is dropped.
        disconnect(connecting_, nullptr, this, nullptr);
        connecting_->wait();
        delete connecting_;
    }
}

void ExamFeed::listen(std::shared_ptr<PostgresEngine> engine)
{
    listener_ = std::make_unique<ExamListener>(std::move(engine));
    connect(listener_.get(), &ExamListener::progressReported, &data_, &StoreTeacherData::takeReport);
    connect(listener_.get(), &ExamListener::examChanged, &data_, &StoreTeacherData::takeExamChange);
    // This is queued because lost() destroys the listener; a direct call would delete it inside
    // its own signal emission.
    connect(listener_.get(), &ExamListener::lost, this, &ExamFeed::lost, Qt::QueuedConnection);
}

void ExamFeed::lost()
{
    listener_.reset();
    data_.setLiveFeedLost(true);
    retry_->start();
}

void ExamFeed::reconnect()
{
    if (listener_ || connecting_ || !data_.reportsLive())
        return;
    auto made = std::make_shared<std::shared_ptr<PostgresEngine>>();
    connecting_ = QThread::create([made, conninfo = conninfo_] {
        try {
            *made = PostgresEngine::connect(conninfo, Database::kServerTimeoutSeconds);
        } catch (const DatabaseError&) {
            // Tried again later.
        }
    });
    // finished is delivered in this object's thread. wait() makes sure the thread has fully ended
    // before it is deleted, and clearing connecting_ lets a later reconnect() start another try.
    connect(connecting_, &QThread::finished, this, [this, made] {
        connecting_->wait();
        delete connecting_;
        connecting_ = nullptr;
        if (*made) {
            try {
                listen(std::move(*made));
                data_.setLiveFeedLost(false);
            } catch (const DatabaseError&) {
                listener_.reset();
            }
        }
        if (!listener_)
            retry_->start();
        emit reconnectTried();
    });
    connecting_->start();
}
