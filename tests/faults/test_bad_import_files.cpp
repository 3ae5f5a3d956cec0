// Files that are no good for an import, chosen in the file dialog: each ends the import
// with a clear message and leaves every table of the practice database as it was.
#include <QFile>
#include <QTest>

#include "ui/storage/data_block_import.h"
#include "store/store_links.h"
#include "store/data_block_store.h"
#include "store/history_store.h"
#include "store/roster_store.h"
#include "faults/fault_checks.h"
#include "support/fakes.h"

namespace {

const QByteArray kDeclared = QStringLiteral("2小数位_7整数位_2000数据个数").toUtf8();

// Bytes that look like nothing in particular, the same on every run.
QByteArray NoiseBytes(int size, bool withNul)
{
    // Leaving the bytes uninitialized is harmless because the loop below writes every one of them.
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed starting state makes the xorshift sequence, and so each binary file, the same on
    // every run.
    quint32 x = 2463534242u;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // With withNul the low byte is used as it is and can be zero; without it, 1 + x % 255
        // stays in 1..255, so no byte is ever zero.
        bytes[i] = static_cast<char>(withNul ? x & 0xff : 1 + x % 255);
    }
    return bytes;
}

}   // namespace

class TestBadImportFiles : public QObject {
    Q_OBJECT

private slots:
    void badFileIsToldAndChangesNothing_data()
    {
        // How the file is made: "bytes" writes the bytes as they are; the others build it.
        QTest::addColumn<QString>("how");
        // Only the last part of this name matters for the branch that opens the file: a .vqd is
        // opened as a database, and a .txt is read as text.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("told");   // a part of the last message

        const QString title = QStringLiteral("第一行标题不规范");
        const QString declared = QStringLiteral("第2行参数设置不规范");
        const QString notText = QStringLiteral("不是文本文件");
        const QString encoding = QStringLiteral("既不是 UTF-8 也不是 GB18030");
        const QString cannotOpen = QStringLiteral("无法打开数据库文件");
        QTest::newRow("empty text file") << "bytes" << "a.txt" << QByteArray() << title;
        QTest::newRow("empty database file") << "bytes" << "a.vqd" << QByteArray() << cannotOpen;
        QTest::newRow("binary file") << "bytes" << "a.txt" << NoiseBytes(65536, true) << notText;
        // An empty expected text is contained in any message, so this row only requires that some
        // error is shown and that nothing changes.
        QTest::newRow("binary file without NUL bytes") << "bytes" << "a.txt" << NoiseBytes(65536, false) << "";
        QTest::newRow("NUL byte in the title")
            << "bytes" << "a.txt" << QByteArray("ab\0cd\r\n", 7) + kDeclared + "\r\n1.5 2.5\r\n" << notText;
        QTest::newRow("NUL bytes among the figures")
            << "bytes" << "a.txt" << QByteArray("title\r\n") + kDeclared + QByteArray("\r\n1.5 \0\0 2.5\r\n", 14) << notText;
        QTest::newRow("invalid in UTF-8 and in GB18030")
            << "bytes" << "a.txt" << QByteArray("\x80\xff\x80\xff\r\n") + kDeclared + "\r\n1.5\r\n" << encoding;
        // The decoder is handed the lines up to the last one with a non-ASCII byte: a character
        // cut off at that line's end must count as broken, not vanish.
        QTest::newRow("UTF-8 character cut off at a line end")
            << "bytes" << "a.txt" << QByteArray("\xe6\xa0\x87\xe9\xa2\x98\xe6\r\n") + kDeclared + "\r\n1.5\r\n"
            << encoding;
        QTest::newRow("UTF-16 with a byte too few")
            << "bytes" << "a.txt" << QByteArray("\xff\xfeh\x00\x98\x98\r\x00\n\x00\x31", 11) << encoding;
        QTest::newRow("UTF-16 mark, then a broken pair")
            << "bytes" << "a.txt" << QByteArray("\xff\xfe\x00\xd8\x41\x00\r\x00\n\x00", 10) << encoding;
        {
            // A well-formed file but for one half of a pair among the figures.
            const QString text = QStringLiteral("标题\r\n") + QString::fromUtf8(kDeclared) + QStringLiteral("\r\n1.5 ") +
                                 QChar(0xDDBE) + QStringLiteral(" 2.5\r\n");
            QByteArray utf16le("\xff\xfe", 2);
            // QString yields UTF-16 code units, so the lone surrogate is kept; each unit is
            // written low byte first to match the FF FE mark, e.g. 0xDDBE becomes BE DD.
            for (const QChar c : text)
                utf16le.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
            QTest::newRow("UTF-16 with a lone surrogate among the figures") << "bytes" << "a.txt" << utf16le << encoding;
        }
        // Built in the test body: 100 chunks of 1 << 20 bytes, which is 104,857,600 digits with no
        // line break.
        QTest::newRow("100 MB on a single line") << "huge line" << "a.txt" << QByteArray() << title;
        QTest::newRow("title of 51 characters")
            << "bytes" << "a.txt" << QString(51, QChar(0x6807)).toUtf8() + "\r\n" + kDeclared + "\r\n1.5\r\n" << title;
        QTest::newRow("missing line 2") << "bytes" << "a.txt" << QByteArray("标题\r\n") << declared;
        QTest::newRow("line 2 without its words in place")
            << "bytes" << "a.txt" << QStringLiteral("标题\r\n2小数_7整数_2000数据个数\r\n1.5\r\n").toUtf8() << declared;
        // Nothing is written for "missing", so the path that the dialog returns names no file.
        QTest::newRow("file gone before it was read") << "missing" << "gone.txt" << QByteArray() << "无法导入文本文件";
        QTest::newRow("text file named .vqd") << "bytes" << "a.vqd" << QByteArray("标题\r\n") + kDeclared << cannotOpen;
        QTest::newRow("database with another password") << "other password" << "a.vqd" << QByteArray() << cannotOpen;
        QTest::newRow("database without table 数据块") << "no table" << "a.vqd" << QByteArray() << "没有数据表“数据块”";
        // A table that lacks a column gets the same message as a missing table.
        QTest::newRow("database whose 数据块 lacks a column")
            << "missing column" << "a.vqd" << QByteArray() << "没有数据表“数据块”";
    }

