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

void OutboxSender::beginExam(qint64 examId, const QString& userClass, const QString& userName)
{
    try {
        connectServer();
        // The server's clock stamps the begin; this PC's is not asked.
        emit examBegun(examId, BeginExamAttempt(server_, examId, userClass, userName, QDateTime()), 0, QString());
    } catch (const DatabaseError& e) {
        if (e.kind() != DatabaseFailure::ExamRefused)
            server_.close();   // connected anew next time
        emit examBegun(examId, 0, int(e.kind()), e.message());
    }
}

void OutboxSender::readExamOffers(const QString& userClass, const QString& userName)
{
    ExamOffersRead read;
    try {
        connectServer();
        read = ReadExamOffers(server_, userClass, userName);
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
    server_.close();
}
