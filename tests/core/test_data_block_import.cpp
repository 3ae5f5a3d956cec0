// Importing blocks: the file dialog and its filters, text files (title, declared line,
// figure lines, encodings, line ends) and other database files, row by row.
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTest>

#include "ui/storage/data_block_import.h"
#include "store/store_links.h"
#include "store/data_block_store.h"
#include "store/database.h"
#include "support/fakes.h"
#include "support/test_server.h"

namespace {

// Exercises block import from both file kinds through the shared TestContext fakes. ImportBlocks
// asks for a file and dispatches by extension, ImportTextFile reads title, declared line and
// figure lines into a DataBlock, and ImportDatabaseFile copies each row of another database's 数据块.
// The Import fixture opens a practice database, writes input files into the test directory and
// reads results back through DataBlockStore. Dialog answers are queued in advance, and the
// recorded prompts, messages and played sounds are checked afterwards. Failures must leave 数据块
// exactly as it was, compared row by row through tableDump.
const QString kDeclared = QStringLiteral("2小数位_7整数位_2000数据个数");

// One fixture per test: its constructor opens the practice database, and every helper works in t's
// directory and on its connection.
struct Import {
    // Holds the fakes for dialogs, sound, clock and the store connection; t.ctx is what the import
    // functions receive.
    TestContext t;
    Import() { t.openPracticeDatabase(); }
    // A new DataBlockStore on each call over the current gConn, so a test that swaps gConn sees
    // the swap at once.
    DataBlockStore store() const { return DataBlockStore(t.store.gConn); }
    QString file(const QString& name) const { return t.dir.path() + QLatin1Char('/') + name; }

    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = file(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        // The path is returned whether or not the write succeeded.
        return path;
    }
    // A UTF-8 text file of the given lines, each ended by `lineEnd`.
    QString writeText(const QString& name, const QStringList& lines, const QString& lineEnd = QStringLiteral("\r\n")) const
    {
        QString text;
        for (const QString& line : lines)
            text += line + lineEnd;
        return writeFile(name, text.toUtf8());
    }
    // Only title and figures are set; the other fields keep DataBlock's defaults.
    void add(const QString& title, const QString& figures) const
    {
        DataBlock b;
        b.title = title;
        b.figures = figures;
        store().save(b);
    }
    // A second database file under `password` whose 数据块 holds these titles.
    QString writeDatabase(const QString& name, const QStringList& titles, const QString& password) const
    {
        const QString path = file(name);
        // Created under password, then reopened with it to save blocks. Each block's figures are
        // its title plus 的数据 and a trailing blank, and the other fields are fixed values so tests
        // can check they are copied.
        CreatePracticeDatabase(path, password);
        Database db;
        db.open(path, password);
        for (const QString& title : titles) {
            DataBlock b;
            b.title = title;
            b.figures = title + QStringLiteral("的数据 ");
            b.password = QStringLiteral("pw");
            b.createdAt = QStringLiteral("2020-01-02 03:04:05");
            b.decimals = 2;
            b.integers = 5;
            b.count = 1;
            DataBlockStore(db).save(b);
        }
        return path;
    }
    // Every row of the practice database's 数据块, as text, to show it is unchanged.
    QString tableDump() const
    {
        QString dump;
        // Ordered by 序号 so two dumps are equal only when the rows and their order match; each
        // value is followed by |.
        for (const Row& row : t.store.gConn.query(QStringLiteral("SELECT * FROM 数据块 ORDER BY 序号")).rows)
            for (const QVariant& v : row)
                dump += v.toString() + QLatin1Char('|');
        return dump;
    }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const RecordedMessage& m : t.dialogs.messages)
            texts << m.text;
        return texts;
    }
    const RecordedMessage& lastMessage() const { return t.dialogs.messages.last(); }
};

}   // namespace

