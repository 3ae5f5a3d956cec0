// The drill table is the one place the program learns of its drills: the main menu, its keys,
// the statistics window and the history take them from it.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "app/drill_table.h"
#include "store/store_links.h"
#include "store/data_block_store.h"
#include "store/exam_store.h"
#include "store/practice_db.h"
#include "practice_drill/practice_drill_window.h"
#include "support/fakes.h"
#include "ui/common/fonts.h"
#include "ui/main/main_window.h"
#include "ui/stats/statistics_window.h"

// Checks that the drill table alone decides which drills the program offers. The first test
// compares MakeDrillTable with ProgramDrills row by row. Two tests append
// PracticeDrillWindow::row() and check that the new drill shows up everywhere: menu captions,
// keypad keys, welcome text, the history table, the statistics list, and opening for an exam. Each
// of those tests seeds the practice database in a fresh TestContext and closes the store's
// connection. It then clears t.ctx.drills and hands the table to MainWindow. The data-driven test
// opens every built-in row for one exam. It checks that the exam's fields reach each drill's own
// lists, its minutes and its locked panel.
class TestDrillTable : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test function, so every window built below uses the
    // same substitutions.
    void initTestCase() { InstallFontSubstitutions(); }

    void rowsAreTheProgramsDrillsInMenuOrder()
    {
        const DrillTable table = MakeDrillTable();
        const DrillList expected = ProgramDrills();
        // Sizes are compared first so that expected[i] below stays in range; table.size() is a
        // size_t, hence the cast.
        QCOMPARE(table.size(), size_t(expected.size()));
        for (size_t i = 0; i < table.size(); ++i) {
            QCOMPARE(table[i].recordedName, expected[qsizetype(i)].recordedName);
            QCOMPARE(table[i].hasLevels, expected[qsizetype(i)].hasLevels);
            QVERIFY(table[i].examSettings == expected[qsizetype(i)].examSettings);
            QCOMPARE(table[i].maxExamMinutes, expected[qsizetype(i)].maxExamMinutes);
            // Only whether open is set can be checked here; the windows it builds are exercised in
            // the exam test.
            QVERIFY(table[i].open);
        }
    }

    // One more row: the menu lists it after the five with its key, its own entries move down
    // one, and the statistics and history know it.
    void aDrillAddedByOneRowIsOnTheMenuAndInTheStatistics()
    {
        TestContext t;
        t.openPracticeDatabase();
        t.store.gConn.execute(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES ('张三', '1', '一班')"));
        t.store.gConn.close();
        DrillTable table = MakeDrillTable();
        // Appended last, the new row takes menu index 5 and key 6, which pushes the three fixed
        // entries down to keys 7, 8 and 9.
        table.push_back(PracticeDrillWindow::row());
        t.ctx.drills.clear();
        MainWindow window(t.ctx, table);
        QVERIFY(window.loaded());

        const QStringList captions{"打地鼠 (1)", "消消看 (2)", "台帐录入(3)", "综合测试(4)", "传票录入(5)",
                                   "试练 (6)",   "历史记录(7)", "用户管理(8)", "退出系统(9)"};
        // CmdMl(0) to CmdMl(8) follow menu order, and each entry's accessible name must equal its
        // visible caption.
        for (int i = 0; i < captions.size(); ++i) {
            auto* entry = window.findChild<QLabel*>(QStringLiteral("CmdMl(%1)").arg(i));
            QVERIFY(entry);
            QCOMPARE(entry->text(), captions[i]);
            QCOMPARE(QAccessible::queryAccessibleInterface(entry)->text(QAccessible::Name), captions[i]);
        }
        QString welcome = window.findChild<QLabel*>(QStringLiteral("LbTshi"))->text();
        // Whitespace is stripped so the check does not depend on how the label wraps or pads its
        // text.
        welcome.remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(welcome.contains(QStringLiteral("综合练习、传票录入和试练等")), qPrintable(welcome));

        // Its key picks it, and choosing it opens its window under its name.
        window.show();
        window.findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(0);
        window.findChild<QPushButton*>(QStringLiteral("CmdLx(0)"))->click();
        // The keypad digit picks the entry one below it: key 6 gives index 5, the new drill.
        QTest::keyClick(window.windowHandle(), Qt::Key_6, Qt::KeypadModifier);
        QCOMPARE(t.state.gMenuIndex, int16_t(5));
        // Key 9 gives index 8, the last entry, which shows that the fixed entries moved down by
        // one.
        QTest::keyClick(window.windowHandle(), Qt::Key_9, Qt::KeypadModifier);
        QCOMPARE(t.state.gMenuIndex, int16_t(8));
        // The index is set back to the drill so that Return opens it rather than the exit entry.
        t.state.gMenuIndex = 5;
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        QCOMPARE(t.state.gModuleName, QStringLiteral("试练"));
        PracticeDrillWindow* drill = nullptr;
        // The menu creates the drill window itself, so it is found among the top-level widgets;
        // the last match wins.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<PracticeDrillWindow*>(w))
                drill = d;
        QVERIFY(drill);
        QVERIFY(drill->isVisible());
        QVERIFY(!window.isVisible());

        // A session through the frame's states; it records the level played, as a game's do.
        QVERIFY(drill->commandEnabled(Command::Start));
        drill->runCommand(Command::Start);
        QCOMPARE(drill->phase(), SessionPhase::Running);
        QVERIFY(!drill->commandEnabled(Command::Start));
        // The level is changed between Start and Stop, and the history row shows it as 第3关.
        t.state.gLevel = 3;
        drill->runCommand(Command::Stop);
        QCOMPARE(drill->phase(), SessionPhase::Ended);
        drill->answer(Answer::Farewell);
        QCOMPARE(drill->phase(), SessionPhase::Reviewable);
        QVERIFY(drill->commandEnabled(Command::View));
        QCOMPARE(t.store.gConn.query(QStringLiteral("SELECT 考试形式, 考试难度 FROM 历史记录")).rows.value(0),
                 (Row{QStringLiteral("试练"), QStringLiteral("第3关")}));
        QSignalSpy left(drill, &SessionFrame::left);
        // The QPointer turns null once the frame is destroyed. Running the posted DeferredDelete
        // events below proves the frame was deleted on Return, not just hidden.
        const QPointer<PracticeDrillWindow> leaving(drill);
        drill->runCommand(Command::Return);
        QCOMPARE(left.count(), 1);
        QVERIFY(window.isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!leaving);

        StatisticsWindow statistics(t.ctx, nullptr);
        auto* drills = statistics.findChild<QComboBox*>(QStringLiteral("ComLx"));
        // The new drill is the last of the seven entries.
        QCOMPARE(drills->count(), 7);
        QCOMPARE(drills->itemText(6), QStringLiteral("试练"));
        QCOMPARE(statistics.shownDrill(), QStringLiteral("试练"));   // the latest drill played
    }

    // Each drill of the table, opened for an exam, puts the exam's settings into its own lists
    // (only those its row says an exam fixes), takes the exam's time, and keeps the panel shut
    // under the exam's banner.
    void eachDrillOpenedForAnExamTakesItsSettings_data()
    {
        QTest::addColumn<QString>("drill");
        // Each entry is checked as the text before its first '=' (the list's object name) and the
        // entry expected to be current.
        QTest::addColumn<QStringList>("lists");   // "list=entry shown"
        QTest::newRow("打地鼠") << "打地鼠" << QStringList{"ComMs=限时模式", "ComFw=水平", "ComSL=1"};
        QTest::newRow("消消看") << "消消看"
                             << QStringList{"ComMs=限时模式", "ComFw=水平", "ComZs=3", "ComXs=2", "ComFx=随机"};
        QTest::newRow("台帐录入") << "台帐录入" << QStringList{"ComFw=水平", "ComZs=3", "ComXs=2"};
        QTest::newRow("综合练习") << "综合练习" << QStringList{"ComFw=水平", "ComZs=3", "ComXs=2"};
        // The voucher's digits list is its own (detail shown or not): the exam leaves it.
        QTest::newRow("传票录入") << "传票录入" << QStringList{"ComFw=第二册", "ComXs=0-不显示"};
    }
    void eachDrillOpenedForAnExamTakesItsSettings()
    {
        QFETCH(QString, drill);
        QFETCH(QStringList, lists);
        TestContext t;
        t.openPracticeDatabase();
        const DataBlockStore blocks(t.store.gConn);
        // Two data blocks are saved so that the exam's 第二册 must be chosen over the first block in
        // the voucher drill's ComFw.
        for (const QString& title : {QStringLiteral("第一册"), QStringLiteral("第二册")})
            blocks.save(DataBlock{0, title, QStringLiteral("1.25 2.25 3.25"), {}, QStringLiteral("2026-03-07 08:00:00"),
                                  {}, {}, {}});
        t.state.gUserClass = QStringLiteral("一班");
        t.state.gUserName = QStringLiteral("张三");
        t.state.gModuleName = drill;

        // The exam fills every field any drill might take. Each row's examSettings decide which
        // fields are applied, so a drill shows only some of them.
        ExamTake take;
        take.exam.name = QStringLiteral("周测");
        take.exam.userClass = QStringLiteral("一班");
        take.exam.drillName = drill;
        take.exam.settings.rangeName = QStringLiteral("水平");
        take.exam.settings.intDigits = 3;
        take.exam.settings.decDigits = 2;
        take.exam.settings.mode = GameMode::TimeLimit;
        take.exam.settings.dataBlockTitle = QStringLiteral("第二册");
        take.exam.settings.minutes = 7;
        take.userClass = take.exam.userClass;
        take.userName = t.state.gUserName;

        const DrillTable table = MakeDrillTable();
        // Rows are looked up by recordedName, so each data row's drill must match a table entry
        // exactly.
        const auto row = std::find_if(table.begin(), table.end(),
                                      [&](const DrillEntry& e) { return e.recordedName == drill; });
        QVERIFY(row != table.end());
        // mainWindow is declared before the unique_ptr, so the drill window is deleted before the
        // widget it was handed.
        QWidget mainWindow;
        const std::unique_ptr<QWidget> window(row->open(t.ctx, &mainWindow, take));
        // A null result means open returned something other than a SessionFrame, and the QVERIFY
        // fails.
        auto* frame = qobject_cast<SessionFrame*>(window.get());
        QVERIFY(frame);
        for (const QString& expected : lists) {
            const QString name = expected.section(QLatin1Char('='), 0, 0);
            auto* list = window->findChild<QComboBox*>(name);
            QVERIFY2(list, qPrintable(name));
            // Comparing the joined "name=entry" string puts both the list name and the wrong entry
            // in the failure message.
            QCOMPARE(name + QLatin1Char('=') + list->currentText(), expected);
        }
        // The exam's 7 minutes land in the shared state. For the practice drill this replaces the
        // 1 that its readSettings writes.
        QCOMPARE(t.state.gTrainMinutes, 7.0f);
        QVERIFY(!frame->settingsOpen());
        QVERIFY(!frame->commandEnabled(Command::Settings));
        // Settings are locked but Start stays enabled, so the exam can still begin.
        QVERIFY(frame->commandEnabled(Command::Start));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("LbKs"))->text(), QStringLiteral("考试：周测（限时 7 分钟）"));
    }

    // A drill added by one row is set up by an exam set in it like the five: the main window
    // opens it for the exam, on the exam's range and time.
    void aDrillAddedByOneRowIsSetUpByAnExam()
    {
        TestContext t;
        t.openPracticeDatabase();
        const Database& db = t.store.gConn;
        // The user's class, 一班, matches the exam's class.
        db.execute(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES ('张三', '1', '一班')"));
        SetLocalTeacherPassword(db, QStringLiteral("老师"));
        Exam exam;
        exam.name = QStringLiteral("试练周测");
        exam.userClass = QStringLiteral("一班");
        exam.drillName = QStringLiteral("试练");
        exam.settings.rangeName = QStringLiteral("0+水平");
        exam.settings.minutes = 2;
        const QDateTime now(QDate(2026, 3, 7), QTime(9, 0));
        // SaveExam returns the new id, which must be stored before OpenExam uses it. Both calls
        // use the same fixed time.
        exam.id = SaveExam(db, QStringLiteral("老师"), exam, now);
        OpenExam(db, QStringLiteral("老师"), exam.id, now);
        // The connection is closed before the window is built, as in the menu test.
        t.store.gConn.close();
        DrillTable table = MakeDrillTable();
        table.push_back(PracticeDrillWindow::row());
        t.ctx.drills.clear();
        MainWindow window(t.ctx, table);
        QVERIFY(window.loaded());
        window.show();
        window.findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(0);
        window.findChild<QPushButton*>(QStringLiteral("CmdLx(0)"))->click();
        window.refreshExam();

        // Windows that exist before enterExam are excluded below, so only a drill opened by it
        // counts.
        const QWidgetList before = QApplication::topLevelWidgets();
        // A queued yes answers the confirmation question that enterExam asks.
        t.dialogs.askAnswers.push_back(true);   // "进入考试…？"
        window.enterExam();
        QCOMPARE(t.state.gModuleName, QStringLiteral("试练"));
        QCOMPARE(AttemptsTaken(t.store.gConn, exam.id, QStringLiteral("张三")), 0);   // its Start begins it
        PracticeDrillWindow* drill = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<PracticeDrillWindow*>(w); d && !before.contains(w))
                drill = d;
        QVERIFY(drill);
        // 0+水平 is a range name other than the default, so seeing it shows that applyExam chose the
        // exam's range.
        QCOMPARE(drill->findChild<QComboBox*>(QStringLiteral("ComFw"))->currentText(), QStringLiteral("0+水平"));
        QCOMPARE(t.state.gTrainMinutes, 2.0f);
        QVERIFY(!drill->settingsOpen());
        QVERIFY(!drill->commandEnabled(Command::Settings));
        QCOMPARE(drill->findChild<QLabel*>(QStringLiteral("LbKs"))->text(), QStringLiteral("考试：试练周测（限时 2 分钟）"));
        // Nothing in the test owns the drill window, so it is deleted here.
        delete drill;
    }
};

QTEST_MAIN(TestDrillTable)
#include "test_drill_table.moc"
