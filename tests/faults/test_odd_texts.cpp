// Names, classes and titles that hold quotes, pieces of SQL, emoji or 200 characters are
// stored and shown exactly as given, through the roster, the history and the block store;
// where the roster refuses a text (over 50 characters, by design) it refuses it cleanly.
#include <QTest>

#include "ui/storage/data_block_import.h"
#include "store/store_links.h"
#include "store/data_block_store.h"
#include "store/history_store.h"
#include "store/roster_store.h"
#include "drills/voucher/block_generation.h"
#include "faults/fault_checks.h"
#include "support/fakes.h"
#include "ui/history/history_rows.h"
#include "support/session_recording.h"
#include "ui/storage/recording.h"

namespace {

// A text of that many characters of mixed widths: CJK, ASCII and one outside the BMP (two
// UTF-16 units, one character).
QString Long(int characters)
{
    // The three pieces repeat in turn, so Long(50) holds 17 CJK characters, 17 'A' and 16 emoji.
    // That is 50 characters but 66 UTF-16 units, because each emoji takes two units. The roster is
    // expected to accept Long(50) and refuse Long(51), which shows that its limit counts
    // characters rather than QString::size().
    const QStringList pieces{QStringLiteral("长"), QStringLiteral("A"), QStringLiteral("😀")};
    QString text;
    for (int i = 0; i < characters; ++i)
        text += pieces[i % 3];
    return text;
}

// These are the shared rows for every data function that has a single "text" column. Each function
// can append rows of its own after calling this.
void AddOddTexts()
{
    QTest::newRow("apostrophe") << QStringLiteral("O'Brien");
    QTest::newRow("double quotes") << QStringLiteral("\"小\"明");
    QTest::newRow("doubled quotes") << QStringLiteral("a''b\"\"c");
    QTest::newRow("SQL that ends the statement") << QStringLiteral("x'); DROP TABLE 用户; --");
    QTest::newRow("SQL that is always true") << QStringLiteral("' OR '1'='1");
    QTest::newRow("LIKE wildcards and escapes") << QStringLiteral("%_\\*?[a]");
    QTest::newRow("emoji") << QStringLiteral("😀学生🎉");
    QTest::newRow("backslashes and a dollar") << QStringLiteral("C:\\db\\$x");
    QTest::newRow("50 characters with emoji") << Long(50);
}

}   // namespace

