// Opening the history viewer on 1,000, 10,000 and 100,000 recorded sessions: the time to
// build and paint it, and how much the process's memory grows for one opening.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTableView>
#include <map>
#include <memory>

#include "store/database.h"
#include "store/store_links.h"
#include "store/practice_db.h"
#include "tests/support/fakes.h"
#include "ui/history/history_viewer.h"
#include "ui/history/history_model.h"
#include "support/resident_memory.h"
#include "support/widget_bench.h"

namespace {
// One practice database per size, filled once and kept open for every run of that size.
TestContext& contextWithRows(int rows)
{
    static std::map<int, std::unique_ptr<TestContext>> contexts;
    auto& slot = contexts[rows];
    if (!slot) {
        slot = std::make_unique<TestContext>();
        SessionState& s = slot->state;
        QDir().mkpath(slot->dir.path() + QStringLiteral("/db"));
        CreatePracticeDatabase(s.gDbPath, s.gDbPassword);
        slot->store.gConn.open(s.gDbPath, s.gDbPassword);
        InTransaction(slot->store.gConn, [&] {
            for (int i = 0; i < rows; ++i)
                slot->store.gConn.execute(QStringLiteral(
                                    "INSERT INTO 历史记录 (班级, 姓名, 考试形式, 模块, 考试范围, 考试难度, 整数位数, "
                                    "小数位数, 记录时间, 持续时间, 对, 错, 成绩) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                {QStringLiteral("一班"), QStringLiteral("学生%1").arg(i % 40), DrillName::Ledger,
                                 QStringLiteral("练习"), QStringLiteral("随机"), QStringLiteral("第1关"), i % 6, i % 10,
                                 QStringLiteral("03月07日"), QStringLiteral("4:58"), 40, 2, 37.5});
        });
    }
    return *slot;
}

void BM_OpenHistoryViewer(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    TestContext& t = contextWithRows(rows);
    QWidget mainWindow;
    long growthKb = -1;
    for (auto _ : state) {
        const long before = ResidentKb();
        HistoryViewer viewer(t.ctx, &mainWindow);
        viewer.show();
        QApplication::processEvents();   // lay out and paint the first screen of rows
        benchmark::DoNotOptimize(viewer.grab());
        if (growthKb < 0)
            growthKb = ResidentKb() - before;
        if (viewer.model()->rowCount() != rows)
            state.SkipWithError("the viewer did not list every row");
    }
    state.counters["rows"] = rows;
    state.counters["rss_growth_kB"] = static_cast<double>(growthKb);
}
BENCHMARK(BM_OpenHistoryViewer)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}   // namespace

KEYVORA_WIDGET_BENCHMARK_MAIN()
