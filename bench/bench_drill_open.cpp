// Opening a drill window from the main menu: building it, showing it and painting it, then
// leaving it again. The first opening of each drill in a run is reported apart (its pictures
// are decoded then; later openings find them decoded), and so is how much the memory the
// process holds grew over the openings after it: it must level off, not keep growing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include "app/drill_table.h"
#include "support/quiet_context.h"
#include "support/resident_memory.h"
#include "support/widget_bench.h"
#include "ui/main/main_window.h"

namespace {
QuietContext* context = nullptr;

// One opening: the window is made, shown and painted, then left and deleted.
void openOnce(const DrillEntry& drill)
{
    QWidget mainWindow;
    QWidget* window = drill.open(context->ctx, &mainWindow, std::nullopt);
    window->show();
    window->repaint();
    QApplication::processEvents();
    delete window;
}

void BM_OpenDrill(benchmark::State& st)
{
    const DrillTable table = MakeDrillTable();
    const DrillEntry& drill = table[static_cast<size_t>(st.range(0))];
    QElapsedTimer first;
    first.start();
    openOnce(drill);
    const double firstMs = first.nsecsElapsed() / 1e6;
    const double before = ResidentMiB();
    int opens = 0;
    for (auto _ : st) {
        openOnce(drill);
        ++opens;
    }
    st.counters["first_ms"] = firstMs;
    st.counters["opens"] = opens;
    st.counters["rss_growth_MiB"] = ResidentMiB() - before;
    st.SetLabel(drill.recordedName.toStdString());
}
BENCHMARK(BM_OpenDrill)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(20);
}   // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QuietContext q;
    q.openPracticeDatabase();
    context = &q;
    // As in the trainer, the main window is up (and has warmed the fonts and styles) before
    // any drill is opened.
    MainWindow menu(q.ctx, MakeDrillTable());
    menu.show();
    menu.repaint();
    QApplication::processEvents();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