class TestOddTexts : public QObject {
    Q_OBJECT

private slots:
    void oddRosterTextsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        AddOddTexts();
    }

    // The same text goes in as class, name and number, so each stored field can be checked against
    // it. The raw SELECT reads the column directly, which shows that the text itself was stored
    // and not an escaped form of it.
    void oddRosterTextsRoundTrip()
    {
        QFETCH(QString, text);
        TestContext t;
        t.openPracticeDatabase();
        NewUser user{text, text, text};
        QCOMPARE(AddUser(t.store.gConn, user), AddUserResult::Added);
        const QVector<RosterEntry> roster = ReadRoster(t.store.gConn);
        QCOMPARE(roster.size(), 1);
        QCOMPARE(roster[0].userClass, text);
        QCOMPARE(roster[0].userName, text);
        // The roster shows an entry as class, " _ ", then name, with no change to either part.
        QCOMPARE(RosterEntryText(roster[0]), text + QStringLiteral(" _ ") + text);
        QCOMPARE(t.store.gConn.query(QStringLiteral("SELECT 学号 FROM 用户")).rows.value(0).value(0).toString(), text);
        // The same name again is a duplicate, however it is written.
        NewUser again{QStringLiteral("二班"), text, QString()};
        QCOMPARE(AddUser(t.store.gConn, again), AddUserResult::Duplicate);
        // RemoveUser returns the count of rows it removed, so exactly one row is expected here.
        QCOMPARE(RemoveUser(t.store.gConn, roster[0]), 1);
        QVERIFY(ReadRoster(t.store.gConn).isEmpty());
    }

    void rosterRefusesTextsOverFiftyCharactersCleanly_data()
    {
        QTest::addColumn<QString>("userClass");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("number");
        QTest::newRow("name of 51") << "一班" << Long(51) << "";
        QTest::newRow("name of 200") << "一班" << Long(200) << "";
        QTest::newRow("class of 200") << Long(200) << "王小明" << "";
        QTest::newRow("student number of 200") << "一班" << "王小明" << Long(200);
        // The SQL piece is 22 characters, and ten repeats make 220.
        QTest::newRow("200 characters of SQL")
            << "一班" << QStringLiteral("x'); DROP TABLE 用户; --").repeated(10) << "";
    }

    // A valid student is stored first so that the dump has content. A refusal must leave it byte
    // for byte the same, with no partial write. IsAcceptableNewUser must reject the same input, so
    // callers can check before they touch the store.
    void rosterRefusesTextsOverFiftyCharactersCleanly()
    {
        QFETCH(QString, userClass);
        QFETCH(QString, userName);
        QFETCH(QString, number);
        TestContext t;
        t.openPracticeDatabase();
        NewUser kept{QStringLiteral("一班"), QStringLiteral("李小红"), QStringLiteral("02")};
        QCOMPARE(AddUser(t.store.gConn, kept), AddUserResult::Added);
        const QString before = TablesDump(t.store.gConn);
        NewUser user{userClass, userName, number};
        QCOMPARE(AddUser(t.store.gConn, user), AddUserResult::BadName);
        QCOMPARE(TablesDump(t.store.gConn), before);
        QVERIFY(!IsAcceptableNewUser(user));
    }

    void oddNamesAndClassesRoundTripThroughTheHistory_data()
    {
        QTest::addColumn<QString>("text");
        AddOddTexts();
        // The history takes what the session record holds; it has no limit of its own.
        QTest::newRow("200 characters") << Long(200);
        QTest::newRow("200 characters of SQL") << QStringLiteral("x'); DROP TABLE 历史记录; --").repeated(8);
    }

    // The odd text fills class, name and range in the session state. RecordTestSession then writes
    // one history row from that state. If it shows no message, nothing went wrong on the way.
    void oddNamesAndClassesRoundTripThroughTheHistory()
    {
        QFETCH(QString, text);
        TestContext t;
        t.openPracticeDatabase();
        t.state.gUserClass = text;
        t.state.gUserName = text;
        t.state.gModuleName = DrillName::Ledger;
        t.state.gRangeName = text;
        QVERIFY(RecordTestSession(t.ctx));
        QVERIFY(t.dialogs.messages.isEmpty());
        QList<Row> rows;
        // Keys from 0 up to the largest HistoryRowKey cover every row, and the callback collects
        // each one in order.
        ReadHistoryRows(t.store.gConn, 0, std::numeric_limits<HistoryRowKey>::max(),
                        [&](HistoryRowKey, const Row& values) { rows << values; });
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(1).toString(), text);   // 班级
        QCOMPARE(rows[0].value(2).toString(), text);   // 姓名
        QCOMPARE(rows[0].value(5).toString(), text);   // 考试范围
        // The viewer's cells (grid columns 2..14) show them as they are.
        const std::array<QString, 13> cells = FormatHistoryCells(rows[0]);
        QCOMPARE(cells[1], text);
        QCOMPARE(cells[2], text);
        QCOMPARE(cells[5], text);
    }

    void oddTitlesRoundTripThroughGeneration_data()
    {
        QTest::addColumn<QString>("text");
        AddOddTexts();
        QTest::newRow("200 characters") << Long(200);
    }

    // The input answer is taken as the block's title, and GenerateBlock returns the title it used.
    void oddTitlesRoundTripThroughGeneration()
    {
        QFETCH(QString, text);
        TestContext t;
        t.openPracticeDatabase();
        t.dialogs.inputAnswers = {text};
        QCOMPARE(GenerateBlock(t.ctx).value_or(QString()), text);
        const DataBlockStore store(t.store.gConn);
        QCOMPARE(store.titles(), QStringList{text});
        QCOMPARE(store.idsWithTitle(text).size(), size_t(1));
        const std::optional<DataBlock> block = store.blockListedAs(text);
        QVERIFY(block);
        QCOMPARE(block->title, text);
        // Generating under the same title asks first, and a refusal keeps the block.
        t.dialogs.inputAnswers = {text};
        QVERIFY(!GenerateBlock(t.ctx));
        QCOMPARE(store.blockListedAs(text)->figures, block->figures);
    }

    void oddTitlesRoundTripThroughATextImport_data()
    {
        QTest::addColumn<QString>("text");
        AddOddTexts();
        QTest::newRow("blanks around, kept") << QStringLiteral("  '标题'  ");
    }

    // The file has a title line, then the line that gives the format, then the figures, all ending
    // in CRLF. The title line is the odd text with nothing added.
    void oddTitlesRoundTripThroughATextImport()
    {
        QFETCH(QString, text);
        TestContext t;
        t.openPracticeDatabase();
        const QString path = t.dir.path() + QStringLiteral("/块.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((text + QStringLiteral("\r\n2小数位_7整数位_2数据个数\r\n1.25 2.5\r\n")).toUtf8());
        f.close();
        QVERIFY(ImportTextFile(t.ctx, path));
        // The success message is the title, a CRLF, then the success word. The title appears in it
        // exactly as it was imported.
        QCOMPARE(t.dialogs.messages.last().text, text + QStringLiteral("\r\n导入成功"));
        const DataBlockStore store(t.store.gConn);
        QCOMPARE(store.idsWithTitle(text).size(), size_t(1));
        QCOMPARE(store.block(store.idsWithTitle(text).front())->title, text);
        // The list shows the title without blanks at its ends, and finds the block by it.
        QCOMPARE(store.titles(), QStringList{text.trimmed()});
        QCOMPARE(store.blockListedAs(text.trimmed())->figures, QStringLiteral("1.25 2.5"));
    }

    // A second practice database with the same password is filled with odd titles, then imported
    // into the open one. The inner scope ends the lifetime of `other` before ImportDatabaseFile
    // reads the file.
    void oddTitlesRoundTripThroughADatabaseImport()
    {
        TestContext t;
        t.openPracticeDatabase();
        const QString path = t.dir.path() + QStringLiteral("/other.vqd");
        CreatePracticeDatabase(path, t.state.gDbPassword);
        QStringList titles;
        {
            Database other;
            other.open(path, t.state.gDbPassword);
            for (const QString& title : {QStringLiteral("O'Brien"), QStringLiteral("x'); DROP TABLE 数据块; --"),
                                         QStringLiteral("😀🎉"), Long(200)}) {
                DataBlock b;
                b.title = title;
                b.figures = QStringLiteral("1.5 ");
                DataBlockStore(other).save(b);
                titles << title;
            }
        }
        const DatabaseImportResult result = ImportDatabaseFile(t.ctx, path);
        // Every block must be stored, and the titles must be listed in the order they were saved.
        // Each title must also get its own success message.
        QCOMPARE(result.stored, titles.size());
        QCOMPARE(DataBlockStore(t.store.gConn).titles(), titles);
        QStringList told;
        for (const RecordedMessage& m : std::as_const(t.dialogs.messages))
            told << m.text;
        for (const QString& title : std::as_const(titles))
            QVERIFY2(told.contains(title + QStringLiteral("\r\n导入成功")), qPrintable(title));
    }
};

QTEST_GUILESS_MAIN(TestOddTexts)
#include "test_odd_texts.moc"
