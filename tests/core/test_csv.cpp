// CSV text as spreadsheets read it, and a file that appears whole or not at all.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/csv.h"

// Checks the CSV helpers in both directions. CsvField and CsvRecord quote fields and end each
// record with CR LF, SpreadsheetText puts an apostrophe before text a spreadsheet would run as a
// formula, and ParseCsv reads records back with the line each starts on. CsvFileWriter is used as
// open, then writeRecord calls, then commit. The output begins with a UTF-8 byte order mark, a
// writer left uncommitted keeps any earlier file untouched with no stray files, and a failed open
// is reported by commit and errorString.
class TestCsv : public QObject {
    Q_OBJECT
private slots:
    void fieldsAreQuotedOnlyWhenTheyMustBe_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "王小明" << "王小明";
        QTest::newRow("empty") << "" << "";
        // Leading and trailing blanks are neither trimmed nor a reason to quote.
        QTest::newRow("blanks stay") << " 一班 " << " 一班 ";
        QTest::newRow("comma") << "王,明" << "\"王,明\"";
        // Each embedded quote is doubled and the whole field wrapped: 王"小"明 becomes "王""小""明".
        QTest::newRow("quote") << "王\"小\"明" << "\"王\"\"小\"\"明\"";
        QTest::newRow("line feed") << "王\n明" << "\"王\n明\"";
        QTest::newRow("carriage return") << "王\r明" << "\"王\r明\"";
        // An apostrophe does not trigger quoting, unlike comma, quote, CR and LF above.
        QTest::newRow("apostrophe needs nothing") << "O'Neil" << "O'Neil";
    }
    void fieldsAreQuotedOnlyWhenTheyMustBe()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(CsvField(text), field);
    }

    void recordEndsWithCrLf()
    {
        // The empty last field still has its comma before it, so three fields come out, and CR LF
        // closes the record.
        QCOMPARE(CsvRecord({"a", "b,c", ""}), QStringLiteral("a,\"b,c\",\r\n"));
    }

    void typedTextIsNotTakenForAFormula_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        // A leading =, +, - or @ gets an apostrophe so the cell shows the text; the same
        // characters later in the text are left alone.
        QTest::newRow("formula") << "=1+1" << "'=1+1";
        QTest::newRow("plus") << "+86" << "'+86";
        QTest::newRow("minus") << "-2" << "'-2";
        QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
        QTest::newRow("ordinary name") << "王=明" << "王=明";
        QTest::newRow("empty") << "" << "";
    }
    void typedTextIsNotTakenForAFormula()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QCOMPARE(SpreadsheetText(text), kept);
    }

    // Reading back what spreadsheets write: quotes, separators and line breaks inside
    // quotes, every kind of line end, and the line each record starts on.
    void recordsAreReadAsSpreadsheetsWriteThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("records");   // "line:field|field|..."
        QTest::newRow("plain, CR LF") << "a,b\r\nc,d\r\n" << QStringList{"1:a|b", "2:c|d"};
        QTest::newRow("no final line end") << "a,b\nc" << QStringList{"1:a|b", "2:c"};
        QTest::newRow("CR alone") << "a\rb" << QStringList{"1:a", "2:b"};
        QTest::newRow("quoted separator and quote") << "\"王,明\",\"说\"\"好\"\"\"\n"
                                                    << QStringList{"1:王,明|说\"好\""};
        QTest::newRow("line break in quotes") << "\"a\r\nb\",c\nd" << QStringList{"1:a\r\nb|c", "3:d"};
        // An empty line is a record with one empty field, shown as "2:" with nothing after the
        // colon.
        QTest::newRow("empty fields and line") << ",,\n\nx" << QStringList{"1:||", "2:", "3:x"};
        // A quote that does not open the field is kept as an ordinary character.
        QTest::newRow("quote inside a field stays") << "ab\"c,d" << QStringList{"1:ab\"c|d"};
        // An unclosed quote runs to the end of the text, keeping the comma inside one field.
        QTest::newRow("quote left open") << "\"ab,c" << QStringList{"1:ab,c"};
        // Empty text yields no records at all, not one empty record.
        QTest::newRow("nothing") << "" << QStringList{};
    }
    void recordsAreReadAsSpreadsheetsWriteThem()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, records);
        QStringList read;
        for (const CsvInputRecord& r : ParseCsv(text))
            read << QString::number(r.line) + QLatin1Char(':') + r.fields.join(QLatin1Char('|'));
        QCOMPARE(read, records);
    }

    void fileStartsWithAByteOrderMarkAndIsUtf8()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("成绩.csv"));
        CsvFileWriter w(path);
        QVERIFY(w.open());
        w.writeRecord({QStringLiteral("姓名"), QStringLiteral("成绩")});
        w.writeRecord({QStringLiteral("王小明"), QStringLiteral("12.5")});
        // After a successful commit the directory holds only the target, so nothing temporary is
        // left beside it.
        QVERIFY(w.commit());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The expected bytes are the UTF-8 byte order mark EF BB BF, then the records with CR LF
        // ends.
        QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("姓名,成绩\r\n王小明,12.5\r\n").toUtf8());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("成绩.csv")});   // no leftovers
    }

    void aFileNotCommittedLeavesTheOldOneAsItWas()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.csv"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier export\r\n");
        }
        {
            // The writer goes out of scope after writing without commit; the old contents must
            // survive and no half-written file may remain.
            CsvFileWriter w(path);
            QVERIFY(w.open());
            w.writeRecord({QStringLiteral("half")});
        }   // abandoned, as when reading the rows fails
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier export\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.csv")});
    }

    void aMissingFolderIsReportedNotIgnored()
    {
        QTemporaryDir dir;
        // The parent folder does not exist, so open fails.
        CsvFileWriter w(dir.filePath(QStringLiteral("no such folder/x.csv")));
        QVERIFY(!w.open());
        // writeRecord is still called after the failed open; commit then returns false and
        // errorString is not empty.
        w.writeRecord({QStringLiteral("a")});
        QVERIFY(!w.commit());
        QVERIFY(!w.errorString().isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestCsv)
#include "test_csv.moc"
