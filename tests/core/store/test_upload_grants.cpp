// Sessions recorded while the class server was away reach the history only as their own
// student's: signed with an upload grant the server gave that student, or as 待确认 until the
// student, logged in, accepts them. Tried as the weakest login (the PC's own role) against the
// throwaway server.
#include <QTest>

#include "store/account_store.h"
#include "store/database.h"
#include "store/offline_login.h"
#include "store/outbox.h"
#include "store/server_schema.h"
#include "support/fakes.h"
#include "support/test_server.h"

namespace {

const QString kClass = QStringLiteral("会计一班");
const QString kA = QStringLiteral("王小明");
const QString kB = QStringLiteral("李小红");
const QString kPassword = QStringLiteral("学生的密码123");

QVariant One(const Database& db, const QString& sql, const QVariantList& params = {})
{
    return db.query(sql, params).rows.value(0).value(0);
}

OutboxSession SessionOf(const QString& name)
{
    OutboxSession s{NewSessionId(), HistoryRecord{kClass, name, QStringLiteral("台帐录入")}, std::nullopt};
    s.record.rightCount = 12;
    s.record.score = 87.5;
    SessionStatistics stats;
    stats.keystrokes = 40;
    stats.wrongKeystrokes = 2;
    stats.workSeconds = 30;
    stats.keys[0] = KeyTally{10, 1};
    stats.keys[3] = KeyTally{28, 1};
    s.statistics = stats;
    return s;
}

OutboxSession Signed(OutboxSession s, const UploadGrant& grant)
{
    const QString message = SessionMessage(s);
    s.signature = OutboxSession::Signature{grant.id, message, SignSessionMessage(grant.secret, message)};
    return s;
}

// How many of the student's sessions of that id are in the history (as the teacher reads it).
int InHistory(const TestServer& server, const QString& id)
{
    return One(server.teacher(), QStringLiteral("SELECT count(*) FROM 历史记录 WHERE 会话号 = ?"), {id}).toInt();
}

enum class Outcome { Taken, Held, Refused };

template <typename F>
std::pair<Outcome, QString> Try(F&& f)
{
    try {
        return {f() ? Outcome::Taken : Outcome::Held, QString()};
    } catch (const DatabaseError& e) {
        return {Outcome::Refused, e.message()};
    }
}

}   // namespace

class TestUploadGrants : public QObject {
    Q_OBJECT
private slots:
    // The PC keeps the password's slow hash and the grant sealed under it: the right password
    // opens both, a wrong one neither, and a student never seen online is unknown.
    void theOfflineLoginIsCheckedAgainstWhatThePcLearned()
    {
        TestContext t;
        t.openPracticeDatabase();
        const Database& file = t.store.gConn;
        const QDateTime now = QDateTime::currentDateTime();
        const UploadGrant grant{7, QByteArray(32, '\x5a'), now.addDays(14)};
        LearnOfflineLogin(file, kClass, kA, kPassword, grant);
        LearnOfflineLogin(file, kClass, kB, kPassword, std::nullopt);
        struct Case {
            const char* what;
            QString name, password;
            QDateTime at;
            OfflineLogin::Check check;
            bool grant;
        };
        const QList<Case> cases{
            {"right password", kA, kPassword, now, OfflineLogin::Check::Checked, true},
            {"wrong password", kA, QStringLiteral("学生的密码124"), now, OfflineLogin::Check::Wrong, false},
            {"grant ended by this PC's clock", kA, kPassword, now.addDays(15), OfflineLogin::Check::Checked, false},
            {"learned without a grant", kB, kPassword, now, OfflineLogin::Check::Checked, false},
            {"never logged in online here", QStringLiteral("张三"), kPassword, now, OfflineLogin::Check::Unknown, false},
        };
        for (const Case& c : cases) {
            const OfflineLogin got = CheckOfflineLogin(file, kClass, c.name, c.password, c.at);
            QVERIFY2(got.check == c.check, c.what);
            QVERIFY2(got.grant.has_value() == c.grant, c.what);
            if (got.grant)
                QCOMPARE(got.grant->secret, grant.secret);
        }
        // Neither the password nor the grant is in the file as it is.
        const QString row = file.query(QStringLiteral("SELECT 盐 || 校验 || 许可 FROM 离线登录 WHERE 姓名 = ?"), {kA})
                                .rows.value(0).value(0).toString();
        QVERIFY(!row.contains(QString::fromLatin1(grant.secret.toHex())));
        // A sealed grant moved to another student's row does not open under their password.
        file.execute(QStringLiteral("UPDATE 离线登录 SET 许可号 = 7, 许可到期 = (SELECT 许可到期 FROM 离线登录 WHERE 姓名 = ?), "
                                    "许可 = (SELECT 许可 FROM 离线登录 WHERE 姓名 = ?) WHERE 姓名 = ?"),
                     {kA, kA, kB});
        QVERIFY(!CheckOfflineLogin(file, kClass, kB, kPassword, now).grant);
    }

