#pragma once
// The class server's worker: connects, sends the outbox and refreshes the kept roster on a
// thread of its own, so that no window waits on the network. It reports by signals.
#include <QObject>
#include <QString>

#include "core/exam/live_board.h"
#include "store/exam_store.h"
#include "store/database.h"

// Works on the worker thread: its own connections to the server and to the practice file.
class OutboxSender : public QObject {
    Q_OBJECT
public:
    OutboxSender(const QString& conninfo, const QString& localPath, const QString& localKey)
        : conninfo_(conninfo), localPath_(localPath), localKey_(localKey) {}

public slots:
    // Connects when not connected, sends the outbox and refreshes the kept roster.
    void send(bool afterSession);
    // Tells the live board of an exam attempt's progress; a report that cannot go now is
    // dropped (the next one says more), and never waits for a connection.
    void report(const ProgressReport& report);
    // Begins the student's next attempt of the exam; answered by examBegun.
    void beginExam(qint64 examId, const QString& userClass, const QString& userName);
    // Reads what the student may be offered; answered by examOffersRead (unread when the
    // server does not answer).
    void readExamOffers(const QString& userClass, const QString& userName);
    void stop();
    // Another login from now on: the connection is made anew with it on the next send.
    void setConninfo(const QString& conninfo);

signals:
    void reached(int sent);
    // The attempt begun (its number), or 0 with the failure's kind and message.
    void examBegun(qint64 examId, int attempt, int failure, const QString& message);
    void examOffersRead(const QString& userClass, const QString& userName, const ExamOffersRead& read);
    void missed(int failure, const QString& message, bool afterSession);

private:
    // The connection to the server, made when there is none.
    void connectServer();
    void letGoWhenIdle();

    QString conninfo_, localPath_, localKey_;
    Database server_, local_;
    bool attemptRunning_ = false;   // begun and not yet handed in: its reports keep the connection
};