class TestDataBlockImport : public QObject {
    Q_OBJECT
private slots:
    void fileDialogFilters()
    {
        const auto& f = ImportFileFilters();
        QCOMPARE(f[0].label, QStringLiteral("所有文件*.vqd,*.txt)"));
        QCOMPARE(f[0].patterns, QStringLiteral("*.vqd;*.txt"));
        QCOMPARE(f[1].label, QStringLiteral("数据库文件*.vqd)"));
        QCOMPARE(f[1].patterns, QStringLiteral("*.vqd"));
        QCOMPARE(f[2].label, QStringLiteral("文本文件(*.txt)"));
        QCOMPARE(f[2].patterns, QStringLiteral("*.txt"));
        // ImportFileDialogFilter joins each label with its patterns in parentheses, semicolons
        // turned into blanks, and separates the entries with ;;.
        QCOMPARE(ImportFileDialogFilter(),
                 QStringLiteral("所有文件*.vqd,*.txt) (*.vqd *.txt);;数据库文件*.vqd) (*.vqd);;文本文件(*.txt) (*.txt)"));
    }

    void fileKindByItsLastThreeCharacters_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::newRow("txt") << "/a/b.txt" << int(ImportKind::TextFile);
        QTest::newRow("mixed case Txt") << "/a/b.Txt" << int(ImportKind::TextFile);
        // Case of the extension is ignored; anything but txt or vqd gives Nothing.
        QTest::newRow("vqd") << "/a/b.VQD" << int(ImportKind::DatabaseFile);
        QTest::newRow("mixed case vQd") << "/a/b.vQd" << int(ImportKind::DatabaseFile);
        QTest::newRow("other") << "/a/b.csv" << int(ImportKind::Nothing);
    }
    void fileKindByItsLastThreeCharacters()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QCOMPARE(int(ImportKindOf(path)), kind);
    }

    void noFileChosenIsTold()
    {
        // No fileAnswers are queued, so the dialog yields no file: the user is warned with an
        // error icon and no sound plays.
        Import s;
        const ImportResult r = ImportBlocks(s.t.ctx);
        QCOMPARE(r.kind, ImportKind::Nothing);
        QCOMPARE(s.t.dialogs.prompts, QStringList{QStringLiteral("打开文件")});
        QCOMPARE(s.lastMessage().text, QStringLiteral("没有选择文件"));
        QCOMPARE(s.lastMessage().title, QStringLiteral("警告"));
        QCOMPARE(s.lastMessage().icon, MessageIcon::Error);
        QVERIFY(s.t.sound.waves.isEmpty());
    }

    void mixedCaseExtensionImportsAsText()
    {
        Import s;
        // The file ends in .Txt, so only a case-insensitive check reaches the text import.
        s.t.dialogs.fileAnswers = {s.writeText(QStringLiteral("块.Txt"), {QStringLiteral("期中"), kDeclared, "1.5 2.5"})};
        const ImportResult r = ImportBlocks(s.t.ctx);
        QCOMPARE(r.kind, ImportKind::TextFile);
        QVERIFY(r.stored);
        QCOMPARE(s.store().titles(), QStringList{QStringLiteral("期中")});
    }

    void databaseFileChosenInTheDialogIsImported()
    {
        Import s;
        // Written under the practice database's own password, gDbPassword, so it opens;
        // databaseRead reports that the file was read.
        s.t.dialogs.fileAnswers = {s.writeDatabase(QStringLiteral("别的.Vqd"), {"甲"}, s.t.state.gDbPassword)};
        const ImportResult r = ImportBlocks(s.t.ctx);
        QCOMPARE(r.kind, ImportKind::DatabaseFile);
        QVERIFY(r.stored);
        QVERIFY(r.databaseRead);
        QCOMPARE(s.store().titles(), QStringList{QStringLiteral("甲")});
    }

    void otherExtensionImportsNothing()
    {
        Import s;
        s.t.dialogs.fileAnswers = {s.writeText(QStringLiteral("块.csv"), {QStringLiteral("期中"), kDeclared, "1.5"})};
        // A .csv file is not imported and nothing is told, unlike choosing no file.
        QCOMPARE(ImportBlocks(s.t.ctx).kind, ImportKind::Nothing);
        QVERIFY(s.store().isEmpty());
        QVERIFY(s.t.dialogs.messages.isEmpty());
    }

    void textFileStoresTitleFiguresAndDeclaredValues()
    {
        Import s;
        // Seconds since midnight: 9 × 3600 + 30 = 32430, seen in createdAt as 09:00:30.
        s.t.clock.now = 9 * 3600 + 30;
        const QString path = s.writeText(QStringLiteral("块.txt"), {QStringLiteral("期中练习"), kDeclared, "1.11 2.22 ", "3.33 "});
        QVERIFY(ImportTextFile(s.t.ctx, path));
        const std::optional<DataBlock> b = s.store().blockListedAs(QStringLiteral("期中练习"));
        QVERIFY(b);
        QCOMPARE(b->figures, QStringLiteral("1.11 2.22 3.33 "));   // lines ending in a blank: as always
        // The text import sets the password to an empty string, not null.
        QCOMPARE(b->password.toString(), QString());
        QVERIFY(!b->password.isNull());
        // 2, 7 and 2000 are read from the three parts of kDeclared.
        QCOMPARE(b->decimals.toInt(), 2);
        QCOMPARE(b->integers.toInt(), 7);
        QCOMPARE(b->count.toInt(), 2000);
        QCOMPARE(b->createdAt.toString(), QStringLiteral("2026-03-07 09:00:30"));
        QCOMPARE(s.lastMessage().text, QStringLiteral("期中练习\r\n导入成功"));
        QCOMPARE(s.lastMessage().title, QStringLiteral("成功"));
        QCOMPARE(s.lastMessage().icon, MessageIcon::Information);
        // The success sound is sound\2.wav resolved through ctx.path.
        QCOMPARE(s.t.sound.waves, QStringList{s.t.ctx.path(QStringLiteral("\\sound\\2.wav"))});
    }

    void lineEndSeparatesFigures_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("lineEnd");
        QTest::addColumn<QString>("figures");
        // A line end counts as a blank when the line before lacks one, so these lines join with
        // single blanks and none after the last.
        QTest::newRow("lines without a trailing blank, CR LF") << QStringList{"1.11 2.22", "3.33", "4.44"} << "\r\n"
                                                              << "1.11 2.22 3.33 4.44";
        QTest::newRow("LF line ends") << QStringList{"1.11", "2.22"} << "\n" << "1.11 2.22";
        QTest::newRow("CR line ends") << QStringList{"1.11", "2.22"} << "\r" << "1.11 2.22";
        // An empty line adds nothing, and a trailing blank on the last line is kept.
        QTest::newRow("empty lines between") << QStringList{"1.11", "", "2.22 "} << "\r\n" << "1.11 2.22 ";
        // A blank at the start of the next line is not doubled by the line end.
        QTest::newRow("next line starts with a blank") << QStringList{"1.11", " 2.22"} << "\r\n" << "1.11 2.22";
        // With no figure lines the block is still stored, with empty figures.
        QTest::newRow("no figure lines") << QStringList{} << "\r\n" << "";
    }
    void lineEndSeparatesFigures()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, lineEnd);
        QFETCH(QString, figures);
        Import s;
        const QString path = s.writeText(QStringLiteral("块.txt"), QStringList{QStringLiteral("题"), kDeclared} + lines, lineEnd);
        QVERIFY(ImportTextFile(s.t.ctx, path));
        QCOMPARE(s.store().blockListedAs(QStringLiteral("题"))->figures, figures);
    }

    void titleOfOneToFiftyCharacters_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("accepted");
        // Length is counted in characters; 50 is the most accepted.
        QTest::newRow("50 characters") << QString(50, QChar(0x7968)) << true;
        QTest::newRow("51 characters") << QString(51, QChar(0x7968)) << false;
        QTest::newRow("one character") << "A" << true;
        QTest::newRow("empty") << "" << false;
        // Blanks are kept and counted: one before and one after 48 x make 50 and pass, while two
        // after make 51.
        QTest::newRow("blanks kept and counted") << QStringLiteral(" %1 ").arg(QString(48, QLatin1Char('x'))) << true;
        QTest::newRow("blanks make it 51") << QStringLiteral(" %1  ").arg(QString(48, QLatin1Char('x'))) << false;
    }
    void titleOfOneToFiftyCharacters()
    {
        QFETCH(QString, title);
        QFETCH(bool, accepted);
        Import s;
        const QString path = s.writeText(QStringLiteral("块.txt"), {title, kDeclared, "1.5"});
        QCOMPARE(ImportTextFile(s.t.ctx, path), accepted);
        if (accepted) {
            QCOMPARE(s.store().titleRows().at(0).title, title);   // taken as read
        } else {
            QVERIFY(s.store().isEmpty());
            QCOMPARE(s.messageTexts(), QStringList{QStringLiteral("文本文件第一行标题不规范，导入失败")});
            QCOMPARE(s.lastMessage().title, QStringLiteral("失败"));
            QCOMPARE(s.lastMessage().icon, MessageIcon::Error);
            QVERIFY(s.t.sound.waves.isEmpty());
        }
    }

    void declaredLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<double>("decimals");
        QTest::addColumn<double>("integers");
        QTest::addColumn<double>("count");
        QTest::newRow("the usual form") << kDeclared << true << 2.0 << 7.0 << 2000.0;
        // The line is checked by position: 小数 must start at index 1 and 整数 at index 6, as in
        // kDeclared, and 数据个数 must appear; dropping 位 moves 整数 to index 5 and fails.
        QTest::newRow("整数 at position 6") << "2小数_7整数_2000数据个数" << false << 0.0 << 0.0 << 0.0;
        QTest::newRow("小数 at position 1") << "小数位2_7整数位_2000数据个数" << false << 0.0 << 0.0 << 0.0;
        QTest::newRow("数据个数 missing") << "2小数位_7整数位_2000个" << false << 0.0 << 0.0 << 0.0;
        QTest::newRow("empty") << "" << false << 0.0 << 0.0 << 0.0;
        // The numbers come from the pieces between underscores; with none, all three are read from
        // the whole line, whose leading number is 2.
        QTest::newRow("no underscores: each value from the same text")
            << "2小数位 7整数位 2000数据个数" << true << 2.0 << 2.0 << 2.0;
        // With one underscore the count is read from the same second piece as the integers, giving
        // 5, and 900 is not read.
        QTest::newRow("one underscore") << "3小数位_5整数位 900数据个数" << true << 3.0 << 5.0 << 5.0;
    }
    void declaredLine()
    {
        QFETCH(QString, line);
        QFETCH(bool, passes);
        QFETCH(double, decimals);
        QFETCH(double, integers);
        QFETCH(double, count);
        const std::optional<DeclaredValues> v = ReadDeclaredLine(line);
        QCOMPARE(bool(v), passes);
        if (v) {
            QCOMPARE(v->decimals, decimals);
            QCOMPARE(v->integers, integers);
            QCOMPARE(v->count, count);
        }
    }

    void badDeclaredLineStoresNothing()
    {
        Import s;
        const QString path = s.writeText(QStringLiteral("块.txt"), {QStringLiteral("期中"), "2小数_7整数_2000数据个数", "1.5"});
        QVERIFY(!ImportTextFile(s.t.ctx, path));
        QVERIFY(s.store().isEmpty());
        QCOMPARE(s.messageTexts(), QStringList{QStringLiteral("文本文件第2行参数设置不规范，导入失败")});
        QCOMPARE(s.lastMessage().title, QStringLiteral("失败"));
        QCOMPARE(s.lastMessage().icon, MessageIcon::Error);
    }

    void titleOnlyFileFailsTheDeclaredLine()
    {
        Import s;
        // A file holding only a title without a line end: the missing second line counts as a bad
        // declared line.
        QVERIFY(!ImportTextFile(s.t.ctx, s.writeFile(QStringLiteral("块.txt"), QByteArray("期中"))));
        QCOMPARE(s.messageTexts(), QStringList{QStringLiteral("文本文件第2行参数设置不规范，导入失败")});
    }

    void existingTitleOverwrittenOnlyWhenAgreed_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void existingTitleOverwrittenOnlyWhenAgreed()
    {
        QFETCH(bool, agree);
        Import s;
        s.add(QStringLiteral("期中"), QStringLiteral("9.99 "));
        // The one answer queued for the overwrite question decides the outcome.
        s.t.dialogs.askAnswers = {agree};
        const QString path = s.writeText(QStringLiteral("块.txt"), {QStringLiteral("期中"), kDeclared, "1.5"});
        QCOMPARE(ImportTextFile(s.t.ctx, path), agree);
        QCOMPARE(s.t.dialogs.prompts, QStringList{QStringLiteral("该标题已经存在，要覆盖原来数据吗？")});
        QCOMPARE(s.store().titles(), QStringList{QStringLiteral("期中")});
        // On yes the old row is replaced rather than a second one added, so titles still holds one
        // entry.
        QCOMPARE(s.store().firstBlock()->figures, agree ? QStringLiteral("1.5") : QStringLiteral("9.99 "));
        if (!agree) {
            QCOMPARE(s.messageTexts(), QStringList{QStringLiteral("导入失败")});
            QCOMPARE(s.lastMessage().title, QStringLiteral("失败"));
        }
    }

    // The class server keeps every block as first stored (an exam may be set on it): a taken
    // title is told as such, with no question that could only end in a refusal.
    void existingTitleOnTheServerIsKept()
    {
        // Skipped unless a test server is available.
        SKIP_WITHOUT_TEST_SERVER();
        TestServer server;
        Import s;
        // Swapping gConn to the teacher's server connection makes store() and the import work
        // against the server.
        s.t.store.gConn = server.teacher();
        s.add(QStringLiteral("期中"), QStringLiteral("9.99 "));
        const QString path = s.writeText(QStringLiteral("块.txt"), {QStringLiteral("期中"), kDeclared, "1.5"});
        QVERIFY(!ImportTextFile(s.t.ctx, path));
        // No overwrite question is asked at all.
        QVERIFY(s.t.dialogs.prompts.isEmpty());
        QCOMPARE(s.messageTexts(),
                 QStringList{QStringLiteral("班级服务器上已有标题为“期中”的数据块，不能覆盖：考试要用它原来的数字。请换一个标题再保存。")});
        QCOMPARE(s.store().firstBlock()->figures, QStringLiteral("9.99 "));
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        const QString title = QStringLiteral("传票练习一");
        const QString text = title + QStringLiteral("\r\n") + kDeclared + QStringLiteral("\r\n1.5 2.5\r\n");
        QStringEncoder gb18030("GB18030");
        // GB18030 depends on the Qt build, so the encoder is checked before use.
        QVERIFY(gb18030.isValid());
        // UTF-16 little-endian with its byte order mark written first.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        QTest::newRow("GB18030, as saved on Chinese Windows") << QByteArray(gb18030.encode(text)) << title;
        QTest::newRow("UTF-8") << text.toUtf8() << title;
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << title;
        QTest::newRow("UTF-16 with BOM") << QByteArray(utf16.encode(text)) << title;
        // 丂 ends in the byte of "@", and 𠀀 holds the bytes of "2" and "6": the last
        // characters that are not ASCII end in ASCII bytes.
        const QString rare = QStringLiteral("传票\U00020000");
        // The title must come back whole and the declared line followed by 丂 must still be read,
        // with LF alone as line end.
        QTest::newRow("GB18030 characters ending in ASCII bytes")
            << QByteArray(gb18030.encode(rare + QStringLiteral("\n") + kDeclared + QStringLiteral("丂\n1.5 2.5\n")))
            << rare;
    }
    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        Import s;
        QVERIFY(ImportTextFile(s.t.ctx, s.writeFile(QStringLiteral("块.txt"), bytes)));
        QCOMPARE(s.store().titleRows().at(0).title, title);
        // Every encoding yields the same figures text.
        QCOMPARE(s.store().firstBlock()->figures, QStringLiteral("1.5 2.5"));
    }

    void textInNeitherEncodingIsTold()
    {
        Import s;
        // Bytes that are neither UTF-8 nor GB18030 (0xFF never begins a GB18030 character).
        const QString path = s.writeFile(QStringLiteral("块.txt"), QByteArray("\xFF\xFF\r\n2\r\n1.5\r\n"));
        QVERIFY(!ImportTextFile(s.t.ctx, path));
        // The message names the file and GB18030.
        QVERIFY(s.lastMessage().text.contains(path));
        QVERIFY(s.lastMessage().text.contains(QStringLiteral("GB18030")));
        QVERIFY(s.store().isEmpty());
    }

    void unreadableTextFileIsTold()
    {
        Import s;
        // A path that was never written.
        const QString path = s.file(QStringLiteral("不存在.txt"));
        QVERIFY(!ImportTextFile(s.t.ctx, path));
        QVERIFY(s.lastMessage().text.contains(path));
        QCOMPARE(s.lastMessage().icon, MessageIcon::Error);
        QVERIFY(s.store().isEmpty());
    }

    void databaseFileImportsEveryNewTitle()
    {
        Import s;
        const QString path = s.writeDatabase(QStringLiteral("别的.vqd"), {"甲", "乙", "丙"}, s.t.state.gDbPassword);
        const DatabaseImportResult r = ImportDatabaseFile(s.t.ctx, path);
        QVERIFY(r.fileRead);
        QCOMPARE(r.stored, 3);
        // Two connection messages come before one success message per title, and a single sound
        // plays for the whole import.
        QCOMPARE(s.messageTexts(), (QStringList{"准备连接数据库", "连接完毕", "甲\r\n导入成功", "乙\r\n导入成功",
                                                "丙\r\n导入成功"}));
        QCOMPARE(s.store().titles(), (QStringList{"甲", "乙", "丙"}));
        // The row keeps its password, creation time and declared values as stored in the other
        // file.
        const DataBlock b = *s.store().blockListedAs(QStringLiteral("乙"));
        QCOMPARE(b.figures, QStringLiteral("乙的数据 "));
        QCOMPARE(b.password.toString(), QStringLiteral("pw"));
        QCOMPARE(b.createdAt.toString(), QStringLiteral("2020-01-02 03:04:05"));
        QCOMPARE(b.decimals.toInt(), 2);
        QCOMPARE(b.integers.toInt(), 5);
        QCOMPARE(b.count.toInt(), 1);
        QCOMPARE(s.t.sound.waves.size(), 1);
    }

    void refusingTheSecondOfThreeSkipsOnlyIt()
    {
        Import s;
        for (const QString& title : {"甲", "乙", "丙"})
            s.add(title, QStringLiteral("旧 "));
        // Answers are used in order, one per existing title, so the second title, 乙, is refused.
        s.t.dialogs.askAnswers = {true, false, true};
        const QString path = s.writeDatabase(QStringLiteral("别的.vqd"), {"甲", "乙", "丙"}, s.t.state.gDbPassword);
        const DatabaseImportResult r = ImportDatabaseFile(s.t.ctx, path);
        QCOMPARE(r.stored, 2);
        QCOMPARE(r.refused, 1);
        QCOMPARE(s.t.dialogs.prompts, (QStringList{"甲\r\n该标题已经存在，要覆盖原来数据吗？",
                                                   "乙\r\n该标题已经存在，要覆盖原来数据吗？",
                                                   "丙\r\n该标题已经存在，要覆盖原来数据吗？"}));
        // A refused title gets a one-line failure message, the title and text separated by a
        // blank, unlike the two-line successes.
        QCOMPARE(s.messageTexts(),
                 (QStringList{"准备连接数据库", "连接完毕", "甲\r\n导入成功", "乙 导入失败", "丙\r\n导入成功"}));
        QCOMPARE(s.t.dialogs.messages[3].title, QStringLiteral("失败"));
        QCOMPARE(s.t.dialogs.messages[3].icon, MessageIcon::Error);
        QCOMPARE(s.store().blockListedAs(QStringLiteral("甲"))->figures, QStringLiteral("甲的数据 "));
        QCOMPARE(s.store().blockListedAs(QStringLiteral("乙"))->figures, QStringLiteral("旧 "));
        QCOMPARE(s.store().blockListedAs(QStringLiteral("丙"))->figures, QStringLiteral("丙的数据 "));
        QCOMPARE(s.store().titles().size(), 3);
    }

    void unusableDatabaseFileLeavesThePracticeDatabaseUnchanged_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("told");
        // Every failure to open shares one message; only a readable database without the table is
        // told differently.
        QTest::newRow("wrong password") << 0 << "无法打开数据库文件";
        QTest::newRow("damaged file") << 1 << "无法打开数据库文件";
        QTest::newRow("text under a database name") << 2 << "无法打开数据库文件";
        QTest::newRow("missing file") << 3 << "无法打开数据库文件";
        QTest::newRow("no table 数据块") << 4 << "中没有数据表“数据块”";
    }
    void unusableDatabaseFileLeavesThePracticeDatabaseUnchanged()
    {
        // kind chooses how the file is spoiled in the switch below.
        QFETCH(int, kind);
        QFETCH(QString, told);
        Import s;
        s.add(QStringLiteral("甲"), QStringLiteral("1.5 "));
        const QString before = s.tableDump();
        QString path = s.file(QStringLiteral("别的.vqd"));
        switch (kind) {
        case 0:
            s.writeDatabase(QStringLiteral("别的.vqd"), {"甲", "乙"}, QStringLiteral("another password"));
            break;
        case 1: {
            s.writeDatabase(QStringLiteral("别的.vqd"), {"甲", "乙"}, s.t.state.gDbPassword);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Overwrites the first 1024 bytes with a repeated byte, so the file no longer opens as
            // a database.
            f.write(QByteArray(1024, '\x5a'));
            break;
        }
        case 2:
            // Text that would import as a text file, repeated 100 times, saved under a database
            // name.
            s.writeFile(QStringLiteral("别的.vqd"), QByteArray("甲\r\n2小数位_7整数位_2000数据个数\r\n1.5\r\n").repeated(100));
            break;
        // Nothing is written, so the file does not exist.
        case 3:
            break;
        case 4: {
            Database db;
            // A real database under the right password, holding only a 用户 table.
            db.create(path, s.t.state.gDbPassword);
            db.execute(QStringLiteral("CREATE TABLE 用户 (姓名 TEXT)"));
            break;
        }
        }
        const DatabaseImportResult r = ImportDatabaseFile(s.t.ctx, path);
        QVERIFY(!r.fileRead);
        QCOMPARE(r.stored, 0);
        QVERIFY2(s.lastMessage().text.contains(told), qPrintable(s.lastMessage().text));
        QVERIFY(s.lastMessage().text.contains(path));
        QCOMPARE(s.lastMessage().title, QStringLiteral("失败"));
        QCOMPARE(s.lastMessage().icon, MessageIcon::Error);
        // The existing row 甲 is exactly as before.
        QCOMPARE(s.tableDump(), before);
        QVERIFY(s.t.sound.waves.isEmpty());
    }

    void writeFailureKeepsStoredRowsWholeAndStops()
    {
        Import s;
        // A trigger aborts the insert of 乙 with a message, standing for a full disk.
        s.t.store.gConn.execute(QStringLiteral(
            "CREATE TRIGGER full AFTER INSERT ON 数据块 WHEN NEW.标题 = '乙' BEGIN SELECT RAISE(ABORT, '磁盘已满'); END"));
        const QString path = s.writeDatabase(QStringLiteral("别的.vqd"), {"甲", "乙", "丙"}, s.t.state.gDbPassword);
        const DatabaseImportResult r = ImportDatabaseFile(s.t.ctx, path);
        // Import stops at the failure: 甲 stays stored, 乙 leaves no row and 丙 is not stored either.
        QCOMPARE(r.stored, 1);
        QCOMPARE(s.store().titles(), QStringList{QStringLiteral("甲")});
        // The message starts by naming the block, and the database's error text follows the colon.
        QVERIFY2(s.lastMessage().text.startsWith(QStringLiteral("数据块“乙”没有保存：")), qPrintable(s.lastMessage().text));
        // No success sound plays after a write failure.
        QVERIFY(s.t.sound.waves.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDataBlockImport)
#include "test_data_block_import.moc"
