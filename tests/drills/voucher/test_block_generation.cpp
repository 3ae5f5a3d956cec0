// Making a new block of voucher figures: its naming and overwrite questions, its cue, and
// a database failure told with the block's title.
#include <QLocale>
#include <QTest>

#include "store/data_block_store.h"
#include "store/store_links.h"
#include "store/database.h"
#include "drills/voucher/block_generation.h"
#include "support/fakes.h"

namespace {

// Dialogs that also keep the text each input box proposed.
class ProposalDialogs final : public Dialogs {
public:
    // Forwards every call to the recording dialogs it wraps. The wrapped object is held by
    // reference, so it must outlive this wrapper.
    explicit ProposalDialogs(RecordingDialogs& inner) : inner_(inner) {}
    QStringList proposals;
    void message(const QString& text, const QString& title, MessageIcon icon) override
    {
        inner_.message(text, title, icon);
    }
    bool ask(const QString& text, const QString& title, MessageIcon icon) override
    {
        return inner_.ask(text, title, icon);
    }
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& proposed) override
    {
        // Each proposal is kept as "title|proposed text" before the wrapped dialogs answer the
        // box.
        proposals << title + QLatin1Char('|') + proposed;
        return inner_.input(prompt, title, proposed);
    }
    QString openFileName(const QString& t, const QString& f) override { return inner_.openFileName(t, f); }
    QString saveFileName(const QString& t, const QString& f, const QString& n) override
    {
        return inner_.saveFileName(t, f, n);
    }

private:
    RecordingDialogs& inner_;
};

struct Store {
    TestContext t;
    Store() { t.openPracticeDatabase(); }
    // A new store over the test connection on each call; it holds no state of its own.
    DataBlockStore store() const { return DataBlockStore(t.store.gConn); }
    // Saves a block with only a title and figures; every other field keeps the DataBlock default.
    void add(const QString& title, const QString& figures = QStringLiteral("1.5 "))
    {
        DataBlock b;
        b.title = title;
        b.figures = figures;
        store().save(b);
    }
    // The cue path is resolved through the context's path(), so it matches what the generator
    // passes to the sound player.
    QString cue() const { return t.ctx.path(QStringLiteral("\\sound\\2.wav")); }
    int rows() const
    {
        return t.store.gConn.query(QStringLiteral("SELECT count(*) FROM 数据块")).rows[0][0].toInt();
    }
};

}   // namespace

class TestBlockGeneration : public QObject {
    Q_OBJECT
private slots:
    void generateBlockStoresUnderTheGivenTitle()
    {
        Store s;
        ProposalDialogs dialogs(s.t.dialogs);
        AppContext ctx = s.t.ctx;
        // A copy of the context with only the dialogs swapped for the wrapper, so GenerateBlock's
        // input box is recorded while every other service stays the test's.
        AppContext asked{ctx.state, ctx.store, ctx.clock, ctx.random, dialogs, ctx.sound, ctx.programDir, ctx.endProgram};
        // 8 h 5 min 9.75 s after midnight is 29109.75 s; the stored creation time keeps whole
        // seconds only, which gives 08:05:09.
        s.t.clock.now = 8 * 3600 + 5 * 60 + 9.75;
        // The answer's leading and trailing blanks are trimmed, so the block is titled and
        // returned as "第一套".
        s.t.dialogs.inputAnswers = {QStringLiteral("  第一套  ")};
        // The trainer runs with the Chinese locale whatever the system's language.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        QCOMPARE(GenerateBlock(asked), std::optional<QString>(QStringLiteral("第一套")));
        // Exactly one name box is shown, titled "传票名", with its proposed name built from the clock
        // in the default locale.
        QCOMPARE(dialogs.proposals, QStringList{QStringLiteral("传票名|2026/3/7")});
        QCOMPARE(s.t.dialogs.prompts, QStringList{QStringLiteral("请给数据块取个名字")});
        const std::optional<DataBlock> b = s.store().blockListedAs(QStringLiteral("第一套"));
        QVERIFY(b);
        QCOMPARE(b->title, QStringLiteral("第一套"));
        QCOMPARE(b->createdAt.toString(), QStringLiteral("2026-03-07 08:05:09"));
        // Each generated figure ends with a space, so counting spaces counts the figures.
        QCOMPARE(b->figures.count(QLatin1Char(' ')), kGeneratedFigureCount);
        QVERIFY(b->password.isNull());
        QVERIFY(b->count.isNull());
        QVERIFY(s.t.dialogs.messages.isEmpty());
        QCOMPARE(s.t.sound.waves, QStringList{s.cue()});
    }

