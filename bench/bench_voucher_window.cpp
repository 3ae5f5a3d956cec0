// The voucher window on a block of 1,000,000 figures: Start (the block found by its title,
// read, checked, a book drawn, group 1 dealt and shown), and one judged Enter that deals and
// redraws a new group. Runs headless (offscreen platform unless another is set).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>

#include "store/data_block_store.h"
#include "store/store_links.h"
#include "store/practice_db.h"
#include "drills/voucher/voucher_window.h"
#include "tests/support/fakes.h"
#include "support/widget_bench.h"

namespace {

constexpr int kFigures = 1000000;
const QString kTitle = QStringLiteral("百万数据");

struct Fixture {
    TestContext t;
    QWidget mainWindow;
    std::unique_ptr<VoucherWindow> window;
    QLineEdit* box = nullptr;

    Fixture()
    {
        QDir().mkpath(t.dir.path() + QStringLiteral("/db"));
        CreatePracticeDatabase(t.state.gDbPath, t.state.gDbPassword);
        t.store.gConn.open(t.state.gDbPath, t.state.gDbPassword);
        StdRandom random(1);
        const QStringList pool = BlockItems(MakeGeneratedFigures(random));
        QString figures;
        figures.reserve(kFigures * 11);
        for (int i = 0; i < kFigures; ++i) {
            figures += pool[i % pool.size()];
            figures += QLatin1Char(' ');
        }
        DataBlockStore(t.store.gConn).save(DataBlock{0, kTitle, figures, {}, QStringLiteral("2026-03-07 08:00:00"), {}, {}, {}});
        t.state.gUserName = QStringLiteral("测试");
        t.state.gModuleName = DrillName::Voucher;
        window = std::make_unique<VoucherWindow>(t.ctx, &mainWindow);
        window->show();
        box = window->findChild<QLineEdit*>(QStringLiteral("TxtSr"));
    }
    // Ends a session the way "再见" does, so the next Start begins from idle.
    void endSession()
    {
        window->runCommand(Command::Stop);
        window->answer(Answer::Farewell);
    }
};

// Made on first use and taken down in main(), while the application still exists.
std::unique_ptr<Fixture> gFixture;

Fixture& fixture()
{
    if (!gFixture)
        gFixture = std::make_unique<Fixture>();
    return *gFixture;
}

void BM_WindowStartOnAMillionFigures(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.window->runCommand(Command::Start);
        if (!f.window->clockRunning()) {
            state.SkipWithError("the session did not start");
            break;
        }
        state.PauseTiming();
        f.endSession();
        state.ResumeTiming();
    }
    state.counters["figures"] = kFigures;
}
BENCHMARK(BM_WindowStartOnAMillionFigures)->Unit(benchmark::kMillisecond);

// Enter on a typed figure: the cell judged, the group ended, the next group dealt and the
// whole sheet and status bar redrawn (the most a key does).
void BM_WindowEnterDealsAGroup(benchmark::State& state)
{
    Fixture& f = fixture();
    f.window->runCommand(Command::Start);
    for (auto _ : state) {
        if (f.window->session().groupCount() >= kMaxGroups - 1) {
            state.PauseTiming();
            f.endSession();
            f.window->runCommand(Command::Start);
            state.ResumeTiming();
        }
        f.box->setText(QStringLiteral("1234.56"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(f.box, &enter);
    }
    f.endSession();
}
BENCHMARK(BM_WindowEnterDealsAGroup)->Unit(benchmark::kMicrosecond);

}   // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gFixture.reset();
    return 0;
}
