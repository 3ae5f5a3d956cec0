// The voucher window driven by real keys: the block list at load (generated on an empty
// table), Start on a block that cannot be used, entries judged on the sheet, 详细信息 and
// View, pause, stop and the record, the clock, review paging, and imports from the file menu.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "store/data_block_store.h"
#include "store/store_links.h"
#include "store/database.h"
#include "store/practice_db.h"
#include "drills/voucher/voucher_window.h"
#include "support/window_driver.h"
#include "ui/common/fonts.h"
#include "ui/common/picture.h"

namespace {

// Random values that make RandomBelow(n) give k.
float pick(int k, int n) { return (k + 0.5f) / float(n); }

// `count` figures whose item j (from 1) is j + 0.25: in book A, row r of page p holds
// (r - 1) * 100 + p + 0.25.
QString numberedFigures(int count)
{
    // Same numbering as the rules test: row 2 of page 21 in book A is item 121, that is 121.25.
    QString text;
    for (int j = 1; j <= count; ++j)
        text += QString::number(j) + QStringLiteral(".25 ");
    return text;
}

// Title of the one block every Voucher holds unless other blocks are given.
const QString kBook = QStringLiteral("练习册");
using Blocks = QList<QPair<QString, QString>>;   // title, figures

struct Voucher : WindowDriver<VoucherWindow> {
    // A practice database holding these blocks (title, figures) before the window opens.
    explicit Voucher(const Blocks& blocks = {{kBook, numberedFigures(500)}})
    {
        // The practice database must be open before the blocks are saved. Both happen before
        // openWindow, so the window's load finds them.
        t.openPracticeDatabase();
        for (const auto& [title, figures] : blocks)
            store().save(DataBlock{0, title, figures, {}, QStringLiteral("2026-03-07 08:00:00"), {}, {}, {}});
        // Fills the shared state with a class, a user and the voucher drill before the window is
        // made.
        t.state.gUserClass = QStringLiteral("会计一班");
        t.state.gUserName = QStringLiteral("王小明");
        t.state.gModuleName = DrillName::Voucher;
    }
    void openWindow()
    {
        // The window is parented to the driver's main window, and the test stops unless it shows.
        open(new VoucherWindow(t.ctx, &mainWindow));
        QVERIFY(show());
    }
    DataBlockStore store() const { return DataBlockStore(t.store.gConn); }
    QComboBox* list(const QString& name) const { return child<QComboBox>(name); }
    QLineEdit* box() const { return child<QLineEdit>(QStringLiteral("TxtSr")); }
    // Cells are named like "Lby(3)" and counted from 0, so cell(name, 0) is the sheet's first
    // cell.
    QString cell(const char* name, int i) const { return text(QString::fromLatin1(name) + QStringLiteral("(%1)").arg(i)); }
    // cz(0..4), and Return as wj(2) of the file menu.
    bool enabled(int item) const
    {
        // Items 0 to 4 are the cz actions; 5 is wj(2), the file menu's Return.
        const QString name = item == 5 ? QStringLiteral("wj(2)") : QStringLiteral("cz(%1)").arg(item);
        return child<QAction>(name)->isEnabled();
    }

    // Confirms the panel with this block and 详细信息, then starts: book A, group 1 in
    // `row` from page `startPage` (1, 21, 41, 61 or 81).
    void start(const QString& title = kBook, bool details = true, int row = 2, int startPage = 21)
    {
        // Picks the block and the show mode, where index 1 is 详细信息; Return then confirms the
        // panel.
        list(QStringLiteral("ComFw"))->setCurrentText(title);
        list(QStringLiteral("ComXs"))->setCurrentIndex(details ? 1 : 0);
        key(Qt::Key_Return);
        // F2 takes three draws: 0.0 picks book A, then the row, then the start page. Row 2 from
        // page 21 scripts {0, pick(1, 5) = 0.3, pick(1, 5) = 0.3}.
        t.random.script = {0.0f, pick(row - 1, 5), pick((startPage - 1) / 20, 5)};
        key(Qt::Key_F2);
    }
    // Queues the row draw for the next group dealt.
    void nextRow(int row) { t.random.script.push_back(pick(row - 1, 5)); }
};

}   // namespace