    void badFileIsToldAndChangesNothing()
    {
        QFETCH(QString, how);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, told);

        // Each row gets a fresh context, so no row sees files or data left by another.
        TestContext t;
        t.openPracticeDatabase();
        // Something in every table.
        NewUser user{QStringLiteral("一班"), QStringLiteral("王小明"), QStringLiteral("01")};
        // Checked so that the dump taken before the import really holds a user row.
        QCOMPARE(AddUser(t.store.gConn, user), AddUserResult::Added);
        HistoryRecord record;
        record.userName = user.userName;
        record.score = 12.5;
        AppendHistory(t.store.gConn, record);
        DataBlock block;
        block.title = QStringLiteral("已有");
        block.figures = QStringLiteral("1.5 2.5 ");
        DataBlockStore(t.store.gConn).save(block);
        // Every table is dumped before the import so the last checks can find any change, even in
        // tables that an import would not touch.
        const QString before = TablesDump(t.store.gConn);

        const QString path = t.dir.path() + QLatin1Char('/') + fileName;
        if (how == QLatin1String("bytes")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        } else if (how == QLatin1String("huge line")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file is written in 1 MiB pieces so the whole 100 MB is never held in memory.
            const QByteArray chunk(1 << 20, '7');
            for (int i = 0; i < 100; ++i)
                QCOMPARE(f.write(chunk), chunk.size());
        } else if (how != QLatin1String("missing")) {
            // Any other "how" builds a real practice database; only "other password" uses a
            // password that the trainer does not hold.
            const QString password = how == QLatin1String("other password") ? QStringLiteral("another") : t.state.gDbPassword;
            CreatePracticeDatabase(path, password);
            Database db;
            db.open(path, password);
            DataBlock b;
            b.title = QStringLiteral("来自别处");
            b.figures = QStringLiteral("3.5 ");
            // A readable block goes in first, so that an import which wrongly went ahead would
            // leave a row the final dump would show.
            DataBlockStore(db).save(b);
            if (how == QLatin1String("no table"))
                db.execute(QStringLiteral("DROP TABLE 数据块"));
            if (how == QLatin1String("missing column")) {
                db.execute(QStringLiteral("DROP TABLE 数据块"));
                // The recreated table has only these three columns, one fewer than the store
                // writes.
                db.execute(QStringLiteral("CREATE TABLE 数据块 (序号 INTEGER PRIMARY KEY, 标题 TEXT, 数据块 TEXT)"));
                db.execute(QStringLiteral("INSERT INTO 数据块 (标题, 数据块) VALUES ('来自别处', '3.5 ')"));
            }
        }

        // The fake dialog hands this path back as the file the user picked.
        t.dialogs.fileAnswers = {path};
        const ImportResult result = ImportBlocks(t.ctx);

        QVERIFY(!result.stored);
        QVERIFY(!t.dialogs.messages.isEmpty());
        const RecordedMessage& last = t.dialogs.messages.last();
        QCOMPARE(last.icon, MessageIcon::Error);
        // The message text is printed on failure, so a mismatch shows what the user was actually
        // told.
        QVERIFY2(last.text.contains(told), qPrintable(last.text));
        // Every message is checked, not just the last one, so an early success notice followed by
        // an error still fails.
        for (const RecordedMessage& m : std::as_const(t.dialogs.messages))
            QVERIFY2(!m.text.contains(QStringLiteral("导入成功")), qPrintable(m.text));
        QVERIFY(t.sound.waves.isEmpty());   // no "done" cue
        QCOMPARE(TablesDump(t.store.gConn), before);
        QCOMPARE(t.store.gConn.query(QStringLiteral("PRAGMA integrity_check")).rows.value(0).value(0).toString(),
                 QStringLiteral("ok"));
    }

    // What a user reads about a file that is no text names that file.
    void messageAboutAFileThatIsNoTextNamesIt()
    {
        TestContext t;
        t.openPracticeDatabase();
        const QString path = t.dir.path() + QStringLiteral("/照片.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(NoiseBytes(4096, true));
        f.close();
        // ImportTextFile is called directly with the path, skipping the file dialog.
        QVERIFY(!ImportTextFile(t.ctx, path));
        // Exactly one message: the error is not followed by a second, generic one.
        QCOMPARE(t.dialogs.messages.size(), 1);
        QVERIFY2(t.dialogs.messages.first().text.contains(path), qPrintable(t.dialogs.messages.first().text));
    }
};

// Runs the slots without a GUI application; the dialogs and sound come from the test context's
// fakes.
QTEST_GUILESS_MAIN(TestBadImportFiles)
#include "test_bad_import_files.moc"
