// Table 数据块: listing and reading blocks, storing a row whole, and the figures of a new block.
#include <QRegularExpression>
#include <QTest>

#include "store/data_block_store.h"
#include "store/store_links.h"
#include "store/database.h"
#include "support/fakes.h"

namespace {

// Each test opens its own practice database. store() builds a new DataBlockStore over the same
// connection on every call, so all state lives in the table, not in the store object.
struct Store {
    TestContext t;
    Store() { t.openPracticeDatabase(); }
    DataBlockStore store() const { return DataBlockStore(t.store.gConn); }
    // The default figures keep the trailing blank that generated figures end with.
    void add(const QString& title, const QString& figures = QStringLiteral("1.5 "))
    {
        DataBlock b;
        b.title = title;
        b.figures = figures;
        store().save(b);
    }
    int rows() const
    {
        // Counts rows with raw SQL, bypassing DataBlockStore, so the check sees every row actually
        // in the table.
        return t.store.gConn.query(QStringLiteral("SELECT count(*) FROM 数据块")).rows[0][0].toInt();
    }
};

}   // namespace

class TestDataBlockStore : public QObject {
    Q_OBJECT
private slots:
    void generatedFiguresHaveTheStatedForm()
    {
        StdRandom random(7);
        const QString text = MakeGeneratedFigures(random);
        QVERIFY(text.endsWith(QLatin1Char(' ')));
        const QStringList figures = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(figures.size(), kGeneratedFigureCount);
        QCOMPARE(text.count(QLatin1Char(' ')), kGeneratedFigureCount);   // one blank after each
        // One figure: a nonzero first digit, 4 to 7 integer digits, a point, then two decimals
        // with a nonzero last one. For example "1234.56" passes, while "0123.45" and "1234.50"
        // fail.
        const QRegularExpression form(QStringLiteral("^[1-9][0-9]{3,6}\\.[0-9][1-9]$"));
        QSet<int> lengths;
        for (const QString& f : figures) {
            QVERIFY2(form.match(f).hasMatch(), qPrintable(f));
            // The point's index equals the integer digit count, e.g. "12345.67" gives 5. Seed 7
            // must produce all four lengths.
            lengths << int(f.indexOf(QLatin1Char('.')));
        }
        QCOMPARE(lengths, (QSet<int>{4, 5, 6, 7}));
    }

    void titlesAreListedInTableOrderWithoutBlanks()
    {
        Store s;
        s.add(QStringLiteral("乙"));
        s.add(QStringLiteral("  甲 "));
        s.add(QStringLiteral("乙"));
        // Listing trims blanks ("  甲 " shows as "甲"), keeps duplicates and follows insertion
        // order.
        QCOMPARE(s.store().titles(), (QStringList{"乙", "甲", "乙"}));
        QVERIFY(!s.store().isEmpty());
        QCOMPARE(s.store().firstBlock()->title, QStringLiteral("乙"));
    }

    void blockIsFoundUnderTheTitleTheListShows()
    {
        Store s;
        s.add(QStringLiteral("  甲 "), QStringLiteral("2.5 "));
        QCOMPARE(s.store().blockListedAs(QStringLiteral("甲"))->figures, QStringLiteral("2.5 "));
        // blockListedAs matches the trimmed title the list shows, but idsWithTitle matches the
        // stored text exactly, so "甲" finds no id for "  甲 ".
        QVERIFY(s.store().idsWithTitle(QStringLiteral("甲")).empty());   // the overwrite lookup is exact
        QVERIFY(!s.store().blockListedAs(QStringLiteral("乙")));
    }

    void emptyTableHasNoFirstBlock()
    {
        Store s;
        QVERIFY(s.store().isEmpty());
        QVERIFY(!s.store().firstBlock());
        QVERIFY(s.store().titles().isEmpty());
        QVERIFY(s.store().hasTable());
    }

    void titlesAreBoundAsParameters()
    {
        Store s;
        // Quotes, a semicolon and a comment marker would break a statement built by pasting text.
        // One row coming back intact shows the title went in as a parameter.
        const QString title = QStringLiteral("O'Brien\"; DROP TABLE 数据块; --");
        s.add(title);
        QCOMPARE(s.store().idsWithTitle(title).size(), size_t(1));
        QCOMPARE(s.store().titles(), QStringList{title});
    }

    // A text is read back exactly as stored, a byte-order mark at its start included.
    void textsComeBackExactlyAsStored()
    {
        Store s;
        const QString figures = QChar(0xFEFF) + QStringLiteral(" 1.5\t2.5 ");
        const QString title = QChar(0xFEFF) + QStringLiteral("期末");
        s.add(title, figures);
        const std::vector<qint64> ids = s.store().idsWithTitle(title);
        QCOMPARE(ids.size(), size_t(1));
        const std::optional<DataBlock> b = s.store().block(ids.front());
        QVERIFY(b);
        QCOMPARE(b->title, title);
        QCOMPARE(b->figures, figures);
    }

    void overwritingARowThatHasGoneAddsIt()
    {
        Store s;
        DataBlock b;
        b.title = QStringLiteral("期末");
        b.figures = QStringLiteral("1.5 ");
        // No row has id 9999, so saving under that id inserts the block instead of dropping it.
        s.store().save(b, 9999);
        QCOMPARE(s.store().titles(), QStringList{QStringLiteral("期末")});
    }

    void failedWriteStoresNothingAndLeavesNoTransactionOpen()
    {
        Store s;
        // The trigger aborts any insert titled 坏, standing in for a failed disk write.
        s.t.store.gConn.execute(QStringLiteral(
            "CREATE TRIGGER full AFTER INSERT ON 数据块 WHEN NEW.标题 = '坏' BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"));
        DataBlock bad;
        bad.title = QStringLiteral("坏");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, s.store().save(bad));
        QCOMPARE(s.rows(), 0);
        // This save succeeds only if the failed one left no transaction open.
        s.add(QStringLiteral("好"));
        QCOMPARE(s.store().titles(), QStringList{QStringLiteral("好")});
    }

    void storedTimeText()
    {
        FakeClock clock;
        clock.date = QDate(2025, 12, 31);
        // 86399.999 seconds is truncated to 23:59:59 rather than rounded up into the next day.
        clock.now = 23 * 3600 + 59 * 60 + 59.999;
        QCOMPARE(StoredTimeText(clock), QStringLiteral("2025-12-31 23:59:59"));
        clock.now = 0;
        QCOMPARE(StoredTimeText(clock), QStringLiteral("2025-12-31 00:00:00"));
    }
};

QTEST_GUILESS_MAIN(TestDataBlockStore)
#include "test_data_block_store.moc"
