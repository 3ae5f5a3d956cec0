#include "store/outbox_sender.h"

#include "store/exam_listener.h"
#include "store/outbox.h"
#include "store/roster_store.h"
#include "store/server_schema.h"

#include "store/exam_store.h"

void OutboxSender::connectServer()
{
    if (server_.isOpen())
        return;
    Database server;
    server.connect(conninfo_);
    if (ServerSchemaVersion(server) == 0)
        throw DatabaseError(QStringLiteral("班级服务器上没有练习数据表"), DatabaseFailure::MissingTables);
    server_ = std::move(server);
}

void OutboxSender::send(bool afterSession)
{
    // A session has ended: an exam attempt under way has ended with it (and is handed in with
    // the session), so its connection need not be held any longer.
    if (afterSession)
        attemptRunning_ = false;
    try {
        if (!local_.isOpen())
            local_.open(localPath_, localKey_);
        connectServer();
        const int sent = SendOutbox(local_, server_);
        try {
            KeepRosterCopy(local_, ReadRoster(server_));
        } catch (const DatabaseError&) {
            // Not now (a busy or read-only file): the roster kept earlier still serves.
        }
        letGoWhenIdle();
        emit reached(sent);
    } catch (const DatabaseError& e) {
        // Connected anew next time: a connection that failed once may be broken for good.
        server_.close();
        emit missed(int(e.kind()), e.message(), afterSession);
    }
}

void OutboxSender::letGoWhenIdle()
{
    // A school's server has room for few connections: one is held only while an exam attempt
    // reports its progress, and made anew for the next thing to do otherwise.
    if (!attemptRunning_)
        server_.close();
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

void OutboxSender::beginExam(qint64 examId, const QString& userClass, const QString& userName)
{
    try {
        connectServer();
        // The server's clock stamps the begin; this PC's is not asked.
        const int attempt = BeginExamAttempt(server_, examId, userClass, userName, QDateTime());
        attemptRunning_ = true;   // its progress goes on this connection until it is handed in
        emit examBegun(examId, attempt, 0, QString());
    } catch (const DatabaseError& e) {
        if (e.kind() != DatabaseFailure::ExamRefused)
            server_.close();   // connected anew next time
        else
            letGoWhenIdle();
        emit examBegun(examId, 0, int(e.kind()), e.message());
    }
}

void OutboxSender::readExamOffers(const QString& userClass, const QString& userName)
{
    ExamOffersRead read;
    try {
        connectServer();
        read = ReadExamOffers(server_, userClass, userName);
        letGoWhenIdle();
    } catch (const DatabaseError&) {
        server_.close();   // connected anew next time; nothing is offered meanwhile
    }
    emit examOffersRead(userClass, userName, read);
}

void OutboxSender::stop()
{
    server_.close();
    local_.close();
}

void OutboxSender::setConninfo(const QString& conninfo)
{
    conninfo_ = conninfo;
    attemptRunning_ = false;
    server_.close();
}
