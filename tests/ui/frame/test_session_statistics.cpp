// What the frame keeps of a session beyond its history row: the keystrokes a drill judged,
// per keypad key, and the time worked (pauses left out), recorded with the row at "再见";
// and the banner that says Num Lock is off while the drill window is active.
#include <QLineEdit>
#include <QTest>

#include "app/drill_table.h"
#include "store/store_links.h"
#include "store/session_stats_store.h"
#include "support/window_driver.h"
#include "ui/common/fonts.h"
#include "ui/common/placement.h"
#include "ui/frame/num_lock_banner.h"
#include "ui/frame/session_frame.h"

namespace {
// A drill that judges single keypad keys: the figure to type is always "7", so 7 is right
// and any other keypad key is wrong; Enter counts as right.
class KeyDrill : public SessionFrame, public DrillControls, public DrillSession {
public:
    KeyDrill(AppContext& ctx, QWidget* main) : SessionFrame(ctx, description(), main)
    {
        load({.controls = this, .session = this});
    }
    void buildWork(QWidget* background) override
    {
        work = new QLineEdit(background);
        work->setObjectName(QStringLiteral("work"));
        Place(work, 3000, 3000, 3000, 400);
        work->hide();
    }
    QLineEdit* work = nullptr;
    SessionCounts counts;

    static DrillDescription description()
    {
        DrillDescription d;
        d.chrome.formName = QStringLiteral("frmKeys");
        d.chrome.title = QStringLiteral("按键");
        return d;
    }

protected:
    QWidget* workArea() const override { return work; }
    void readSettings() override { ctx_.state.gTrainMinutes = 30; }
    void startSession() override
    {
        counts.right = 0;
        counts.wrong = 0;
        work->setFocus();
    }
    SessionResult result() const override { return resultOf(counts); }
    bool windowKey(QKeyEvent*, int vk) override
    {
        if (phase() != Phase::Running)
            return false;
        const PadKey key = PadKeyForVirtualKey(vk);
        if (key == PadKey::Count)
            return false;
        const bool right = key == PadKey::Seven || key == PadKey::Enter;
        keystrokes().count(key, right);
        ++(right ? counts.right : counts.wrong);
        return true;
    }
};

struct Fixture : WindowDriver<KeyDrill> {
    Fixture()
    {
        t.openPracticeDatabase();
        t.state.gUserClass = QStringLiteral("会计一班");
        t.state.gUserName = QStringLiteral("王小明");
        t.state.gModuleName = DrillName::Ledger;
        open(new KeyDrill(t.ctx, &mainWindow));
    }
    void keypad(Qt::Key k, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            key(k, Qt::KeypadModifier);
    }
    NumLockBanner* banner() const { return child<NumLockBanner>(QStringLiteral("NumLockBanner")); }
};
}   // namespace

