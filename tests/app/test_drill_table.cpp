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
#include "store/practice_db.h"
#include "practice_drill/practice_drill_window.h"
#include "support/fakes.h"
#include "ui/common/fonts.h"
#include "ui/main/main_window.h"
#include "ui/stats/statistics_window.h"

class TestDrillTable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void rowsAreTheProgramsDrillsInMenuOrder()
    {
        const DrillTable table = MakeDrillTable();
        const DrillList expected = ProgramDrills();
        QCOMPARE(table.size(), size_t(expected.size()));
        for (size_t i = 0; i < table.size(); ++i) {
            QCOMPARE(table[i].recordedName, expected[qsizetype(i)].recordedName);
            QCOMPARE(table[i].hasLevels, expected[qsizetype(i)].hasLevels);
            QVERIFY(table[i].examSettings == expected[qsizetype(i)].examSettings);
            QCOMPARE(table[i].maxExamMinutes, expected[qsizetype(i)].maxExamMinutes);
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
        table.push_back(PracticeDrillWindow::row());
        t.ctx.drills.clear();
        MainWindow window(t.ctx, table);
        QVERIFY(window.loaded());

        const QStringList captions{"打地鼠 (1)", "消消看 (2)", "台帐录入(3)", "综合测试(4)", "传票录入(5)",
                                   "试练 (6)",   "历史记录(7)", "用户管理(8)", "退出系统(9)"};
        for (int i = 0; i < captions.size(); ++i) {
            auto* entry = window.findChild<QLabel*>(QStringLiteral("CmdMl(%1)").arg(i));
            QVERIFY(entry);
            QCOMPARE(entry->text(), captions[i]);
            QCOMPARE(QAccessible::queryAccessibleInterface(entry)->text(QAccessible::Name), captions[i]);
        }
        QString welcome = window.findChild<QLabel*>(QStringLiteral("LbTshi"))->text();
        welcome.remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(welcome.contains(QStringLiteral("综合练习、传票录入和试练等")), qPrintable(welcome));

        // Its key picks it, and choosing it opens its window under its name.
        window.show();
        window.findChild<QListWidget*>(QStringLiteral("List1"))->setCurrentRow(0);
        window.findChild<QPushButton*>(QStringLiteral("CmdLx(0)"))->click();
        QTest::keyClick(window.windowHandle(), Qt::Key_6, Qt::KeypadModifier);
        QCOMPARE(t.state.gMenuIndex, int16_t(5));
        QTest::keyClick(window.windowHandle(), Qt::Key_9, Qt::KeypadModifier);
        QCOMPARE(t.state.gMenuIndex, int16_t(8));
        t.state.gMenuIndex = 5;
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        QCOMPARE(t.state.gModuleName, QStringLiteral("试练"));
        PracticeDrillWindow* drill = nullptr;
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
        t.state.gLevel = 3;
        drill->runCommand(Command::Stop);
        QCOMPARE(drill->phase(), SessionPhase::Ended);
        drill->answer(Answer::Farewell);
        QCOMPARE(drill->phase(), SessionPhase::Reviewable);
        QVERIFY(drill->commandEnabled(Command::View));
        QCOMPARE(t.store.gConn.query(QStringLiteral("SELECT 考试形式, 考试难度 FROM 历史记录")).rows.value(0),
                 (Row{QStringLiteral("试练"), QStringLiteral("第3关")}));
        QSignalSpy left(drill, &SessionFrame::left);
        const QPointer<PracticeDrillWindow> leaving(drill);
        drill->runCommand(Command::Return);
        QCOMPARE(left.count(), 1);
        QVERIFY(window.isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!leaving);

        StatisticsWindow statistics(t.ctx, nullptr);
        auto* drills = statistics.findChild<QComboBox*>(QStringLiteral("ComLx"));
        QCOMPARE(drills->count(), 7);
        QCOMPARE(drills->itemText(6), QStringLiteral("试练"));
        QCOMPARE(statistics.shownDrill(), QStringLiteral("试练"));   // the latest drill played
    }
};

QTEST_MAIN(TestDrillTable)
#include "test_drill_table.moc"