class TestVoucherWindow : public QObject {
    Q_OBJECT
private slots:
    // Font substitutions are installed once, before any window is made.
    void initTestCase() { InstallFontSubstitutions(); }

    void anEmptyTableGetsAGeneratedBlockAtLoad()
    {
        Voucher v(Blocks{});
        // An empty table makes the load say so, ask for a name and generate a block. The answer is
        // trimmed, so "  第一册 " is listed and stored as "第一册".
        v.t.dialogs.inputAnswers = {QStringLiteral("  第一册 ")};
        v.openWindow();
        QCOMPARE(v.t.dialogs.messages.size(), 1);
        QCOMPARE(v.t.dialogs.messages[0].text, QStringLiteral("数据库中没有内容，系统将自动产生"));
        QCOMPARE(v.t.dialogs.prompts, QStringList{QStringLiteral("请给数据块取个名字")});
        QCOMPARE(v.list(QStringLiteral("ComFw"))->count(), 1);
        QCOMPARE(v.list(QStringLiteral("ComFw"))->currentText(), QStringLiteral("第一册"));
        QCOMPARE(v.store().titles(), QStringList{QStringLiteral("第一册")});

        // And the generated block is one to practise on: four books of 500.
        v.key(Qt::Key_Return);
        v.key(Qt::Key_F2);
        QVERIFY(v.w->clockRunning());
        QVERIFY(QStringLiteral("ABCD").contains(v.text(QStringLiteral("LabFw")).left(1)));
        QCOMPARE(v.t.state.gRangeName, QStringLiteral("第一册"));
    }