    // What the server takes on the PC's own connection, signed with a grant: only the grant's
    // student's own session, signed as it is, before the grant ends, and once.
    void aGrantCarriesItsOwnStudentsSessionsOnly()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        const Database kiosk = server.app(), admin = server.admin();
        const UploadGrant grantA = RequestUploadGrant(server.student(kClass, kA));
        const UploadGrant grantB = RequestUploadGrant(server.student(kClass, kB));
        QCOMPARE(grantA.secret.size(), 32);
        QVERIFY(grantA.secret != grantB.secret);
        QVERIFY(grantA.expires > QDateTime::currentDateTime().addDays(13));
        const auto upload = [&](qint64 grant, const QString& message, const QByteArray& mac) {
            return One(kiosk, QStringLiteral("SELECT keyvora_upload_session(?, ?, decode(?, 'hex'))"),
                       {grant, message, QString::fromLatin1(mac.toHex())}).toBool();
        };
        const OutboxSession ofA = SessionOf(kA), ofB = SessionOf(kB);
        const QString mA = SessionMessage(ofA), mB = SessionMessage(ofB);
        QString changed = mA;
        changed.replace(QStringLiteral("87.5"), QStringLiteral("100"));
        struct Attack {
            const char* what;
            qint64 grant;
            QString message;
            QByteArray mac;
        };
        const QList<Attack> attacks{
            {"B's session under A's grant, signed with it", grantA.id, mB, SignSessionMessage(grantA.secret, mB)},
            {"A's session under B's grant", grantB.id, mA, SignSessionMessage(grantB.secret, mA)},
            {"A's grant named, B's key used", grantA.id, mA, SignSessionMessage(grantB.secret, mA)},
            {"a figure changed after signing", grantA.id, changed, SignSessionMessage(grantA.secret, mA)},
            {"a forged signature", grantA.id, mA, QByteArray(32, '\0')},
            {"a grant that was never given", grantA.id + 1000, mA, SignSessionMessage(grantA.secret, mA)},
            {"the signature cut short", grantA.id, mA, SignSessionMessage(grantA.secret, mA).left(16)},
        };
        for (const Attack& a : attacks) {
            const auto [outcome, why] = Try([&] { return upload(a.grant, a.message, a.mac); });
            QVERIFY2(outcome == Outcome::Refused, a.what);
        }
        QCOMPARE(InHistory(server, ofA.id) + InHistory(server, ofB.id), 0);
        // Signed rightly: taken once as A's; sent again (a replay), nothing more.
        QVERIFY(upload(grantA.id, mA, SignSessionMessage(grantA.secret, mA)));
        QVERIFY(!upload(grantA.id, mA, SignSessionMessage(grantA.secret, mA)));
        QCOMPARE(InHistory(server, ofA.id), 1);
        QCOMPARE(One(server.student(kClass, kA), QStringLiteral("SELECT count(*) FROM 历史记录 h JOIN 会话统计 s "
                                                                 "ON s.历史序号 = h.rowid WHERE 会话号 = ?"), {ofA.id}).toInt(), 1);
        // An ended grant is refused, however rightly signed.
        admin.execute(QStringLiteral("UPDATE 上传许可 SET 到期时间 = now() - interval '1 second' WHERE 序号 = ?"), {grantB.id});
        QCOMPARE(Try([&] { return upload(grantB.id, mB, SignSessionMessage(grantB.secret, mB)); }).first, Outcome::Refused);
        QCOMPARE(InHistory(server, ofB.id), 0);
        // Grants are the students' only: neither the PC's role nor a teacher is given one, and
        // no login reads the grants' table or the waiting sessions.
        const Database teacher = server.teacher();
        for (const Database* db : {&kiosk, &teacher}) {
            QCOMPARE(Try([&] { return RequestUploadGrant(*db).id > 0; }).first, Outcome::Refused);
            QCOMPARE(Try([&] { return One(*db, QStringLiteral("SELECT count(*) FROM 上传许可")).toBool(); }).first, Outcome::Refused);
            QCOMPARE(Try([&] { return One(*db, QStringLiteral("SELECT count(*) FROM 待确认")).toBool(); }).first, Outcome::Refused);
        }
    }

    // From the outbox: a signed session arrives once on any login (here the PC's own role); one
    // whose grant has ended, and one kept unconfirmed, wait as 待确认 apart from the history
    // until their student accepts them, once; B cannot decide on A's.
    void aKeptSessionArrivesOnceOrWaitsForItsStudent()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        TestContext t;
        t.openPracticeDatabase();
        const Database& file = t.store.gConn;
        const Database a = server.student(kClass, kA), b = server.student(kClass, kB);
        const UploadGrant grant = RequestUploadGrant(a);
        const UploadGrant ended = RequestUploadGrant(a);
        server.admin().execute(QStringLiteral("UPDATE 上传许可 SET 到期时间 = now() - interval '1 day' WHERE 序号 = ?"), {ended.id});
        const OutboxSession signedOne = Signed(SessionOf(kA), grant);
        const OutboxSession late = Signed(SessionOf(kA), ended);
        OutboxSession unchecked = SessionOf(kA);
        unchecked.unconfirmed = true;
        const OutboxSession normalB = SessionOf(kB);   // waits for B's own login
        for (const OutboxSession& s : {signedOne, late, unchecked, normalB})
            KeepInOutbox(file, s);
        SendOutbox(file, server.app());
        QCOMPARE(OutboxSize(file), 1);
        QCOMPARE(SetAsideCount(file), 0);
        QCOMPARE(InHistory(server, signedOne.id), 1);
        QCOMPARE(InHistory(server, late.id) + InHistory(server, unchecked.id), 0);
        // The file copied and sent again: nothing twice.
        for (const OutboxSession& s : {signedOne, late, unchecked})
            QCOMPARE(UploadKeptSession(server.app(), s), false);
        QCOMPARE(InHistory(server, signedOne.id), 1);

        const auto waiting = [](const Database& db) {
            QList<qint64> ids;
            for (const Row& r : db.query(QStringLiteral("SELECT pending_id FROM keyvora_pending_mine()")).rows)
                ids << r.value(0).toLongLong();
            return ids;
        };
        const QList<qint64> mine = waiting(a);
        QCOMPARE(mine.size(), 2);
        QVERIFY(waiting(b).isEmpty());
        const auto decide = [](const Database& db, qint64 id, bool accept) {
            return One(db, QStringLiteral("SELECT keyvora_pending_decide(?, ?)"), {id, accept}).toBool();
        };
        QCOMPARE(Try([&] { return decide(b, mine[0], true); }).first, Outcome::Refused);
        QCOMPARE(Try([&] { return decide(server.app(), mine[0], true); }).first, Outcome::Refused);
        QVERIFY(decide(a, mine[0], true));
        QCOMPARE(Try([&] { return decide(a, mine[0], true); }).first, Outcome::Refused);   // once only
        QVERIFY(!decide(a, mine[1], false));
        QCOMPARE(InHistory(server, late.id) + InHistory(server, unchecked.id), 1);
        QVERIFY(waiting(a).isEmpty());
        // Decided sessions sent again are not asked about again.
        for (const OutboxSession& s : {late, unchecked})
            QCOMPARE(UploadKeptSession(server.app(), s), false);
        QVERIFY(waiting(a).isEmpty());
        // B's own session went on B's login.
        QCOMPARE(SendOutbox(file, b), 1);
        QCOMPARE(OutboxSize(file), 0);
    }

    // Waiting sessions are kept for a student of the roster only, and what is sent as one is
    // checked as the history would check it when accepted.
    void aWaitingSessionIsCheckedAsAnyOther()
    {
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        const Database kiosk = server.app(), a = server.student(kClass, kA);
        OutboxSession nobody = SessionOf(QStringLiteral("没这人"));
        QCOMPARE(Try([&] { return UploadKeptSession(kiosk, nobody); }).first, Outcome::Refused);
        const QList<QString> bad{QStringLiteral("not json"), QStringLiteral("[1,2,3]"), QStringLiteral("{}"), QString()};
        for (const QString& m : bad)
            QCOMPARE(Try([&] { return One(kiosk, QStringLiteral("SELECT keyvora_upload_pending(?)"), {m}).toBool(); }).first,
                     Outcome::Refused);
        OutboxSession impossible = SessionOf(kA);
        impossible.statistics->keystrokes = 100000;   // in 30 seconds
        QVERIFY(UploadKeptSession(kiosk, impossible));
        const qint64 id = One(a, QStringLiteral("SELECT pending_id FROM keyvora_pending_mine()")).toLongLong();
        QVERIFY(!One(a, QStringLiteral("SELECT keyvora_pending_decide(?, true)"), {id}).toBool());
        QCOMPARE(InHistory(server, impossible.id), 0);
    }
};

QTEST_MAIN(TestUploadGrants)
#include "test_upload_grants.moc"
