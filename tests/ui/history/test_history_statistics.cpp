// The history viewer's way into the statistics window: the "统计" image beside the two
// others and F2; F1 still does nothing.
#include <QTest>
#include <memory>

#include "store/practice_db.h"
#include "store/store_links.h"
#include "support/fakes.h"
#include "ui/common/fonts.h"
#include "ui/common/picture.h"
#include "ui/history/history_viewer.h"
#include "ui/stats/statistics_window.h"
#include "support/session_recording.h"
#include "ui/storage/recording.h"

namespace {
// Every test gets a practice database holding one recorded session for class "一班", student "王小明"
// and the Ledger drill. The statistics window's shown student and drill are checked against these
// settings, and rows() is expected to stay at 1 whatever key is pressed.
struct Viewer {
    Viewer()
    {
        t.openPracticeDatabase();
        t.state.gUserClass = QStringLiteral("一班");
        t.state.gUserName = QStringLiteral("王小明");
        t.state.gModuleName = DrillName::Ledger;
        RecordTestSession(t.ctx, {.duration = QStringLiteral("1:0")});
        viewer = std::make_unique<HistoryViewer>(t.ctx, &mainWindow);
    }
    // Clicks are sent to the viewer's window handle, so the viewer must be active first. Returns
    // false if activation never arrives, which is why callers wrap it in QVERIFY.
    bool show()
    {
        viewer->show();
        viewer->activateWindow();
        return QTest::qWaitForWindowActive(viewer.get());
    }
    // Searches the viewer's children, so this is null until a statistics window has been opened,
    // and null again once a closed one has been deleted.
    StatisticsWindow* statistics() const { return viewer->findChild<StatisticsWindow*>(); }
    int rows() const { return t.store.gConn.query(QStringLiteral("SELECT count(*) FROM 历史记录")).rows[0][0].toInt(); }

    TestContext t;
    QWidget mainWindow;
    // Declared last, so the viewer is destroyed before mainWindow and the context it was built
    // against.
    std::unique_ptr<HistoryViewer> viewer;
};
}   // namespace

class TestHistoryStatistics : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void f2OpensTheStatisticsWindowAndF1StillDoesNothing()
    {
        Viewer v;
        QVERIFY(v.show());
        // F1 must ask nothing, delete no row and open no window; the three checks below cover each
        // of these.
        QTest::keyClick(v.viewer->windowHandle(), Qt::Key_F1);
        QVERIFY(v.t.dialogs.prompts.isEmpty());   // nothing asked, nothing cleared
        QCOMPARE(v.rows(), 1);
        QVERIFY(!v.statistics());

        QTest::keyClick(v.viewer->windowHandle(), Qt::Key_F2);
        StatisticsWindow* w = v.statistics();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("练习统计"));
        QVERIFY(w->isModal());
        QCOMPARE(w->shownStudent(), (Student{QStringLiteral("一班"), QStringLiteral("王小明")}));
        QCOMPARE(w->shownDrill(), DrillName::Ledger);
        QCOMPARE(v.rows(), 1);
    }

    void escapeClosesTheStatisticsWindowAndLeavesTheViewerOpen()
    {
        Viewer v;
        QVERIFY(v.show());
        QTest::keyClick(v.viewer->windowHandle(), Qt::Key_F2);
        // A QPointer turns null when its window is deleted. QTRY_VERIFY(!w) therefore keeps
        // polling until the window closed by Escape is really destroyed, not merely hidden.
        QPointer<StatisticsWindow> w = v.statistics();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!w);   // closed and gone
        QVERIFY(v.viewer->isVisible());
    }

    void theStatisticsImageSitsBesideTheOthersAndOpensTheWindow()
    {
        Viewer v;
        QVERIFY(v.show());
        // ImgCmd(0), (1) and (2) are clear, close and statistics. With clear at x=100 and close at
        // x=200, the statistics image must sit at x=300, on close's row and with close's size.
        auto* clear = v.viewer->findChild<ImageButton*>(QStringLiteral("ImgCmd(0)"));
        auto* close = v.viewer->findChild<ImageButton*>(QStringLiteral("ImgCmd(1)"));
        auto* statistics = v.viewer->findChild<ImageButton*>(QStringLiteral("ImgCmd(2)"));
        QVERIFY(statistics && statistics->isVisible());
        QCOMPARE(statistics->y(), close->y());
        QCOMPARE(statistics->size(), close->size());
        QCOMPARE(statistics->x() - close->x(), close->x() - clear->x());
        // Without its picture it says what it does, as the others do.
        QCOMPARE(statistics->text(), QStringLiteral("F2 统计"));

        QTest::mouseClick(statistics, Qt::LeftButton);
        QVERIFY(v.statistics());
        QVERIFY(QTest::qWaitForWindowActive(v.statistics()));
        // Asked again while it is open: the same window comes forward.
        QCOMPARE(v.viewer->openStatistics(), v.statistics());
        QCOMPARE(v.viewer->findChildren<StatisticsWindow*>().size(), 1);
    }

    void theStatisticsImageHasItsPictureBesideTheProgram()
    {
        // The program folder of the build, where the asset maker drew the command pictures.
        Viewer v;
        // Same parts as the test context, but the program folder is the build's, so the viewer
        // looks for its command pictures there; the last argument is an empty callback.
        AppContext built{v.t.state, v.t.store, v.t.clock, v.t.random, v.t.dialogs, v.t.sound,
                         QStringLiteral(KEYVORA_PROGRAM_DIR), [] {}};
        HistoryViewer viewer(built, &v.mainWindow);
        auto* statistics = viewer.findChild<ImageButton*>(QStringLiteral("ImgCmd(2)"));
        // A null pixmap means the picture was not found. When found, it must fill the button
        // exactly.
        QVERIFY2(!statistics->pixmap().isNull(), "image/按钮/F2统计.jpg is missing from the program folder");
        QCOMPARE(statistics->pixmap().size(), statistics->size());
    }
};

QTEST_MAIN(TestHistoryStatistics)
#include "test_history_statistics.moc"