    void theWindowHasNoTitleBar()
    {
        Voucher v;
        v.openWindow();
        // The window keeps custom hints with neither a title bar nor a close button.
        QVERIFY(v.w->windowFlags().testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!v.w->windowFlags().testFlag(Qt::WindowTitleHint));
        QVERIFY(!v.w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    }

    void entriesAreJudgedOnTheSheet()
    {
        Voucher v;
        v.openWindow();
        v.start(kBook, true, 2, 21);
        QVERIFY(v.visible(QStringLiteral("FraTm")));
        // Cell 0 is row 2 of page 21, 100 + 21 + 0.25, and cell 19 is page 40.
        QCOMPARE(v.cell("Lby", 0), QStringLiteral("121.25"));
        QCOMPARE(v.cell("Lby", 19), QStringLiteral("140.25"));
        QCOMPARE(v.text(QStringLiteral("LabZS")), QStringLiteral("第1组"));
        QCOMPARE(v.text(QStringLiteral("LabFw")), QStringLiteral("A篇[21~40]页2行"));
        QCOMPARE(v.text(QStringLiteral("LblTs")), QStringLiteral("21页A篇2行数1"));
        QVERIFY(v.box()->hasFocus());

        // Letters are dropped and "-" takes a character back.
        v.type(QStringLiteral("12a3-1.25"));
        QCOMPARE(v.box()->text(), QStringLiteral("121.25"));
        // "+" enters the box as cell 0 and empties it, and the hint moves to cell 2 on page 22.
        v.type(QStringLiteral("+"));
        QCOMPARE(v.box()->text(), QString());
        QCOMPARE(v.cell("Label1", 0), QStringLiteral("121.25"));
        QCOMPARE(v.cell("LbDc", 0), QStringLiteral("√"));
        QCOMPARE(v.text(QStringLiteral("LblTs")), QStringLiteral("22页A篇2行数2"));
        const QRect entry = v.child(QStringLiteral("Label1(1)"))->geometry();
        // The marker LbZz sits centred under the next entry cell, with its top one pixel below
        // that cell.
        QCOMPARE(v.child(QStringLiteral("LbZz"))->geometry().topLeft(), QPoint(entry.center().x(), entry.bottom() + 1));

        v.type(QStringLiteral("1+"));
        QCOMPARE(v.cell("LbDc", 1), QStringLiteral("×"));
        // Label1(20) holds the running total 121.25 + 1 = 122.25; Label12(0) stays hidden while
        // the group is unjudged.
        QCOMPARE(v.cell("Label1", 20), QStringLiteral("122.25"));
        QVERIFY(!v.visible(QStringLiteral("Label12(0)")));

        // Enter enters the box as cell 3, ends the group on its total and deals the next.
        v.nextRow(5);
        v.type(QStringLiteral("123.25"));
        // Keypad Enter enters 123.25, the right figure for page 23, as the third cell. It then
        // judges three cells' total as wrong, leaving 2 right and 1 wrong entry. "×1" and "√0"
        // count groups, so the accuracy is 0.
        v.key(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(v.w->session().counts().right, int16_t(2));
        QCOMPARE(v.w->session().counts().wrong, int16_t(1));
        QCOMPARE(v.text(QStringLiteral("LbCw")), QStringLiteral("×1"));
        QCOMPARE(v.text(QStringLiteral("lbZq")), QStringLiteral("√0"));
        QCOMPARE(v.text(QStringLiteral("LbZQL")), QStringLiteral("正确率0"));
        QCOMPARE(v.text(QStringLiteral("LabZS")), QStringLiteral("第2组"));
        QCOMPARE(v.text(QStringLiteral("LabFw")), QStringLiteral("A篇[26~45]页5行"));
        // Group 2 lies in row 5 from page 21 + 5 = 26, so cell 0 is 400 + 26 + 0.25. The entries,
        // marks and total are cleared.
        QCOMPARE(v.cell("Lby", 0), QStringLiteral("426.25"));
        QCOMPARE(v.cell("Label1", 0), QString());
        QCOMPARE(v.cell("LbDc", 0), QString());
        QCOMPARE(v.cell("Label1", 20), QString());
    }

    // The keypad with Num Lock on types the figures, its point too where it sends ","; with
    // Num Lock off it sends navigation keys, which type nothing.
    void theKeypadTypesFigures()
    {
        Voucher v;
        v.openWindow();
        v.start(kBook, true, 2, 21);
        // Sends each digit as Key_0 plus its value, with the keypad modifier.
        const auto keypad = [&v](const QString& figures) {
            for (const QChar c : figures)
                v.key(Qt::Key(Qt::Key_0 + c.digitValue()), Qt::KeypadModifier);
        };
        keypad(QStringLiteral("121"));
        // A keypad point that arrives as a comma still types ".".
        v.key(Qt::Key_Comma, Qt::KeypadModifier);
        keypad(QStringLiteral("25"));
        QCOMPARE(v.box()->text(), QStringLiteral("121.25"));
        // Keypad keys sent with Num Lock off (Clear, Insert, End) leave the box as it was.
        for (const Qt::Key k : {Qt::Key_Clear, Qt::Key_Insert, Qt::Key_End})
            v.key(k, Qt::KeypadModifier);
        QCOMPARE(v.box()->text(), QStringLiteral("121.25"));
        v.key(Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(v.cell("Label1", 0), QStringLiteral("121.25"));
        QCOMPARE(v.cell("LbDc", 0), QStringLiteral("√"));
        keypad(QStringLiteral("122"));
        // The keypad's own period types the point too.
        v.key(Qt::Key_Period, Qt::KeypadModifier);
        keypad(QStringLiteral("25"));
        QCOMPARE(v.box()->text(), QStringLiteral("122.25"));
        v.key(Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(v.cell("LbDc", 1), QStringLiteral("√"));
    }

    void twentyRightEntriesWinTheGroup()
    {
        Voucher v;
        v.openWindow();
        // Row 1 from page 81 holds 81.25 to 100.25, which have no commas, so typing back each
        // shown figure with "+" makes every entry right.
        v.start(kBook, true, 1, 81);
        for (int c = 0; c < 20; ++c)
            v.type(v.cell("Lby", c) + QLatin1Char('+'));
        QCOMPARE(v.cell("LbDc", 20), QStringLiteral("√"));
        // A judged group shows Label12(0): one right group gives 20 points and 100% accuracy.
        QVERIFY(v.visible(QStringLiteral("Label12(0)")));
        QCOMPARE(v.text(QStringLiteral("LbFs")), QStringLiteral("20 分"));
        QCOMPARE(v.text(QStringLiteral("LbZQL")), QStringLiteral("正确率100"));
        v.type(QStringLiteral("5+"));   // the group is judged: "+" only empties the box
        QCOMPARE(v.box()->text(), QString());
        QCOMPARE(v.text(QStringLiteral("LabZS")), QStringLiteral("第1组"));
        v.nextRow(1);
        v.key(Qt::Key_Return);   // Enter deals the next group
        // The next group starts at 86 and spans 20 pages to 105, which wraps to page 5.
        QCOMPARE(v.text(QStringLiteral("LabFw")), QStringLiteral("A篇[86~5]页1行"));
        QCOMPARE(v.w->session().counts().right, int16_t(20));
    }

    void enterOnAnEmptyBoxIsAWrongEntryThatEndsTheGroup()
    {
        Voucher v;
        v.openWindow();
        v.start();
        // Enter on an empty box is one wrong entry that ends group 1 and deals group 2, and the
        // clock keeps running.
        v.key(Qt::Key_Return);
        QCOMPARE(v.w->session().counts().wrong, int16_t(1));
        QCOMPARE(v.w->session().counts().right, int16_t(0));
        QCOMPARE(v.text(QStringLiteral("LbCw")), QStringLiteral("×1"));
        QCOMPARE(v.text(QStringLiteral("LabZS")), QStringLiteral("第2组"));
        QVERIFY(v.w->clockRunning());
    }

    void withoutDetailsTheSheetStaysHiddenAndF6TogglesIt()
    {
        Voucher v;
        v.openWindow();
        // With index 0 of ComXs the sheet frame stays hidden, while the status, picture and entry
        // frames show.
        v.start(kBook, false);
        QVERIFY(!v.visible(QStringLiteral("FraTm")));
        QVERIFY(v.visible(QStringLiteral("FraZt")));
        QVERIFY(v.visible(QStringLiteral("PicZong")));
        QVERIFY(v.visible(QStringLiteral("FrSr")));
        // F6 shows the sheet and FraZt together. A second F6 hides both, FraZt included, though it
        // showed before.
        v.key(Qt::Key_F6);
        QVERIFY(v.visible(QStringLiteral("FraTm")));
        QVERIFY(v.visible(QStringLiteral("FraZt")));
        v.key(Qt::Key_F6);
        QVERIFY(!v.visible(QStringLiteral("FraTm")));
        QVERIFY(!v.visible(QStringLiteral("FraZt")));

        // A pause and "继续玩" leave the sheet hidden, and typing goes on in the box.
        v.key(Qt::Key_Escape);
        v.key(Qt::Key_Return);
        QVERIFY(v.w->clockRunning());
        QVERIFY(!v.visible(QStringLiteral("FraTm")));
        v.type(QStringLiteral("7+"));
        // Entries are judged with the sheet hidden too: "7" is not the 121.25 of row 2, page 21.
        QCOMPARE(v.cell("LbDc", 0), QStringLiteral("×"));
    }

    void aBlockATeacherReadsOutKeepsTheSheetHidden()
    {
        // A block with this title keeps the sheet hidden even with 详细信息 chosen, and after a pause
        // as well.
        Voucher v({{QStringLiteral("教师指定"), numberedFigures(500)}});
        v.openWindow();
        v.start(QStringLiteral("教师指定"), true);
        QVERIFY(v.w->clockRunning());
        QVERIFY(!v.visible(QStringLiteral("FraTm")));
        v.key(Qt::Key_Escape);
        v.key(Qt::Key_Return);
        QVERIFY(!v.visible(QStringLiteral("FraTm")));
    }

    void escPausesEscStopsAndTheEndPanelRecords()
    {
        Voucher v;
        v.openWindow();
        v.start();
        v.tick(30);
        // No way out of a running session but Stop.
        v.key(Qt::Key_F5);
        QTest::mouseClick(v.child(QStringLiteral("LabKz(0)")), Qt::LeftButton);
        QVERIFY(v.w->isVisible());
        QVERIFY(!v.enabled(5));

        // Types the first two figures as shown, each with "+": two right entries.
        v.type(v.cell("Lby", 0) + QLatin1Char('+') + v.cell("Lby", 1) + QLatin1Char('+'));
        // The first Escape pauses and hides the sheet; the second stops and shows the end panel.
        v.key(Qt::Key_Escape);
        QCOMPARE(v.text(QStringLiteral("LabGg(6)")), QStringLiteral("暂停公告"));
        QVERIFY(!v.visible(QStringLiteral("FraTm")));
        v.key(Qt::Key_Escape);
        QCOMPARE(v.text(QStringLiteral("LabGg(6)")), QStringLiteral("游戏结束"));
        QCOMPARE(v.text(QStringLiteral("LabGg(0)")), QStringLiteral(" 范围：练习册"));
        // Two right entries of an unfinished group earn a point each.
        QCOMPARE(v.text(QStringLiteral("LabGg(1)")), QStringLiteral("得分： 2分。"));
        QCOMPARE(v.text(QStringLiteral("LabGg(2)")), QStringLiteral("√ 2× 0"));
        QCOMPARE(v.text(QStringLiteral("LabGg(3)")), QStringLiteral("用时：0:30"));
        QCOMPARE(v.text(QStringLiteral("LbFs")), QStringLiteral("2 分"));
        QVERIFY(!v.visible(QStringLiteral("PicZong")));
        // The end panel alone writes no record; Return on it adds the one history row.
        QCOMPARE(v.historyRows(), 0);

        v.key(Qt::Key_Return);
        QCOMPARE(v.historyRows(), 1);
        QVERIFY(!v.visible(QStringLiteral("PicGg")));
        QVERIFY(!v.visible(QStringLiteral("FrSr")));
        // After the record, cz(1), cz(4) and Return are enabled again.
        QVERIFY(v.enabled(1) && v.enabled(4) && v.enabled(5));
        // Columns in order: form, range, duration, right, wrong, score. The duration "0:30" comes
        // from the 30 ticks, and 2 right entries give 2.0 points.
        const Row row = v.t.store.gConn.query(QStringLiteral("SELECT 考试形式, 考试范围, 持续时间, 对, 错, 成绩 FROM 历史记录")).rows[0];
        QCOMPARE(row[0].toString(), QStringLiteral("传票录入"));
        QCOMPARE(row[1].toString(), kBook);
        QCOMPARE(row[2].toString(), QStringLiteral("0:30"));
        QCOMPARE(row[3].toInt(), 2);
        QCOMPARE(row[5].toDouble(), 2.0);
    }

    void aTimeNotAboveZeroRunsFiveMinutes()
    {
        Voucher v;
        v.openWindow();
        // A training time of 0 is not above zero, so the session runs 5 minutes.
        v.child<QLineEdit>(QStringLiteral("TxtSj"))->setText(QStringLiteral("0"));
        v.start();
        QCOMPARE(v.text(QStringLiteral("LbTimZ")), QStringLiteral("/ 5"));
        v.tick(187);
        QCOMPARE(v.text(QStringLiteral("LbTim")), QStringLiteral("3:7"));
        v.tick(112);
        QVERIFY(v.w->clockRunning());
        const QWidget* bar = v.child(QStringLiteral("LbJdt"));
        const QWidget* frame = v.child(QStringLiteral("LbJdk"));
        // At 299 of 300 seconds the bar is int(frame width × 299 / 300) wide, and the clock still
        // runs.
        QCOMPARE(bar->width(), int(frame->width() * 299.0 / 300.0));
        // The 300th second ends the session and records 5:0 as the time used.
        v.tick(1);
        QVERIFY(!v.w->clockRunning());
        QCOMPARE(v.text(QStringLiteral("LabGg(3)")), QStringLiteral("用时：5:0"));
        QCOMPARE(bar->width(), frame->width());   // the whole time ran: a full bar
    }

    void aBlockThatCannotBeUsedIsRefusedAtStart_data()
    {
        QTest::addColumn<QString>("figures");
        QTest::newRow("fewer than 500 figures") << numberedFigures(499);
        // "12,5" is one item and not a number, so this block is refused too.
        QTest::newRow("an item that is no number") << numberedFigures(300) + QStringLiteral("12,5 ") + numberedFigures(300);
    }
    void aBlockThatCannotBeUsedIsRefusedAtStart()
    {
        QFETCH(QString, figures);
        Voucher v({{QStringLiteral("坏册"), figures}, {kBook, numberedFigures(500)}});
        v.openWindow();
        v.start(QStringLiteral("坏册"));
        // F2 on the bad block gives one message naming it, no clock and no entry frame. cz(0),
        // cz(1) and Return stay enabled, cz(2) does not.
        QCOMPARE(v.t.dialogs.messages.size(), 1);
        QVERIFY(v.t.dialogs.messages[0].text.contains(QStringLiteral("坏册")));
        QVERIFY(!v.w->clockRunning());
        QVERIFY(!v.visible(QStringLiteral("FrSr")));
        QVERIFY(v.enabled(0) && v.enabled(1) && !v.enabled(2) && v.enabled(5));

        // The window stays usable: another block starts.
        v.key(Qt::Key_F1);
        v.start(kBook);
        QVERIFY(v.w->clockRunning());
        QCOMPARE(v.t.state.gRangeName, kBook);
    }

    void theReviewPagesThroughTheGroups()
    {
        Voucher v;
        v.openWindow();
        v.start(kBook, true, 2, 21);
        v.nextRow(3);
        v.type(QStringLiteral("121.25"));
        // Group 1 gets one right entry and a wrong total; group 2 is dealt in row 3 from page 26.
        v.key(Qt::Key_Return);   // group 1: one right entry, total wrong
        v.nextRow(4);
        // The empty Enter is group 2's wrong entry, and group 3 is dealt in row 4 from page 31.
        v.key(Qt::Key_Return);   // group 2: an empty entry; group 3 is dealt
        // F4, then Return on its panel, leaves the sheet hidden.
        v.key(Qt::Key_F4);
        v.key(Qt::Key_Return);   // "再见"
        QVERIFY(!v.visible(QStringLiteral("FraTm")));

        // F6 now shows the sheet with the paging frame FraFy and without the entry marker.
        v.key(Qt::Key_F6);
        QVERIFY(v.visible(QStringLiteral("FraTm")));
        QVERIFY(v.visible(QStringLiteral("FraFy")));
        QVERIFY(!v.visible(QStringLiteral("LbZz")));
        // Review page 1 of 3 shows group 1 in the review address form, with its total's mark at
        // index 20.
        QCOMPARE(v.text(QStringLiteral("LabTs3")), QStringLiteral("第1页，共3页"));
        QCOMPARE(v.text(QStringLiteral("LabFw")), QStringLiteral("A篇2行[21~40]页"));
        QCOMPARE(v.cell("Lby", 0), QStringLiteral("121.25"));
        QCOMPARE(v.cell("Label1", 0), QStringLiteral("121.25"));
        QCOMPARE(v.cell("LbDc", 0), QStringLiteral("√"));
        QCOMPARE(v.cell("LbDc", 20), QStringLiteral("×"));
        // ImgFy(0) is hidden on the first page and ImgFy(1) on the last; both show in between.
        QVERIFY(!v.visible(QStringLiteral("ImgFy(0)")));
        QVERIFY(v.visible(QStringLiteral("ImgFy(1)")));

        v.key(Qt::Key_Right);
        QCOMPARE(v.text(QStringLiteral("LabTs3")), QStringLiteral("第2页，共3页"));
        QCOMPARE(v.text(QStringLiteral("LabFw")), QStringLiteral("A篇3行[26~45]页"));
        QVERIFY(v.visible(QStringLiteral("ImgFy(0)")) && v.visible(QStringLiteral("ImgFy(1)")));
        v.key(Qt::Key_Right);
        QCOMPARE(v.text(QStringLiteral("LabTs3")), QStringLiteral("第3页，共3页"));
        QCOMPARE(v.cell("LbDc", 0), QString());   // the last group, never entered
        QVERIFY(!v.visible(QStringLiteral("ImgFy(1)")));
        // Right on the last page stays there; Left goes back one page.
        v.key(Qt::Key_Right);
        QCOMPARE(v.text(QStringLiteral("LabTs3")), QStringLiteral("第3页，共3页"));
        v.key(Qt::Key_Left);
        QCOMPARE(v.text(QStringLiteral("LabTs3")), QStringLiteral("第2页，共3页"));

        // A second F6 closes the review.
        v.key(Qt::Key_F6);   // leaving the review takes all of it away
        QVERIFY(!v.visible(QStringLiteral("FraTm")));
        QVERIFY(!v.visible(QStringLiteral("PicZong")));
        QVERIFY(!v.visible(QStringLiteral("FraFy")));
    }

    void ctrlIImportsATextFileAndListsItsTitle()
    {
        Voucher v;
        v.openWindow();
        const QString path = v.t.dir.path() + QStringLiteral("/新册.TXT");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file holds a title line, a second line, then 500 figures, written as UTF-8.
        f.write((QStringLiteral("新册\r\n2小数位_3整数位_500数据个数\r\n") + numberedFigures(500)).toUtf8());
        f.close();
        v.t.dialogs.fileAnswers = {path};
        v.key(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(v.t.dialogs.messages.last().text, QStringLiteral("新册\r\n导入成功"));
        // The list keeps 练习册 chosen and adds 新册.
        QCOMPARE(v.list(QStringLiteral("ComFw"))->currentText(), kBook);   // the choice stays
        QVERIFY(v.list(QStringLiteral("ComFw"))->findText(QStringLiteral("新册")) >= 0);

        v.start(QStringLiteral("新册"));
        QVERIFY(v.w->clockRunning());
    }

    void aDatabaseImportListsTheNewTitles()
    {
        // Another practice database with the same password holds 练习册 and 外来册.
        Voucher v({{kBook, numberedFigures(500)}, {QStringLiteral("外来册"), numberedFigures(1000)}});
        const QString other = v.t.dir.path() + QStringLiteral("/other.vqd");
        // The copy is made while both blocks are stored; 外来册 is then deleted from our own table,
        // so the window lists one block and the copy holds two.
        QVERIFY(QFile::copy(v.t.state.gDbPath, other));
        v.t.store.gConn.execute(QStringLiteral("DELETE FROM 数据块 WHERE 标题 = ?"), {QStringLiteral("外来册")});
        v.openWindow();
        QCOMPARE(v.list(QStringLiteral("ComFw"))->count(), 1);

        v.t.dialogs.fileAnswers = {other};
        // The import asks about 练习册, which both databases hold; answering false keeps our own.
        v.t.dialogs.askAnswers = {false};   // keep our own 练习册
        v.key(Qt::Key_I, Qt::ControlModifier);
        // Only 外来册 is new, making two titles.
        QCOMPARE(v.list(QStringLiteral("ComFw"))->count(), 2);
        QVERIFY(v.list(QStringLiteral("ComFw"))->findText(QStringLiteral("外来册")) >= 0);
    }

    void ctrlCGeneratesABlockAndChoosesIt()
    {
        Voucher v;
        v.openWindow();
        // Return confirms the panel; Ctrl+C then asks for a name, stores a generated block beside
        // 练习册 and chooses it.
        v.key(Qt::Key_Return);
        v.t.dialogs.inputAnswers = {QStringLiteral("新产生")};
        v.key(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(v.list(QStringLiteral("ComFw"))->currentText(), QStringLiteral("新产生"));
        QCOMPARE(v.store().titles().size(), 2);
    }
};

// QTEST_MAIN makes a full application, which the window's widgets need.
QTEST_MAIN(TestVoucherWindow)
#include "test_voucher_window.moc"
