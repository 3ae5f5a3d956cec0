#pragma once
// The link to the class server while the trainer runs. A worker thread connects (with a
// short timeout) and sends the outbox: at start, after each session, and every half minute,
// so that the windows never wait on the network. Once the server answers, the trainer's own
// connection (store.gConn) moves to it, and the practice file stays open as store.gLocal for
// the outbox and the roster kept for logging in while the server is away.
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include "core/exam/live_board.h"
#include "store/store_links.h"
#include "store/outbox_sender.h"

struct AppContext;

class ClassServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kResendMs = 30'000;
    // The message when a finished session could not be sent; told once while the server is away.
    static QString awayMessage();

    // `login`: a student's or teacher's own connection to start with (see setLogin).
    ClassServer(AppContext& ctx, const QString& conninfo, const QString& login = {});
    ~ClassServer() override;

    // Asks for the outbox to be sent now (after a session has been kept in it).
    void sendAfterSession();
    // Asks for a send without a session behind it (start, timer).
    void sendNow();
    // Sends an exam attempt's progress on the worker, without waiting for it.
    void reportProgress(const ProgressReport& report);
    // Begins the student's next attempt on the worker; examBegun answers.
    void beginExam(qint64 examId, const QString& userClass, const QString& userName);
    // Reads on the worker what the student may be offered; examOffersRead answers.
    void readExamOffers(const QString& userClass, const QString& userName);
    // Lets the trainer's own connection go when no statement ran on it since the last look
    // (the half-minute timer calls it; tests call it directly).
    void releaseIdleConnection();
    // Whether the last attempt reached the server.
    bool reachable() const { return reachable_; }
    const QString& conninfo() const { return conninfo_; }
    // The PC's own connection (the setting file's server=): the login list only.
    const QString& pcConninfo() const { return pcConninfo_; }
    // The login the trainer works under from now on: a student's or a teacher's own
    // connection string, or empty for the PC's own role again (nobody logged in). The outbox
    // sends the sessions of the student logged in only; the others wait for their own login.
    void setLogin(const QString& conninfo);

signals:
    void sendRequested(bool afterSession);
    void reportRequested(const ProgressReport& report);
    void beginRequested(qint64 examId, const QString& userClass, const QString& userName);
    void offersRequested(const QString& userClass, const QString& userName);
    // What the student may be offered (unread when the server did not answer).
    void examOffersRead(const QString& userClass, const QString& userName, const ExamOffersRead& read);
    // The attempt begun (its number), or 0 with the failure's kind (DatabaseFailure) and message.
    void examBegun(qint64 examId, int attempt, int failure, const QString& message);
    // The server answered after being away (or for the first time), or stopped answering.
    void reachableChanged(bool reachable);
    void sent(int sessions);
    // Each attempt to reach the server has ended, either way.
    void attempted();

private:
    void onReached(int sent);
    void onMissed(int failure, const QString& message, bool afterSession);
    void moveToServer();

    AppContext& ctx_;
    QString pcConninfo_, conninfo_;
    QThread thread_;
    OutboxSender* sender_;
    QTimer timer_;
    bool reachable_ = false;
    quint64 lastUses_ = 0;
    bool awayTold_ = false;
    bool problemTold_ = false;
};
