// The history viewer: order, numbering, cell texts, the row highlight, clearing and closing.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <memory>

#include "store/database.h"
#include "store/store_links.h"
#include "store/practice_db.h"
#include "support/fakes.h"
#include "ui/common/fonts.h"
#include "ui/history/history_viewer.h"
#include "ui/history/history_model.h"
#include "support/session_recording.h"
#include "ui/storage/recording.h"

namespace {
// A practice database open in the session, ready for rows, and a stand-in main window.
class HistoryFixture {
public:
    // Each test starts from an empty 历史记录 table; gridHeaderIsTheFormatsTexts relies on a row count
    // of 0.
    HistoryFixture()
    {
        t.openPracticeDatabase();
    }

    // One finished session, recorded as the drills record it.
    void record(const QString& name, int16_t intDigits, int16_t decDigits, float score)
    {
        // Class, drill and range are the same for every recorded row. Only the name, the digit
        // counts and the score vary, so tests pick rows out by name in column 4.
        t.state.gUserClass = QStringLiteral("一班");
        t.state.gUserName = name;
        t.state.gModuleName = QStringLiteral("台帐录入");
        t.state.gRangeName = QStringLiteral("随机");
        t.state.gIntDigits = intDigits;
        t.state.gDecDigits = decDigits;
        // These fixed counts and this duration show up in the newest row as "40", "2" and "4:58"
        // (columns 12, 13 and 11).
        QVERIFY(RecordTestSession(
            t.ctx, {.right = 40, .wrong = 2, .score = score, .duration = QStringLiteral("4:58")}));
    }
    // Writes only a date and a name and leaves every other column NULL. Passing an empty string or
    // a null QVariant as the date gives a row the viewer shows wholly blank and leaves unnumbered.
    void insertWithDate(const QVariant& recordedOn, const QString& name)
    {
        t.store.gConn.execute(QStringLiteral("INSERT INTO 历史记录 (记录时间, 姓名) VALUES (?, ?)"),
                              {recordedOn, name});
    }

    // Replaces any earlier viewer, so calling it again rereads the table; grid, cell and
    // background always read the latest one.
    HistoryViewer& open()
    {
        viewer = std::make_unique<HistoryViewer>(t.ctx, &mainWindow);
        return *viewer;
    }
    // cell and background go through the view's model, so they see what would be painted,
    // including blanks for rows that could not be read.
    QTableView* grid() const { return viewer->findChild<QTableView*>(QStringLiteral("MsFG")); }
    QString cell(int row, int column) const
    {
        return grid()->model()->index(row, column).data().toString();
    }
    QColor background(int row, int column) const
    {
        return grid()->model()->index(row, column).data(Qt::BackgroundRole).value<QColor>();
    }
    int rowsStored() const
    {
        return t.store.gConn.query(QStringLiteral("SELECT COUNT(*) FROM 历史记录")).rows[0][0].toInt();
    }

    TestContext t;
    QWidget mainWindow;
    std::unique_ptr<HistoryViewer> viewer;
};

// Background of every cell in the highlighted row; all other rows are white.
const QColor kCyan(192, 255, 255);

// Dialogs that keep the whole question (text, title and icon) and answer it from a script.
class QuestionDialogs final : public Dialogs {
public:
    struct Question {
        QString text, title;
        MessageIcon icon;
    };
    QList<Question> questions;
    QList<RecordedMessage> messages;
    // One scripted answer per question, taken from the front.
    std::deque<bool> answers;

