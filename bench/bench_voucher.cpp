// The voucher drill's data at scale: importing a text file of 1,000,000 figures into the
// practice database, and preparing a session's book from that block (reading the row,
// checking every figure, drawing a book and dealing the first group).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <memory>

#include "ui/storage/data_block_import.h"
#include "store/store_links.h"
#include "store/data_block_store.h"
#include "store/database.h"
#include "store/practice_db.h"
#include "drills/voucher/voucher_rules.h"
#include "tests/support/fakes.h"

namespace {

constexpr int kFigures = 1000000;
constexpr int kFiguresPerLine = 20;
const QString kTitle = QStringLiteral("百万数据");

// A practice database and an import file of a million generated figures, made once.
struct Fixture {
    TestContext t;
    QString utf8File, gb18030File;
    Fixture()
    {
        QDir().mkpath(t.dir.path() + QStringLiteral("/db"));
        CreatePracticeDatabase(t.state.gDbPath, t.state.gDbPassword);
        t.store.gConn.open(t.state.gDbPath, t.state.gDbPassword);

        QString text = kTitle + QStringLiteral("\r\n2小数位_7整数位_1000000数据个数\r\n");
        StdRandom random(1);
        const QStringList pool = BlockItems(MakeGeneratedFigures(random));
        text.reserve(kFigures * 11);
        for (int i = 0; i < kFigures; ++i) {
            text += pool[i % pool.size()];
            // Lines end without a blank, as most editors save them.
            text += (i + 1) % kFiguresPerLine == 0 ? QStringLiteral("\r\n") : QStringLiteral(" ");
        }
        utf8File = write(QStringLiteral("million-utf8.txt"), text.toUtf8());
        QStringEncoder gb18030("GB18030");
        gb18030File = write(QStringLiteral("million-gb18030.txt"), gb18030.encode(text));
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = t.dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    }
    // Imports `path`, agreeing to overwrite the block an earlier run stored.
    bool import(const QString& path)
    {
        t.dialogs.askAnswers = {true};
        t.dialogs.messages.clear();
        return ImportTextFile(t.ctx, path);
    }
};

Fixture& fixture()
{
    static std::unique_ptr<Fixture> f;
    if (!f)
        f = std::make_unique<Fixture>();
    return *f;
}

void BM_ImportTextFile(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString path = state.range(0) == 0 ? f.utf8File : f.gb18030File;
    for (auto _ : state) {
        if (!f.import(path))
            state.SkipWithError("the import failed");
    }
    state.SetLabel(state.range(0) == 0 ? "UTF-8" : "GB18030");
    state.counters["figures"] = kFigures;
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
}
BENCHMARK(BM_ImportTextFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole start of a session: the row read by its title, the book drawn, group 1 dealt.
void BM_PrepareSessionBook(benchmark::State& state)
{
    Fixture& f = fixture();
    if (!f.import(f.utf8File)) {
        state.SkipWithError("the import failed");
        return;
    }
    VoucherSession session;
    for (auto _ : state) {
        const std::optional<DataBlock> block = DataBlockStore(f.t.store.gConn).blockListedAs(kTitle);
        const PreparedBook prepared = PrepareBook(kTitle, block->figures, f.t.random);
        if (!prepared.book) {
            state.SkipWithError(qPrintable(prepared.problem));
            break;
        }
        session.start(*prepared.book, f.t.random);
        benchmark::DoNotOptimize(session.figureText(1));
    }
    state.counters["figures"] = kFigures;
}
BENCHMARK(BM_PrepareSessionBook)->Unit(benchmark::kMillisecond);

// The book alone, from a block already in memory.
void BM_PrepareBookFromText(benchmark::State& state)
{
    Fixture& f = fixture();
    f.import(f.utf8File);
    const QString figures = DataBlockStore(f.t.store.gConn).blockListedAs(kTitle)->figures;
    for (auto _ : state)
        benchmark::DoNotOptimize(PrepareBook(kTitle, figures, f.t.random));
    state.counters["figures"] = kFigures;
}
BENCHMARK(BM_PrepareBookFromText)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
