// The statistics window on a practice database of 1,000, 10,000 and 100,000 recorded
// sessions, each with its keystroke figures and per-key rows (40 students in two classes,
// the five drills in turn): the time to build, load and paint it for the logged-in student;
// showing another student; and exporting a whole class to CSV.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <map>
#include <memory>

#include "store/database.h"
#include "store/store_links.h"
#include "store/history_store.h"
#include "store/practice_db.h"
#include "store/practice_schema.h"
#include "store/session_stats_store.h"
#include "tests/support/fakes.h"
#include "ui/stats/statistics_export.h"
#include "ui/stats/statistics_window.h"
#include "support/widget_bench.h"

namespace {

const QStringList kDrills{DrillName::Mole, DrillName::Penguin, DrillName::Ledger, DrillName::Comprehensive,
                          DrillName::Voucher};

QString classOf(int student) { return student < 20 ? QStringLiteral("会计一班") : QStringLiteral("会计二班"); }
QString nameOf(int student) { return QStringLiteral("学生%1").arg(student); }

// One session's figures: about 600 keystrokes over the eleven keys a figure uses, a few
// of them wrong, in about five minutes of work.
SessionStatistics figuresFor(int i)
{
    SessionStatistics s;
    static const PadKey used[] = {PadKey::Zero, PadKey::One,  PadKey::Two,  PadKey::Three, PadKey::Four, PadKey::Five,
                                  PadKey::Six,  PadKey::Seven, PadKey::Eight, PadKey::Nine, PadKey::Point};
    for (const PadKey k : used) {
        KeyTally& t = s.keys[size_t(k)];
        t.right = 50 + (i * 7 + int(k)) % 13;
        t.wrong = (i + int(k)) % 4;
        s.keystrokes += t.right + t.wrong;
        s.wrongKeystrokes += t.wrong;
    }
    s.workSeconds = 240 + i % 120;
    return s;
}

// One practice database per size, filled once and kept open for every run of that size.
TestContext& contextWithSessions(int sessions)
{
    static std::map<int, std::unique_ptr<TestContext>> contexts;
    auto& slot = contexts[sessions];
    if (!slot) {
        slot = std::make_unique<TestContext>();
        SessionState& s = slot->state;
        QDir().mkpath(slot->dir.path() + QStringLiteral("/db"));
        CreatePracticeDatabase(s.gDbPath, s.gDbPassword);
        slot->store.gConn.open(s.gDbPath, s.gDbPassword);
        InTransaction(slot->store.gConn, [&] {
            for (int i = 0; i < sessions; ++i) {
                const int student = i % 40;
                HistoryRecord r{classOf(student), nameOf(student), kDrills[(i / 40) % 5], QStringLiteral("练习"),
                                QStringLiteral("随机"), QStringLiteral("第1关"), 0, 9, QStringLiteral("03月07日"),
                                QStringLiteral("4:58"), 40, 2, 37.5};
                AppendSessionStatistics(slot->store.gConn, AppendHistory(slot->store.gConn, r), figuresFor(i));
            }
        });
        s.gUserClass = classOf(7);
        s.gUserName = nameOf(7);
    }
    return *slot;
}

void BM_OpenStatisticsWindow(benchmark::State& state)
{
    const int sessions = static_cast<int>(state.range(0));
    TestContext& t = contextWithSessions(sessions);
    for (auto _ : state) {
        StatisticsWindow window(t.ctx, nullptr);
        window.show();
        QApplication::processEvents();   // lay out and paint charts and keypad
        benchmark::DoNotOptimize(window.grab());
        if (window.shownSummary().sessions.size() != sessions / 40 / 5)
            state.SkipWithError("the window did not show the student's sessions of their last drill");
    }
    state.counters["sessions"] = sessions;
}
BENCHMARK(BM_OpenStatisticsWindow)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ShowAnotherStudent(benchmark::State& state)
{
    TestContext& t = contextWithSessions(static_cast<int>(state.range(0)));
    StatisticsWindow window(t.ctx, nullptr);
    window.show();
    QApplication::processEvents();
    int student = 0;
    for (auto _ : state) {
        student = (student + 1) % 40;
        window.showStudent({classOf(student), nameOf(student)});
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(BM_ShowAnotherStudent)->Arg(100000)->Unit(benchmark::kMillisecond);

// The reads the window makes, one by one.
void BM_ReadStudents(benchmark::State& state)
{
    TestContext& t = contextWithSessions(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadStudents(t.store.gConn));
}
BENCHMARK(BM_ReadStudents)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadStudentSessions(benchmark::State& state)
{
    TestContext& t = contextWithSessions(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadStudentSessions(t.store.gConn, {classOf(7), nameOf(7)}, DrillName::Voucher));
}
BENCHMARK(BM_ReadStudentSessions)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadStudentKeys(benchmark::State& state)
{
    TestContext& t = contextWithSessions(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int64_t n = 0;
        ReadStudentKeys(t.store.gConn, {classOf(7), nameOf(7)}, DrillName::Voucher,
                        [&](HistoryRowKey, PadKey, int64_t pressed, int64_t) { n += pressed; });
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadStudentKeys)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ExportClassCsv(benchmark::State& state)
{
    TestContext& t = contextWithSessions(static_cast<int>(state.range(0)));
    const QString path = t.dir.filePath(QStringLiteral("全班.csv"));
    int rows = 0;
    for (auto _ : state) {
        const ExportOutcome outcome = ExportHistoryCsv(t.store.gConn, {classOf(0), std::nullopt}, path);
        if (!outcome.ok)
            state.SkipWithError("the export failed");
        rows = outcome.rows;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ExportClassCsv)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first opening of a file made before the statistics: its schema is brought up to date
// once, the two statistics tables and the student index among it (the index sorts every
// history row); the time opening takes anyway (deriving the key) is left out.
void BM_AddStatisticsToOlderFile(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    TestContext t;
    const QString older = t.dir.filePath(QStringLiteral("older.vqd"));
    {
        Database db;
        db.create(older, t.state.gDbPassword);
        InTransaction(db, [&] {
            db.execute(QStringLiteral("CREATE TABLE 历史记录 (班级 TEXT, 姓名 TEXT, 考试形式 TEXT, 模块 TEXT, 考试范围 TEXT, "
                                      "考试难度 TEXT, 整数位数 INTEGER, 小数位数 INTEGER, 记录时间 TEXT, 持续时间 TEXT, "
                                      "对 INTEGER, 错 INTEGER, 成绩 REAL)"));
            for (int i = 0; i < rows; ++i)
                AppendHistory(db, {classOf(i % 40), nameOf(i % 40), kDrills[(i / 40) % 5], QStringLiteral("练习"),
                                   QStringLiteral("随机"), QStringLiteral("第1关"), 0, 9, QStringLiteral("03月07日"),
                                   QStringLiteral("4:58"), 40, 2, 37.5});
        });
    }
    const QString copy = t.dir.filePath(QStringLiteral("copy.vqd"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(older, copy);
        Database db;
        db.open(copy, t.state.gDbPassword);
        state.ResumeTiming();
        EnsurePracticeSchema(db);
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_AddStatisticsToOlderFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}   // namespace

KEYVORA_WIDGET_BENCHMARK_MAIN()