class TestSessionStatistics : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void keystrokesPerKeyAndWorkTimeAreRecordedWithTheHistoryRow()
    {
        Fixture f;
        QVERIFY(f.show());
        f.banner()->setProbe({});   // whatever the machine's keyboard lights say
        f.drive({"Enter", "F2"});
        f.keypad(Qt::Key_7, 6);
        f.keypad(Qt::Key_8, 2);
        f.drive({"+50", "F3", "+300"});   // 5 minutes paused: not work
        f.drive({"Enter", "+10"});
        f.keypad(Qt::Key_Home);           // keypad 7 with Num Lock off: still the 7 key
        f.keypad(Qt::Key_Enter);
        f.keypad(Qt::Key_0);
        f.drive({"+20", "F4", "Enter"});  // stopped after 80 s of work, recorded

        QCOMPARE(f.historyRows(), 1);
        const QueryResult session = f.t.store.gConn.query(QStringLiteral(
            "SELECT s.击键数, s.错键数, s.练习秒数, s.每小时击键, s.正确率, h.对, h.错 FROM 会话统计 s "
            "JOIN 历史记录 h ON h.rowid = s.历史序号"));
        QCOMPARE(session.rows.size(), 1);
        const Row& r = session.rows[0];
        QCOMPARE(r[0].toInt(), 11);
        QCOMPARE(r[1].toInt(), 3);
        QCOMPARE(r[2].toDouble(), 80.0);
        QCOMPARE(r[3].toDouble(), 11 * 3600.0 / 80.0);   // 495 keystrokes an hour
        QCOMPARE(r[4].toDouble(), 8 * 100.0 / 11);
        QCOMPARE(r[5].toInt(), 8);
        QCOMPARE(r[6].toInt(), 3);

        const QueryResult keys = f.t.store.gConn.query(
            QStringLiteral("SELECT 按键, 击键数, 错误数 FROM 按键统计 ORDER BY 按键"));
        QStringList seen;
        for (const Row& k : keys.rows)
            seen << QStringLiteral("%1:%2/%3").arg(k[0].toString()).arg(k[1].toInt()).arg(k[2].toInt());
        QCOMPARE(seen, (QStringList{"0:1/1", "7:7/0", "8:2/2", "Enter:1/0"}));
    }

    void aNewSessionStartsFromNoKeystrokes()
    {
        Fixture f;
        QVERIFY(f.show());
        f.drive({"Enter", "F2"});
        f.keypad(Qt::Key_8, 4);
        f.drive({"+10", "F4", "Enter", "F2"});   // the second session types one 7 only
        f.keypad(Qt::Key_7);
        f.drive({"+10", "F4", "Enter"});
        const QueryResult r = f.t.store.gConn.query(
            QStringLiteral("SELECT 击键数, 错键数 FROM 会话统计 ORDER BY 历史序号 DESC LIMIT 1"));
        QCOMPARE(r.rows[0][0].toInt(), 1);
        QCOMPARE(r.rows[0][1].toInt(), 0);
        QCOMPARE(f.t.store.gConn.query(QStringLiteral("SELECT count(*) FROM 按键统计")).rows[0][0].toInt(), 2);
    }

    void numLockBannerFollowsTheKeys_data()
    {
        QTest::addColumn<QList<int>>("keys");   // keys pressed on the keypad, in order
        QTest::addColumn<bool>("shown");
        QTest::newRow("nothing known yet") << QList<int>{} << false;
        QTest::newRow("keypad 7 as Home: off") << QList<int>{Qt::Key_Home} << true;
        QTest::newRow("keypad . as Delete: off") << QList<int>{Qt::Key_Delete} << true;
        QTest::newRow("keypad 5 as Clear: off") << QList<int>{Qt::Key_Clear} << true;
        QTest::newRow("a keypad digit: on") << QList<int>{Qt::Key_5} << false;
        QTest::newRow("off, then a digit: on again") << QList<int>{Qt::Key_End, Qt::Key_1} << false;
        QTest::newRow("off, then Num Lock pressed: on") << QList<int>{Qt::Key_Down, Qt::Key_NumLock} << false;
        QTest::newRow("on, then Num Lock pressed: off") << QList<int>{Qt::Key_2, Qt::Key_NumLock} << true;
        QTest::newRow("Enter and + say nothing") << QList<int>{Qt::Key_Left, Qt::Key_Enter, Qt::Key_Plus} << true;
    }
    void numLockBannerFollowsTheKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, shown);
        Fixture f;
        QVERIFY(f.show());
        f.banner()->setProbe({});
        f.drive({"Enter", "F2"});
        for (int k : keys)
            f.key(Qt::Key(k), k == Qt::Key_NumLock ? Qt::NoModifier : Qt::KeypadModifier);
        QCOMPARE(f.banner()->isVisible(), shown);
        QCOMPARE(f.banner()->text(), QStringLiteral("数字锁定键（Num Lock）未打开"));
    }

    void numLockBannerShowsInEveryPhaseButOnlyWhileTheWindowIsActive()
    {
        Fixture f;
        QVERIFY(f.show());
        f.banner()->setProbe({});
        f.keypad(Qt::Key_PageUp);   // the settings panel is open: it still tells
        QVERIFY(f.banner()->isVisible());
        // It lies beside the command images, clear of the status bar.
        QVERIFY(!f.banner()->geometry().intersects(f.child<QWidget>(QStringLiteral("FraZt"))->geometry()));
        QCOMPARE(f.banner()->geometry().bottom(), f.child<QWidget>(QStringLiteral("ImgCmd(0)"))->geometry().bottom());

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!f.banner()->isVisible());
        QVERIFY(f.show());
        QVERIFY(f.banner()->isVisible());   // still off when the student comes back
        f.keypad(Qt::Key_9);
        QVERIFY(!f.banner()->isVisible());
    }

    void numLockBannerAsksThePlatformWhenTheWindowBecomesActive()
    {
        Fixture f;
        std::optional<bool> light = false;
        f.banner()->setProbe([&] { return light; });
        QVERIFY(f.show());
        QVERIFY(f.banner()->isVisible());   // before any key: the keyboard says off

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        light = true;   // switched on elsewhere
        QVERIFY(f.show());
        QVERIFY(!f.banner()->isVisible());

        light = std::nullopt;   // a platform that cannot tell leaves what the keys said
        f.keypad(Qt::Key_Insert);
        QVERIFY(f.banner()->isVisible());
    }

    void numLockBannerChangesNoJudgement()
    {
        Fixture f;
        QVERIFY(f.show());
        f.banner()->setProbe({});
        f.drive({"Enter", "F2"});
        f.keypad(Qt::Key_Up);   // keypad 8 with Num Lock off: judged wrong, as before
        QVERIFY(f.banner()->isVisible());
        QCOMPARE(int(f.w->counts.wrong), 1);
        QCOMPARE(f.w->phase(), SessionFrame::Phase::Running);
    }

    // The banner is shown where Num Lock off keeps the keypad's figures from being typed, and
    // covers nothing the student reads there, idle or in a session; the games have none.
    void numLockBannerCoversNothing_data()
    {
        QTest::addColumn<int>("drill");
        QTest::addColumn<bool>("banner");
        const DrillTable drills = MakeDrillTable();
        const bool banners[] = {false, false, true, true, true};
        for (int i = 0; i < int(drills.size()); ++i)
            QTest::newRow(qPrintable(drills[size_t(i)].recordedName)) << i << banners[i];
    }
    void numLockBannerCoversNothing()
    {
        QFETCH(int, drill);
        QFETCH(bool, banner);
        WindowDriver<SessionFrame> d;
        d.t.openPracticeDatabase();
        d.t.dialogs.inputAnswers = {QStringLiteral("第一册")};   // the voucher's first data block
        d.t.state.gModuleName = MakeDrillTable()[size_t(drill)].recordedName;
        d.open(qobject_cast<SessionFrame*>(MakeDrillTable()[size_t(drill)].open(d.t.ctx, &d.mainWindow, std::nullopt)));
        QVERIFY(d.show());
        auto* shown = d.child<NumLockBanner>(QStringLiteral("NumLockBanner"));
        QCOMPARE(shown != nullptr, banner);
        if (!shown)
            return;
        shown->setProbe({});
        shown->setNumLockOn(false);
        QVERIFY(shown->isVisible());
        for (const QStringList& steps : {QStringList{"Enter"}, QStringList{"F2"}}) {
            d.drive(steps);
            shown->setNumLockOn(false);
            const QList<QWidget*> all = d.w->findChildren<QWidget*>();
            for (QWidget* w : all) {
                if (w == shown || w->objectName() == QStringLiteral("PicBj") || !w->isVisibleTo(d.w))
                    continue;
                const QRect r(w->mapTo(d.w, QPoint(0, 0)), w->size());
                QVERIFY2(!r.intersects(shown->geometry()), qPrintable(steps[0] + QLatin1Char(' ') + w->objectName()));
            }
        }
    }

    void shiftedKeypadKeysTellNothing()
    {
        QCOMPARE(NumLockBanner::NumLockFromKey(Qt::Key_Home, Qt::KeypadModifier | Qt::ShiftModifier), std::nullopt);
        QCOMPARE(NumLockBanner::NumLockFromKey(Qt::Key_Home, Qt::NoModifier), std::nullopt);   // the Home key itself
        QCOMPARE(NumLockBanner::NumLockFromKey(Qt::Key_7, Qt::NoModifier), std::nullopt);      // main keyboard
        QCOMPARE(NumLockBanner::NumLockFromKey(Qt::Key_7, Qt::KeypadModifier), std::optional<bool>(true));
        QCOMPARE(NumLockBanner::NumLockFromKey(Qt::Key_PageDown, Qt::KeypadModifier), std::optional<bool>(false));
    }
};

QTEST_MAIN(TestSessionStatistics)
#include "test_session_statistics.moc"
