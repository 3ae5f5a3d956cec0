// Printable documents: what the first one costs a process (the PDF module with cairo, Pango
// and fontconfig's set-up, loaded then), which the trainer's start does not pay; and the time
// of the documents themselves once the module is there.
//
// BM_StartThenExit runs this program again as a child that sets up the trainer's main window
// on a practice database and exits (arg 0), or does the same and then writes the results of a
// class of 120 (arg 1); the child says whether cairo was mapped when its window was up. Run
// with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true for medians of
// interleaved rounds (bench/run.sh does).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

#include "app/drill_table.h"
#include "print/pdf_documents.h"
#include "support/quiet_context.h"
#include "support/widget_bench.h"
#include "tests/support/drill_names.h"
#include "ui/main/main_window.h"
#include "ui/teacher/exam_results_export.h"

namespace {

QString ModulePath()
{
    return qEnvironmentVariable("KEYVORA_PROGRAM_DIR", QStringLiteral(KEYVORA_PROGRAM_DIR)) +
           QStringLiteral("/libkeyvora-pdf.so");
}

Exam TheExam()
{
    Exam e;
    e.id = 7;
    e.name = QStringLiteral("Week3 期中考试");
    e.userClass = QStringLiteral("会计一班");
    e.drillName = QStringLiteral("台帐录入");
    e.settings.rangeName = QStringLiteral("水平");
    e.settings.minutes = 10;
    e.state = ExamState::Closed;
    e.openedAt = QDateTime(QDate(2026, 3, 20), QTime(9, 0));
    e.closedAt = QDateTime(QDate(2026, 3, 20), QTime(9, 30));
    return e;
}

QVector<RankedResult> ClassResults(int students)
{
    QVector<ExamEntry> entries;
    QVector<StudentName> roster;
    for (int i = 0; i < students; ++i) {
        const QString name = QStringLiteral("学生%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        roster << StudentName{QStringLiteral("会计一班"), name};
        if (i % 15 == 14)
            continue;   // absent
        ExamEntry e;
        e.userClass = QStringLiteral("会计一班");
        e.userName = name;
        e.keystrokes = 900 + i * 13 % 1100;
        e.wrongKeystrokes = i % 7;
        e.workSeconds = 600;
        e.score = 40 + i % 60;
        e.startedAt = QDateTime(QDate(2026, 3, 20), QTime(9, 1, i % 60));
        e.finishedAt = e.startedAt.addSecs(600);
        entries << e;
    }
    QVector<RankedResult> ranked = RankResults(entries, TheExam().bands, TheExam().settings.minutes, roster);
    for (RankedResult& r : ranked)
        r.number = QStringLiteral("2026%1").arg(r.userName.mid(2));
    return ranked;
}

bool CairoMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcairo");
}

// The child: the trainer's main window up on a practice database, then perhaps one report.
int Child(int argc, char** argv, bool writeReport)
{
    BenchApplication app(argc, argv);
    UsePdfModule(ModulePath());
    QuietContext q;
    q.openPracticeDatabase();
    MainWindow menu(q.ctx, MakeDrillTable());
    menu.show();
    menu.repaint();
    QApplication::processEvents();
    const bool cairoAtStart = CairoMapped();
    if (writeReport) {
        QTemporaryDir dir;
        if (!ExportExamResultsPdf(TheExam(), ClassResults(120), dir.filePath(QStringLiteral("r.pdf")), QDateTime(),
                                  ProgramDrills())
                 .ok)
            return 2;
    }
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write(cairoAtStart ? "cairo=1\n" : "cairo=0\n");
    return 0;
}

void BM_StartThenExit(benchmark::State& state)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList arguments{state.range(0) ? QStringLiteral("--child-report") : QStringLiteral("--child-start")};
    bool cairoAtStart = false;
    for (auto _ : state) {
        QProcess child;
        child.start(self, arguments);
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            state.SkipWithError("the child failed");
            break;
        }
        cairoAtStart = cairoAtStart || child.readAllStandardOutput().contains("cairo=1");
    }
    state.counters["cairo_at_start"] = cairoAtStart ? 1 : 0;
    state.SetLabel(state.range(0) ? "start, then a report of 120" : "start only");
}
BENCHMARK(BM_StartThenExit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExamResultsPdf(benchmark::State& state)
{
    const QVector<RankedResult> results = ClassResults(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.pdf"));
    ExportExamResultsPdf(TheExam(), results, path, QDateTime(), ProgramDrills());   // the module loaded
    for (auto _ : state)
        if (!ExportExamResultsPdf(TheExam(), results, path, QDateTime(), ProgramDrills()).ok)
            state.SkipWithError("not written");
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_ExamResultsPdf)->Arg(40)->Arg(120)->Unit(benchmark::kMillisecond);

// The same class's CSV beside it, the other file the results page writes.
void BM_ExamResultsCsv(benchmark::State& state)
{
    const QVector<RankedResult> results = ClassResults(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.csv"));
    for (auto _ : state)
        if (!ExportExamResultsCsv(TheExam(), results, path).ok)
            state.SkipWithError("not written");
}
BENCHMARK(BM_ExamResultsCsv)->Arg(120)->Unit(benchmark::kMillisecond);

void BM_AccountSlipsPdf(benchmark::State& state)
{
    QVector<AccountSlip> slips;
    for (int i = 0; i < state.range(0); ++i)
        slips << AccountSlip{QStringLiteral("会计一班"), QStringLiteral("学生%1").arg(i + 1),
                             QStringLiteral("2026%1").arg(i + 1, 3, 10, QLatin1Char('0')), QStringLiteral("k7Pq9x2m")};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.pdf"));
    for (auto _ : state)
        if (!WriteAccountSlipsPdf(slips, QStringLiteral("Keyvora 账号"), path).ok)
            state.SkipWithError("not written");
}
BENCHMARK(BM_AccountSlipsPdf)->Arg(50)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--child-start") == 0 || std::strcmp(argv[1], "--child-report") == 0)) {
        int childArgc = 1;
        return Child(childArgc, argv, std::strcmp(argv[1], "--child-report") == 0);
    }
    BenchApplication app(argc, argv);
    UsePdfModule(ModulePath());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
