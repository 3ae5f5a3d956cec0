#include "core/store/class_server.h"

#include "core/app_context.h"
#include "core/store/database_failure.h"
#include "core/store/exam_listener.h"
#include "core/dialogs.h"
#include "core/session_state.h"
#include "core/store/outbox.h"
#include "core/store/roster_store.h"
#include "core/store/server_schema.h"

void OutboxSender::send(bool afterSession)
{
    try {
        if (!local_.isOpen())
            local_.open(localPath_, localKey_);
        if (!server_.isOpen()) {
            Database server;
            server.connect(conninfo_);
            if (ServerSchemaVersion(server) == 0)
                throw DatabaseError(QStringLiteral("班级服务器上没有练习数据表"), DatabaseFailure::MissingTables);
            server_ = std::move(server);
        }
        const int sent = SendOutbox(local_, server_);
        try {
            KeepRosterCopy(local_, ReadRoster(server_));
        } catch (const DatabaseError&) {
            // Not now (a busy or read-only file): the roster kept earlier still serves.
        }
        emit reached(sent);
    } catch (const DatabaseError& e) {
        // Connected anew next time: a connection that failed once may be broken for good.
        server_.close();
        emit missed(int(e.kind()), e.message(), afterSession);
    }
}

void OutboxSender::report(const ProgressReport& report)
{
    if (!server_.isOpen())
        return;
    try {
        ReportExamProgress(server_, report);
    } catch (const DatabaseError&) {
        server_.close();   // connected anew by the next send
    }
}

void OutboxSender::stop()
{
    server_.close();
    local_.close();
}

QString ClassServer::awayMessage()
{
    return QStringLiteral("无法连接班级服务器，成绩已保存在本机，恢复连接后将自动上传");
}

ClassServer::ClassServer(AppContext& ctx, const QString& conninfo)
    : ctx_(ctx), conninfo_(conninfo), sender_(new OutboxSender(conninfo, ctx.state.gDbPath, ctx.state.gDbPassword))
{
    sender_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, sender_, &QObject::deleteLater);
    connect(this, &ClassServer::sendRequested, sender_, &OutboxSender::send);
    connect(this, &ClassServer::reportRequested, sender_, &OutboxSender::report);
    connect(sender_, &OutboxSender::reached, this, &ClassServer::onReached);
    connect(sender_, &OutboxSender::missed, this, &ClassServer::onMissed);
    thread_.start();
    timer_.setInterval(kResendMs);
    connect(&timer_, &QTimer::timeout, this, &ClassServer::sendNow);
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

void ClassServer::moveToServer()
{
    SessionState& s = ctx_.state;
    if (s.gConn.isServer())
        return;
    Database server;
    try {
        server.connect(conninfo_);
    } catch (const DatabaseError&) {
        return;   // tried again after the next send
    }
    s.gLocal = std::move(s.gConn);
    s.gConn = std::move(server);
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
    if (s.gConn.isServer() && s.gLocal.isOpen())
        s.gConn = std::move(s.gLocal);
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
