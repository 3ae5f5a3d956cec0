// The teacher's console on its own share of the work, with the class's data held in memory
// (a store's reading comes on top): the class overview of a class of 40 students with
// 100,000 sessions in all, beside the same page for the class with no sessions, so that the
// ratio tells what summing the sessions costs; and the live board taking a class of 60's
// reports, one report at a time, as notifications bring them.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "support/widget_bench.h"
#include "tests/support/class_sessions.h"
#include "tests/support/drill_names.h"
#include "tests/support/fakes.h"
#include "tests/support/memory_teacher_data.h"
#include "ui/teacher/class_overview_page.h"
#include "ui/teacher/live_board_window.h"

#include <QCoreApplication>

namespace {

const QString kClass = QStringLiteral("会计一班");

MemoryTeacherData& ClassData(int sessions)
{
    static std::map<int, std::unique_ptr<MemoryTeacherData>> kept;
    auto& data = kept[sessions];
    if (!data) {
        data = std::make_unique<MemoryTeacherData>();
        for (int s = 0; s < 40; ++s)
            data->addStudent(kClass, QStringLiteral("学生%1").arg(s + 1), QString::number(2026000 + s));
        data->sessions.reserve(sessions);
        for (int i = 0; i < sessions; ++i) {
            const QDate on = QDate(2026, 3, 20).addDays(-(sessions - i) / 400);
            data->sessions << ClassSession(kClass, QStringLiteral("学生%1").arg(i % 40 + 1), i + 1,
                                           on.toString(QStringLiteral("MM月dd日")), 600 + i % 97, i % 11, 240 + i % 120);
        }
    }
    return *data;
}

void BM_OpenClassOverview(benchmark::State& state)
{
    MemoryTeacherData& data = ClassData(int(state.range(0)));
    FakeClock clock;
    RecordingDialogs dialogs;
    for (auto _ : state) {
        ClassOverviewPage page(data, dialogs, clock);
        benchmark::DoNotOptimize(page.students().size());
    }
}
BENCHMARK(BM_OpenClassOverview)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

// A board of 60 on a shown window, and a report for each student in turn.
struct Board {
    Board()
    {
        for (int s = 0; s < 60; ++s)
            data.addStudent(kClass, QStringLiteral("学生%1").arg(s + 1));
        Exam exam;
        exam.name = QStringLiteral("周测");
        exam.userClass = kClass;
        exam.drillName = DrillName::Ledger;
        exam.id = data.createExam(exam);
        window = std::make_unique<LiveBoardWindow>(data, dialogs, clock, exam);
        window->resize(1280, 800);
        window->show();
        QCoreApplication::processEvents();
        report.examId = exam.id;
        report.userClass = kClass;
    }
    const ProgressReport& next()
    {
        report.userName = QStringLiteral("学生%1").arg(sequence % 60 + 1);
        report.sequence = ++sequence;
        report.keystrokes = sequence;
        report.workSeconds = 1 + sequence / 120.0;
        return report;
    }
    MemoryTeacherData data;
    RecordingDialogs dialogs;
    FakeClock clock;
    std::unique_ptr<LiveBoardWindow> window;
    ProgressReport report;
    int sequence = 0;
};

// A report as a notification brings it, and the board painted again.
void BM_BoardTakesAReport(benchmark::State& state)
{
    Board b;
    for (auto _ : state) {
        emit b.data.progressReported(b.next());   // not kept: the board alone is measured
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_BoardTakesAReport)->Unit(benchmark::kMicrosecond);

// The peer: the same report with the whole board read and painted again.
void BM_BoardRereadsEverything(benchmark::State& state)
{
    Board b;
    for (auto _ : state) {
        b.data.report(b.next());
        b.window->refresh();
        QCoreApplication::processEvents();
        b.data.reports.clear();
    }
}
BENCHMARK(BM_BoardRereadsEverything)->Unit(benchmark::kMicrosecond);

}   // namespace

KEYVORA_WIDGET_BENCHMARK_MAIN()