    void message(const QString& text, const QString& title, MessageIcon icon) override
    {
        messages << RecordedMessage{text, title, icon};
    }
    bool ask(const QString& text, const QString& title, MessageIcon icon) override
    {
        questions << Question{text, title, icon};
        // An empty queue answers false (No). With answers {true}, the first ask returns true and
        // empties the queue, so any later ask returns false.
        const bool answer = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
    // Text input and both file choosers answer as if cancelled.
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};
}   // namespace

class TestHistoryViewer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void gridHeaderIsTheFormatsTexts()
    {
        HistoryFixture f;
        HistoryViewer& v = f.open();
        QCOMPARE(v.objectName(), QStringLiteral("FrmLsJl"));
        QCOMPARE(v.windowTitle(), QStringLiteral("历史记录查询"));
        QCOMPARE(v.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("历史记录查询"));
        QCOMPARE(v.findChild<QLabel*>(QStringLiteral("LabClose"))->text(), QStringLiteral("×"));
        // Column 0 is the untitled fixed column. The other headers keep their leading and trailing
        // blanks, which set the starting column widths.
        const QStringList expected{QString(), QStringLiteral("序号^"), QStringLiteral(" 记录时间 "),
                                   QStringLiteral("  班级  "), QStringLiteral("  姓名  "),
                                   QStringLiteral("   形式  "), QStringLiteral("模块"), QStringLiteral("  范围  "),
                                   QStringLiteral("难度"), QStringLiteral("整数位数"), QStringLiteral("小数位数"),
                                   QStringLiteral(" 持续时间 "), QStringLiteral(" √ "), QStringLiteral(" ×  "),
                                   QStringLiteral(" 成绩   ")};
        QCOMPARE(f.grid()->model()->columnCount(), 15);
        QStringList headers;
        for (int c = 0; c < 15; ++c)
            headers << f.grid()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, expected);
        QCOMPARE(f.grid()->model()->rowCount(), 0);   // an empty table shows the header alone
        // The blanks widen a column: "   形式  " starts wider than "模块".
        QVERIFY(f.grid()->columnWidth(5) > f.grid()->columnWidth(6));
        // Column 3 (班级) can be resized by the user.
        QCOMPARE(f.grid()->horizontalHeader()->sectionResizeMode(3), QHeaderView::Interactive);
        QVERIFY(f.grid()->verticalHeader()->isHidden());
        // The selection colour is red whether or not the grid has focus.
        QCOMPARE(f.grid()->palette().color(QPalette::Active, QPalette::Highlight), QColor(255, 0, 0));
        QCOMPARE(f.grid()->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(255, 0, 0));
    }

    // Rows are inserted as A, an empty-string date, B, a NULL date, then C. They are shown newest
    // first, and numbering skips the two undated rows, so C=1, B=2, A=3.
    void newestFirstAndBlankDatesAreNotNumbered()
    {
        HistoryFixture f;
        f.record(QStringLiteral("A"), 3, 2, 10);
        f.insertWithDate(QString(), QStringLiteral("空白"));
        f.record(QStringLiteral("B"), 3, 2, 11);
        f.insertWithDate(QVariant(), QStringLiteral("无日期"));
        f.record(QStringLiteral("C"), 3, 2, 12);
        f.open();
        QCOMPARE(f.grid()->model()->rowCount(), 5);
        const QList<QPair<QString, QString>> expected{{"1", "C"}, {"", ""}, {"2", "B"}, {"", ""}, {"3", "A"}};
        for (int r = 0; r < 5; ++r) {
            QCOMPARE(f.cell(r, 1), expected[r].first);
            QCOMPARE(f.cell(r, 4), expected[r].second);
        }
        for (int c = 0; c < 15; ++c)
            QCOMPARE(f.cell(1, c), QString());   // a blank row stays blank
        QStringList newest;
        for (int c = 0; c < 15; ++c)
            newest << f.cell(0, c);
        QCOMPARE(newest, (QStringList{"", "1", "03月07日", "一班", "C", "台帐录入", "练习", "随机", "第1关", "3", "2",
                                      "4:58", "40", "2", "12"}));
    }

    void cellTexts_data()
    {
        QTest::addColumn<int>("intDigits");
        QTest::addColumn<int>("decDigits");
        QTest::addColumn<float>("score");
        QTest::addColumn<QString>("intText");
        QTest::addColumn<QString>("decText");
        QTest::addColumn<QString>("scoreText");
        // Zero integer digits and nine decimal digits both read "随机". A whole score shows without
        // decimals ("5"), and a fraction shows as stored ("12.5", "93.3333").
        QTest::newRow("random digits") << 0 << 9 << 5.0f << "随机" << "随机" << "5";
        QTest::newRow("no decimals") << 4 << 0 << 12.5f << "4" << "0" << "12.5";
        QTest::newRow("negative score") << 1 << 2 << -3.0f << "1" << "2" << "-3";
        // 0.1f widened to double is 0.10000000149…, so the cell must format the score at single
        // precision to read "0.1".
        QTest::newRow("single-precision fraction") << 2 << 1 << 0.1f << "2" << "1" << "0.1";
        QTest::newRow("long fraction") << 2 << 1 << 93.3333f << "2" << "1" << "93.3333";
    }
    void cellTexts()
    {
        QFETCH(int, intDigits);
        QFETCH(int, decDigits);
        QFETCH(float, score);
        QFETCH(QString, intText);
        QFETCH(QString, decText);
        QFETCH(QString, scoreText);
        HistoryFixture f;
        f.record(QStringLiteral("张三"), int16_t(intDigits), int16_t(decDigits), score);
        f.open();
        QCOMPARE(f.cell(0, 9), intText);
        QCOMPARE(f.cell(0, 10), decText);
        QCOMPARE(f.cell(0, 14), scoreText);
    }

    void nullColumnsShowEmpty()
    {
        HistoryFixture f;
        // A name containing an apostrophe must come back exactly as stored.
        f.insertWithDate(QStringLiteral("12月31日"), QStringLiteral("O'Brien"));
        f.open();
        QCOMPARE(f.cell(0, 1), QStringLiteral("1"));
        QCOMPARE(f.cell(0, 2), QStringLiteral("12月31日"));
        QCOMPARE(f.cell(0, 4), QStringLiteral("O'Brien"));
        // Every NULL column shows as empty, while the number and the date still appear.
        for (int c : {3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
            QCOMPARE(f.cell(0, c), QString());
    }

    void rowHighlightFollowsTheCurrentCell()
    {
        HistoryFixture f;
        for (const char* name : {"A", "B", "C", "D"})
            f.record(QString::fromLatin1(name), 3, 2, 1);
        HistoryViewer& v = f.open();
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        QTableView* grid = f.grid();
        for (int c = 0; c < 15; ++c)
            QCOMPARE(f.background(0, c), QColor(Qt::white));

        // The arrows work before any click: the grid starts on the newest row, first column.
        QTest::keyClick(v.windowHandle(), Qt::Key_Down);
        // The current cell starts at row 0, column 1, never column 0, so the first Down lands on
        // (1,1).
        QCOMPARE(grid->currentIndex(), grid->model()->index(1, 1));
        QCOMPARE(v.model()->highlightedRow(), 1);
        QCOMPARE(f.background(0, 1), QColor(Qt::white));

        // A click in column 3 of row 1 turns the whole row cyan, fixed column included. Column 3
        // is then kept by the arrow keys: Down goes to (2,3).
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 3)).center());
        QCOMPARE(v.model()->highlightedRow(), 1);
        for (int c = 0; c < 15; ++c)
            QCOMPARE(f.background(1, c), kCyan);
        QCOMPARE(f.background(0, 3), QColor(Qt::white));

        QTest::keyClick(v.windowHandle(), Qt::Key_Down);
        QCOMPARE(grid->currentIndex().row(), 2);
        QCOMPARE(grid->currentIndex().column(), 3);
        // Column 0 of the new row turns cyan and column 14 of the old row turns back to white, so
        // the highlight always covers all 15 columns of one row.
        QCOMPARE(f.background(2, 0), kCyan);
        QCOMPARE(f.background(1, 14), QColor(Qt::white));
        QTest::keyClick(v.windowHandle(), Qt::Key_Up);
        QTest::keyClick(v.windowHandle(), Qt::Key_Up);
        QCOMPARE(v.model()->highlightedRow(), 0);

        // The fixed column cannot be entered: Left stops at column 1.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(v.windowHandle(), Qt::Key_Left);
        QCOMPARE(grid->currentIndex().column(), 1);
        QCOMPARE(v.model()->highlightedRow(), 0);
        // A click in fixed column 0 of row 3 moves neither the current cell nor the highlight.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(3, 0)).center());
        QCOMPARE(grid->currentIndex().column(), 1);
        QCOMPARE(v.model()->highlightedRow(), 0);
    }

    // Clearing removes every recorded session for good: it asks first, and only Yes clears.
    void clearAsksFirstAndOnlyYesClears_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps every row") << false;
        QTest::newRow("Yes empties the table") << true;
    }
    // The viewer is built with scripted dialogs that record each question's text, title and icon.
    // Only clicking ImgCmd(0) asks, and both the table and the grid must reflect the answer.
    void clearAsksFirstAndOnlyYesClears()
    {
        QFETCH(bool, yes);
        HistoryFixture f;
        f.record(QStringLiteral("A"), 3, 2, 1);
        f.record(QStringLiteral("B"), 3, 2, 1);
        QuestionDialogs dialogs;
        dialogs.answers.push_back(yes);
        // Same parts as the fixture's context except the dialogs. This viewer is local, not the
        // fixture's.
        AppContext ctx{f.t.state, f.t.store, f.t.clock, f.t.random, dialogs, f.t.sound, f.t.dir.path(), [] {}};
        HistoryViewer v(ctx, &f.mainWindow);
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        QTableView* grid = v.findChild<QTableView*>(QStringLiteral("MsFG"));
        QTest::keyClick(v.windowHandle(), Qt::Key_F1);   // the key alone neither asks nor clears
        QVERIFY(dialogs.questions.isEmpty());
        QCOMPARE(f.rowsStored(), 2);

        QTest::mouseClick(v.findChild<QLabel*>(QStringLiteral("ImgCmd(0)")), Qt::LeftButton);
        QCOMPARE(dialogs.questions.size(), 1);
        QCOMPARE(dialogs.questions[0].text, QStringLiteral("确定要清空全部历史记录吗？"));
        QCOMPARE(dialogs.questions[0].title, QStringLiteral("提示"));
        QCOMPARE(dialogs.questions[0].icon, MessageIcon::Question);
        // No message follows a clear, whether the answer was Yes or No.
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(f.rowsStored(), yes ? 0 : 2);
        QCOMPARE(grid->model()->rowCount(), yes ? 0 : 2);
        if (!yes)
            QCOMPARE(grid->model()->index(1, 4).data().toString(), QStringLiteral("A"));
        QVERIFY(v.isVisible());

        // A fresh viewer over the same file shows what was really stored.
        f.open();   // reopening shows what the table holds
        QCOMPARE(f.grid()->model()->rowCount(), yes ? 0 : 2);
    }

    void clearFailureIsReportedAndKeepsTheGrid()
    {
        HistoryFixture f;
        f.record(QStringLiteral("A"), 3, 2, 1);
        HistoryViewer& v = f.open();
        // With the table dropped under the open viewer, the delete fails. The viewer reports an
        // error that starts with the expected prefix and keeps showing its one row.
        f.t.store.gConn.execute(QStringLiteral("DROP TABLE 历史记录"));
        // Answers Yes to the confirmation, so clearHistory goes on to the delete that fails.
        f.t.dialogs.askAnswers.push_back(true);
        v.clearHistory();
        QCOMPARE(f.t.dialogs.messages.size(), 1);
        QVERIFY(f.t.dialogs.messages[0].text.startsWith(QStringLiteral("清空历史记录失败，记录没有改变：")));
        QCOMPARE(f.t.dialogs.messages[0].icon, MessageIcon::Error);
        QCOMPARE(f.grid()->model()->rowCount(), 1);
    }

    // Rows that cannot be read while scrolling are never shown as sessions with empty cells:
    // they show nothing, not even a number, and the failure is told once.
    void aBlockThatCannotBeReadIsToldOnceAndShowsNoRows()
    {
        HistoryFixture f;
        // Three blocks' worth of rows in one transaction. Row 0 shows the last one inserted,
        // 学生(3·kBlockRows).
        InTransaction(f.t.store.gConn, [&] {
            for (int i = 1; i <= 3 * HistoryModel::kBlockRows; ++i)
                f.t.store.gConn.execute(QStringLiteral("INSERT INTO 历史记录 (记录时间, 姓名) VALUES ('01月02日', ?)"),
                                        {QStringLiteral("学生%1").arg(i)});
        });
        HistoryViewer& v = f.open();
        QCOMPARE(f.cell(0, 1), QStringLiteral("1"));   // the first block is read
        QCOMPARE(f.cell(0, 4), QStringLiteral("学生%1").arg(3 * HistoryModel::kBlockRows));
        // The file goes bad under the open viewer (here: its table is gone).
        f.t.store.gConn.execute(QStringLiteral("ALTER TABLE 历史记录 RENAME TO 旧记录"));

        // The last row and row kBlockRows lie in blocks that had not been read when the table was
        // renamed. Reading them fails, so they show all 15 cells blank.
        const int last = 3 * HistoryModel::kBlockRows - 1;
        for (int c = 0; c < 15; ++c) {
            QCOMPARE(f.cell(last, c), QString());
            QCOMPARE(f.cell(HistoryModel::kBlockRows, c), QString());   // another block that fails
        }
        QCOMPARE(f.cell(0, 4), QStringLiteral("学生%1").arg(3 * HistoryModel::kBlockRows));   // read rows stay
        // The failure is not reported while data() is being answered. It is reported once, after
        // events are processed, even though two blocks failed.
        QVERIFY(f.t.dialogs.messages.isEmpty());   // not from inside the painting
        QCoreApplication::processEvents();
        QCOMPARE(f.t.dialogs.messages.size(), 1);
        QVERIFY(f.t.dialogs.messages[0].text.startsWith(QStringLiteral("读取历史记录失败：数据库出错（no such table")));
        QCOMPARE(f.t.dialogs.messages[0].title, QStringLiteral("错误"));
        QCOMPARE(f.t.dialogs.messages[0].icon, MessageIcon::Error);
        // Failed rows are still counted, so the grid keeps its size.
        QCOMPARE(v.model()->rowCount(), 3 * HistoryModel::kBlockRows);
    }

    // Rows listed at opening and deleted meanwhile by another program are not shown as
    // sessions either.
    void rowsDeletedMeanwhileShowNothingAndAreTold()
    {
        HistoryFixture f;
        for (const char* name : {"A", "B", "C"})
            f.record(QString::fromLatin1(name), 3, 2, 1);
        HistoryViewer& v = f.open();
        // A second connection to the same file deletes B behind the viewer. Row 1 then shows
        // nothing, A keeps the number 3 it was given at opening, and one message asks to reopen.
        Database other;
        other.open(f.t.state.gDbPath, f.t.state.gDbPassword);
        other.execute(QStringLiteral("DELETE FROM 历史记录 WHERE 姓名 = 'B'"));
        QCOMPARE(f.cell(0, 4), QStringLiteral("C"));
        QCOMPARE(f.cell(1, 1), QString());
        QCOMPARE(f.cell(1, 4), QString());
        QCOMPARE(f.cell(2, 1), QStringLiteral("3"));
        QCoreApplication::processEvents();
        QCOMPARE(f.t.dialogs.messages.size(), 1);
        QCOMPARE(f.t.dialogs.messages[0].text,
                 QStringLiteral("读取历史记录失败：有些记录已被其他程序删除或改动，请关闭历史记录后重新打开。"));
        QCOMPARE(v.model()->rowCount(), 3);
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("asksMainWindowToShow");
        // Esc and ImgCmd(1) close without showing the main window; LabClose also shows it. Every
        // way finishes the dialog exactly once and deletes nothing.
        QTest::newRow("Esc") << "Esc" << false;
        QTest::newRow("ImgCmd(1)") << "ImgCmd(1)" << false;
        QTest::newRow("LabClose") << "LabClose" << true;
    }
    void closing()
    {
        QFETCH(QString, how);
        QFETCH(bool, asksMainWindowToShow);
        HistoryFixture f;
        f.record(QStringLiteral("A"), 3, 2, 1);
        HistoryViewer& v = f.open();
        v.show();
        QVERIFY(QTest::qWaitForWindowActive(&v));
        QSignalSpy finished(&v, &QDialog::finished);
        if (how == QLatin1String("Esc"))
            QTest::keyClick(v.windowHandle(), Qt::Key_Escape);
        else
            QTest::mouseClick(v.findChild<QLabel*>(how), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!v.isVisible());
        QCOMPARE(f.mainWindow.isVisible(), asksMainWindowToShow);
        QCOMPARE(f.rowsStored(), 1);
    }

    // Years of history: the rows are read only as they are shown.
    void manyRowsAreReadOnlyWhereShown()
    {
        // 3000 rows with score i. The rows where i is 1000, 2000 or 3000 get an empty date.
        HistoryFixture f;
        InTransaction(f.t.store.gConn, [&] {
            for (int i = 1; i <= 3000; ++i)
                f.t.store.gConn.execute(
                    QStringLiteral("INSERT INTO 历史记录 (记录时间, 姓名, 成绩) VALUES (?, ?, ?)"),
                    {i % 1000 == 0 ? QString() : QStringLiteral("01月02日"), QStringLiteral("学生%1").arg(i), i});
        });
        HistoryViewer& v = f.open();
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        HistoryModel* model = v.model();
        QCOMPARE(model->rowCount(), 3000);
        // Having been shown, the model holds at most one block, not all 3000 rows.
        QVERIFY(model->heldRowCount() <= HistoryModel::kBlockRows);
        // Rows 3000, 2000 and 1000 have no date: the oldest row is number 2997.
        QCOMPARE(f.cell(0, 1), QString());
        QCOMPARE(f.cell(1, 1), QStringLiteral("1"));
        QCOMPARE(f.cell(1, 4), QStringLiteral("学生2999"));
        // 3000 rows minus the 3 undated ones leaves 2997 numbers. The oldest row, i=1, is last and
        // has score "1".
        QCOMPARE(f.cell(2999, 1), QStringLiteral("2997"));
        QCOMPARE(f.cell(2999, 14), QStringLiteral("1"));
        // Row r holds i=3000-r. Rows whose r is a multiple of 1000 are undated and show blank,
        // even though their name column is filled.
        for (int r = 0; r < 3000; r += 7)
            QCOMPARE(f.cell(r, 4), r % 1000 == 0 ? QString() : QStringLiteral("学生%1").arg(3000 - r));
        // After reading across the whole table, the model still keeps at most kKeptBlocks blocks.
        QVERIFY(model->heldRowCount() <= HistoryModel::kBlockRows * HistoryModel::kKeptBlocks);
    }
};

QTEST_MAIN(TestHistoryViewer)
#include "test_history_viewer.moc"
