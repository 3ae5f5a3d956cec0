#include "ui/storage/class_server.h"

#include "core/app_context.h"
#include "ui/storage/telling.h"
#include "store/store_links.h"
#include "store/exam_listener.h"
#include "core/dialogs.h"
#include "core/session_state.h"
#include "store/outbox.h"
#include "store/roster_store.h"
#include "store/server_schema.h"

QString ClassServer::awayMessage()
{
    return QStringLiteral("无法连接班级服务器，成绩已保存在本机，恢复连接后将自动上传");
}

ClassServer::ClassServer(AppContext& ctx, const QString& conninfo, const QString& login)
    : ctx_(ctx), pcConninfo_(conninfo), conninfo_(login.isEmpty() ? conninfo : login),
      sender_(new OutboxSender(conninfo_, ctx.state.gDbPath, ctx.state.gDbPassword))
{
    // From now on finished sessions wait in the outbox of the practice file.
    if (!ctx_.store.file.isOpen())
        ctx_.store.file = ctx_.store.gConn.share();
    ctx_.store.sessions = std::make_unique<OutboxSessions>(ctx_.store.file);
    sender_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, sender_, &QObject::deleteLater);
    connect(this, &ClassServer::sendRequested, sender_, &OutboxSender::send);
    connect(this, &ClassServer::reportRequested, sender_, &OutboxSender::report);
    connect(this, &ClassServer::beginRequested, sender_, &OutboxSender::beginExam);
    connect(sender_, &OutboxSender::examBegun, this, &ClassServer::examBegun);
    connect(this, &ClassServer::offersRequested, sender_, &OutboxSender::readExamOffers);
    connect(sender_, &OutboxSender::examOffersRead, this, &ClassServer::examOffersRead);
    connect(sender_, &OutboxSender::reached, this, &ClassServer::onReached);
    connect(sender_, &OutboxSender::missed, this, &ClassServer::onMissed);
    thread_.start();
    timer_.setInterval(kResendMs);
    connect(&timer_, &QTimer::timeout, this, &ClassServer::sendNow);
    connect(&timer_, &QTimer::timeout, this, &ClassServer::releaseIdleConnection);
    timer_.start();
    sendNow();
}

ClassServer::~ClassServer()
{
    QMetaObject::invokeMethod(sender_, &OutboxSender::stop, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void ClassServer::sendAfterSession() { emit sendRequested(true); }
void ClassServer::sendNow() { emit sendRequested(false); }
void ClassServer::reportProgress(const ProgressReport& report) { emit reportRequested(report); }
void ClassServer::beginExam(qint64 examId, const QString& userClass, const QString& userName)
{
    emit beginRequested(examId, userClass, userName);
}

void ClassServer::readExamOffers(const QString& userClass, const QString& userName)
{
    emit offersRequested(userClass, userName);
}

void ClassServer::setLogin(const QString& conninfo)
{
    conninfo_ = conninfo.isEmpty() ? pcConninfo_ : conninfo;
    QMetaObject::invokeMethod(sender_, [sender = sender_, c = conninfo_] { sender->setConninfo(c); },
                              Qt::QueuedConnection);
    // The trainer's own connection follows the login; back to the practice file until the
    // next send finds the server.
    if (ctx_.store.gConn.isServer() && ctx_.store.gLocal.isOpen())
        ctx_.store.gConn = std::move(ctx_.store.gLocal);
    sendNow();
}

void ClassServer::releaseIdleConnection()
{
    const Database& own = ctx_.store.gConn;
    if (!own.isServer())
        return;
    // Idle for a whole round: the next window that reads connects anew.
    if (own.statementsRun() == lastUses_)
        own.releaseConnection();
    lastUses_ = own.statementsRun();
}

void ClassServer::moveToServer()
{
    SessionState& s = ctx_.state;
    if (ctx_.store.gConn.isServer())
        return;
    Database server;
    try {
        server.connect(conninfo_);
    } catch (const DatabaseError&) {
        return;   // tried again after the next send
    }
    ctx_.store.gLocal = std::move(ctx_.store.gConn);
    ctx_.store.gConn = std::move(server);
}

void ClassServer::onReached(int sent)
{
    const bool was = reachable_;
    reachable_ = true;
    awayTold_ = false;
    problemTold_ = false;
    moveToServer();
    if (!was)
        emit reachableChanged(true);
    if (sent > 0)
        emit this->sent(sent);
    emit attempted();
}

void ClassServer::onMissed(int failure, const QString& message, bool afterSession)
{
    SessionState& s = ctx_.state;
    // While the server is away the windows read the practice file: the roster kept for
    // logging in, and nothing waits on a server that does not answer.
    if (ctx_.store.gConn.isServer() && ctx_.store.gLocal.isOpen())
        ctx_.store.gConn = std::move(ctx_.store.gLocal);
    const bool was = reachable_;
    reachable_ = false;
    if (was)
        emit reachableChanged(false);
    const auto kind = DatabaseFailure(failure);
    if (kind == DatabaseFailure::Unreachable) {
        if (afterSession && !awayTold_)
            ctx_.dialogs.message(awayMessage(), QStringLiteral("提示"), MessageIcon::Warning);
        awayTold_ = awayTold_ || afterSession;
        emit attempted();
        return;
    }
    // A setting or a server to fix: told once, with what to fix, whether or not a session waits.
    if (!problemTold_)
        ctx_.dialogs.message(DatabaseFailureMessage(QStringLiteral("无法使用班级服务器，成绩先保存在本机，恢复连接后将自动上传。"),
                                                    DatabaseError(message, kind)),
                             QStringLiteral("警告"), MessageIcon::Warning);
    problemTold_ = true;
    awayTold_ = true;
    emit attempted();
}