    void emptyNameAsksAgainOrStoresUnderTheEmptyTitle_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("names");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("title");
        // A name that is empty after trimming raises the yes/no question; yes shows the name box
        // again.
        QTest::newRow("yes asks again") << QList<std::optional<QString>>{QString(), QStringLiteral("期末")}
                                        << QList<bool>{true} << "期末";
        QTest::newRow("blanks only count as empty")
            << QList<std::optional<QString>>{QStringLiteral("   "), QStringLiteral("期末")} << QList<bool>{true}
            << "期末";
        QTest::newRow("no stores under the empty title")
            << QList<std::optional<QString>>{QString()} << QList<bool>{false} << "";
        // A cancelled box (nullopt) follows the same path as an empty name, and "no" stores under
        // the empty title.
        QTest::newRow("a cancelled box is an empty name")
            << QList<std::optional<QString>>{std::nullopt} << QList<bool>{false} << "";
    }
    void emptyNameAsksAgainOrStoresUnderTheEmptyTitle()
    {
        QFETCH(QList<std::optional<QString>>, names);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, title);
        Store s;
        s.t.dialogs.inputAnswers.assign(names.begin(), names.end());
        s.t.dialogs.askAnswers.assign(answers.begin(), answers.end());
        QCOMPARE(GenerateBlock(s.t.ctx), std::optional<QString>(title));
        // The question is asked exactly once for each scripted yes/no answer.
        QCOMPARE(s.t.dialogs.prompts.count(QStringLiteral("名字不规范，继续取名——是，放弃——否")), answers.size());
        QCOMPARE(s.store().titles(), QStringList{title});
    }

    void overwriteReplacesTheRowWhenAgreed()
    {
        Store s;
        s.add(QStringLiteral("其他"));
        s.add(QStringLiteral("期末"), QStringLiteral("9.99 "));
        // The id is taken before generation so the check can confirm that the same row was
        // replaced, not a new row added.
        const qint64 id = s.store().idsWithTitle(QStringLiteral("期末")).front();
        s.t.dialogs.inputAnswers = {QStringLiteral("期末")};
        s.t.dialogs.askAnswers = {true};
        QCOMPARE(GenerateBlock(s.t.ctx), std::optional<QString>(QStringLiteral("期末")));
        QCOMPARE(s.t.dialogs.prompts.last(), QStringLiteral("该标题已经存在，要覆盖原来数据吗？"));
        // Two rows remain: the other block is untouched and the agreed overwrite rewrote "期末" in
        // place.
        QCOMPARE(s.rows(), 2);
        const std::optional<DataBlock> b = s.store().block(id);
        QCOMPARE(b->title, QStringLiteral("期末"));
        QCOMPARE(b->figures.count(QLatin1Char(' ')), kGeneratedFigureCount);
        // The creation time is the test clock's default, since this test does not set the clock.
        QCOMPARE(b->createdAt.toString(), QStringLiteral("2026-03-07 08:00:00"));
        QCOMPARE(s.t.sound.waves.size(), 1);
    }

    void refusedOverwriteKeepsTheRowAndSaysSo()
    {
        Store s;
        s.add(QStringLiteral("期末"), QStringLiteral("9.99 "));
        s.t.dialogs.inputAnswers = {QStringLiteral("期末")};
        // Refusing the overwrite ends with a single error message; the old figures stay, no row is
        // added and no cue plays.
        s.t.dialogs.askAnswers = {false};
        QCOMPARE(GenerateBlock(s.t.ctx), std::nullopt);
        QCOMPARE(s.t.dialogs.messages.size(), 1);
        QCOMPARE(s.t.dialogs.messages[0].text, QStringLiteral("导入失败"));
        QCOMPARE(s.t.dialogs.messages[0].title, QStringLiteral("失败"));
        QCOMPARE(s.t.dialogs.messages[0].icon, MessageIcon::Error);
        QCOMPARE(s.store().blockListedAs(QStringLiteral("期末"))->figures, QStringLiteral("9.99 "));
        QCOMPARE(s.rows(), 1);
        QVERIFY(s.t.sound.waves.isEmpty());
    }

    void databaseErrorDuringGenerationIsTold()
    {
        Store s;
        // Without the table the save fails, and the error message starts with the block's title in
        // quotes.
        s.t.store.gConn.execute(QStringLiteral("DROP TABLE 数据块"));
        s.t.dialogs.inputAnswers = {QStringLiteral("期末")};
        QCOMPARE(GenerateBlock(s.t.ctx), std::nullopt);
        QCOMPARE(s.t.dialogs.messages.size(), 1);
        QVERIFY(s.t.dialogs.messages[0].text.startsWith(QStringLiteral("数据块“期末”没有保存：")));
        QCOMPARE(s.t.dialogs.messages[0].icon, MessageIcon::Error);
        QVERIFY(s.t.sound.waves.isEmpty());
    }

};

// No widgets are shown, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestBlockGeneration)
#include "test_block_generation.moc"
