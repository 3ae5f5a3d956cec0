// The class server against the practice file, side by side in one run, as medians of
// interleaved rounds:
//   record   recording a session at 再见: what the student waits for (the session kept in
//            the outbox) and the time until the server holds it, against the file's insert;
//   load     60 trainers, each with its own connection, recording 200 sessions at once:
//            every row present once, and the 99th percentile of a recording;
//   open     the history viewer and the statistics window opened on 160,000 rows (40
//            classes × 40 students × 100 sessions), server against file;
//   logins   600 students each logging in as themselves (SCRAM) and recording a session,
//            against the same work on one shared login;
//   overview the teacher's class overview reading one class of 40 (its dated sessions with
//            their figures, and its keys) from 160,000 rows through the console's store, against
//            the statements it ran before on coalesce(班级, ''), which no index serves; both
//            engines, with each engine's plan of the new statement;
//   board    an exam's live board fed by 60 trainers, each with its own connection, reporting
//            twice a second: the time from a report's sending to its arrival at the board, and
//            a report's round trip against a bare `SELECT 1` on the same connections.
// Needs the administrator's connection string of a server to make a database on, in
// KEYVORA_TEST_SERVER (bench/run.sh server starts a throwaway one).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <QCoreApplication>
#include <QHash>
#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdio>
#include <thread>
#include <vector>

#include "ui/storage/class_server.h"
#include "store/store_links.h"
#include "store/database.h"
#include "store/exam_listener.h"
#include "store/exam_store.h"
#include "store/roster_store.h"
#include "store/history_store.h"
#include "store/outbox.h"
#include "store/practice_db.h"
#include "store/session_stats_store.h"
#include "tests/support/drill_names.h"
#include "tests/support/fakes.h"
#include "tests/support/test_server.h"
#include "ui/history/history_viewer.h"
#include "ui/stats/statistics_window.h"
#include "tests/support/session_recording.h"
#include "ui/storage/recording.h"
#include "ui/teacher/store_teacher_data.h"

namespace {

// Takes the samples by value, so sorting leaves the caller's vector untouched. It returns the
// element at size / 2, which for an even count is the upper of the two middle values (200 samples
// give index 100), and 0 when there are no samples.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
// Picks by nearest rank after sorting: index p × size, capped at the last element. For 12,000
// recordings and p = 0.99 that is index 11,880. For 5 samples, 0.99 × 5 = 4.95 truncates to 4, the
// largest.
double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}
// Returns the largest sample, or 0 when there are none, so a part in which every trainer failed
// still prints.
double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Builds a session's figures from i alone, so equal i gives equal figures on every engine. There
// are twelve keys, indexes 4 to 15, each with right = 50 + (i + k) mod 13 and wrong = (i + k) mod
// 3, and the totals are summed from them. For i = 0, key 4 gets 54 right and 1 wrong.
SessionStatistics Figures(int i)
{
    SessionStatistics s;
    for (int k = 4; k < 16; ++k) {
        s.keys[size_t(k)] = {50 + (i + k) % 13, (i + k) % 3};
        s.keystrokes += s.keys[size_t(k)].right + s.keys[size_t(k)].wrong;
        s.wrongKeystrokes += s.keys[size_t(k)].wrong;
    }
    s.workSeconds = 240 + i % 60;
    return s;
}

// Sets the context's class, user, drill and range that the recording reads. It returns counts that
// vary with n: right = 40 + n mod 7, so n = 10 gives 43.
SessionCounts Fill(TestContext& t, int n)
{
    t.state.gUserClass = QStringLiteral("会计1班");
    t.state.gUserName = QStringLiteral("学生%1").arg(n);
    t.state.gModuleName = DrillName::Ledger;
    t.state.gRangeName = QStringLiteral("随机");
    return {.right = int16_t(40 + n % 7), .score = 37.5f, .duration = QStringLiteral("4:58")};
}

// Converts elapsed nanoseconds to milliseconds as a double, keeping sub-millisecond detail.
double Ms(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Each round times the file insert and the outbox path back to back, so drift in the machine
// touches both series alike and their medians compare.
void Record(int rounds)
{
    TestServer server;
    // file records straight into the practice file; kept holds the outbox and passes sessions on
    // to the server as a logged-in student.
    TestContext file, kept;
    file.openPracticeDatabase();
    kept.openPracticeDatabase();
    kept.state.gUserClass = QStringLiteral("会计一班");
    kept.state.gUserName = QStringLiteral("王小明");
    // This is the student's connection, the one SendOutbox hands the kept sessions to.
    const Database app = server.student(kept.state.gUserClass, kept.state.gUserName);
    std::vector<double> local, outbox, arrived;
    for (int r = 0; r < rounds; ++r) {
        // Only the file context is filled here; the outbox session below is built from kept's own
        // state.
        const SessionCounts counts = Fill(file, r);
        QElapsedTimer timer;
        timer.start();
        RecordTestSession(file.ctx, counts, Figures(r));
        local.push_back(Ms(timer));

        // The student's wait with a server: the session kept in the outbox; then the worker's
        // part, until the server holds it.
        OutboxSession s{NewSessionId(), MakeHistoryRecord(ResultOfSession({}, kept.state, false), StudentOf(kept.state), QDate(2026, 3, 7)), Figures(r)};
        // restart() reads and resets the timer together, so each span is timed on its own.
        timer.restart();
        KeepInOutbox(kept.store.gConn, s);
        outbox.push_back(Ms(timer));
        timer.restart();
        SendOutbox(kept.store.gConn, app);
        // Arrival is counted from the start of the student's wait: the sending time plus the
        // outbox time just measured.
        arrived.push_back(Ms(timer) + outbox.back());
    }
    // Ratios are taken against the file insert's median, so 1 means as fast as the practice file.
    std::printf("record (%d interleaved rounds, ms)       median    worst   ratio of medians\n", rounds);
    std::printf("  practice file (insert)               %7.2f  %7.2f   1\n", Median(local), Worst(local));
    std::printf("  server: student waits (outbox)       %7.2f  %7.2f   %.2f\n", Median(outbox), Worst(outbox),
                Median(outbox) / Median(local));
    std::printf("  server: until the server holds it    %7.2f  %7.2f   %.2f\n", Median(arrived), Worst(arrived),
                Median(arrived) / Median(local));
}

// Starts all trainers together, each thread with its own connection and login. After the joins it
// checks on the server that every session landed exactly once, with its figures.
void Load(int trainers, int sessions)
{
    TestServer server;
    std::vector<QString> logins;   // each trainer's student, logged in as themselves
    for (int t = 0; t < trainers; ++t)
        logins.push_back(server.studentLogin(QStringLiteral("会计%1班").arg(t % 40), QStringLiteral("学生%1").arg(t)));
    // Each trainer has its own vector, written only by its own thread. Recordings are therefore
    // stored without a lock and merged after the joins.
    auto times = std::vector<std::vector<double>>(size_t(trainers));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    QElapsedTimer all;
    all.start();
    for (int t = 0; t < trainers; ++t) {
        // t is copied so each thread keeps its own index; the rest is shared by reference and
        // outlives the threads because they are joined below.
        threads.emplace_back([&, t] {
            // A DatabaseError from connect or from any SendSession ends that trainer's remaining
            // sessions and is counted once in failures.
            try {
                Database db;
                db.connect(logins[size_t(t)], 10);
                for (int i = 0; i < sessions; ++i) {
                    OutboxSession s;
                    s.id = NewSessionId();
                    s.record.userClass = QStringLiteral("会计%1班").arg(t % 40);
                    s.record.userName = QStringLiteral("学生%1").arg(t);
                    s.record.drillName = DrillName::Ledger;
                    s.record.recordedOn = QStringLiteral("03月07日");
                    s.statistics = Figures(i);
                    QElapsedTimer timer;
                    timer.start();
                    // Only the send is timed; building the session stays outside the span.
                    SendSession(db, s);
                    times[size_t(t)].push_back(Ms(timer));
                }
            } catch (const DatabaseError& e) {
                std::fprintf(stderr, "trainer %d: %s\n", t, e.what());
                ++failures;
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    // Wall time of the whole load, from before the first thread to after the last join; it is used
    // for the sessions-per-second rate.
    const double seconds = Ms(all) / 1000;
    std::vector<double> every;
    for (const auto& v : times)
        every.insert(every.end(), v.begin(), v.end());
    const Database admin = server.admin();
    // The counts are read through the administrator's connection once all threads are done. With
    // 60 trainers × 200 sessions, rows must be 12,000, with as many distinct session ids and as
    // many 会话统计 rows. A duplicated or lost row prints WRONG.
    const int rows = admin.query(QStringLiteral("SELECT count(*) FROM 历史记录")).rows[0][0].toInt();
    const int ids = admin.query(QStringLiteral("SELECT count(DISTINCT 会话号) FROM 历史记录")).rows[0][0].toInt();
    const int figures = admin.query(QStringLiteral("SELECT count(*) FROM 会话统计")).rows[0][0].toInt();
    std::printf("load: %d trainers x %d sessions in %.1f s (%.0f sessions/s), %d failed trainers\n", trainers,
                sessions, seconds, double(every.size()) / seconds, failures.load());
    std::printf("  rows %d of %d, distinct ids %d, with figures %d: %s\n", rows, trainers * sessions, ids, figures,
                rows == trainers * sessions && ids == rows && figures == rows ? "every row present once" : "WRONG");
    std::printf("  recording ms: median %.2f, p99 %.2f, worst %.2f\n", Median(every), Percentile(every, 0.99),
                Worst(every));
}

// A school's 600 students each logging in (SCRAM, a connection of their own made for the
// purpose and let go) and recording one session, `workers` at a time; against the same work
// where every trainer logs in as one shared account. Rounds interleaved; none may be refused.
void Logins(int students, int workers, int rounds)
{
    TestServer server;
    // Holds each student's login, indexed by student number; the shared pass uses entry 0 for
    // every session.
    std::vector<QString> own;
    for (int i = 0; i < students; ++i)
        own.push_back(server.studentLogin(QStringLiteral("会计%1班").arg(i % 40), QStringLiteral("学生%1").arg(i)));
    // The shared account is used by every worker at once: no per-student connection limit.
    server.admin().execute(QStringLiteral("ALTER ROLE \"%1\" CONNECTION LIMIT -1")
                               .arg(server.admin().query(QStringLiteral("SELECT 角色 FROM 账号 WHERE 姓名 = '学生0'"))
                                        .rows.value(0).value(0).toString()));
    // Runs one pass over all students with `workers` threads; when shared is true, who is 0 for
    // every session. It returns the pass's wall seconds and how many connections or sends failed.
    const auto run = [&](bool shared, std::vector<double>& times) {
        // next is a work counter. Each worker claims the next index with a post-increment, so
        // every student from 0 to students − 1 is taken by exactly one worker.
        std::atomic<int> next{0}, refused{0};
        std::mutex lock;
        QElapsedTimer all;
        all.start();
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([&] {
                for (int i = next++; i < students; i = next++) {
                    // In the shared pass every session logs in as 学生0 and is recorded under that
                    // student's name and class.
                    const int who = shared ? 0 : i;
                    OutboxSession s;
                    s.id = NewSessionId();
                    s.record.userClass = QStringLiteral("会计%1班").arg(who % 40);
                    s.record.userName = QStringLiteral("学生%1").arg(who);
                    s.record.drillName = DrillName::Ledger;
                    s.record.recordedOn = QStringLiteral("03月07日");
                    // Figures follow i rather than who, so both passes send the same figures.
                    s.statistics = Figures(i);
                    QElapsedTimer timer;
                    // The timed span covers making the connection, the login and the send. It also
                    // covers db leaving the try block, because the time is read after it.
                    timer.start();
                    try {
                        Database db;
                        db.connect(own[size_t(who)], 10);
                        SendSession(db, s);
                    } catch (const DatabaseError& e) {
                        std::fprintf(stderr, "student %d: %s\n", i, e.what());
                        ++refused;
                        // A refused attempt is counted but not timed, so the medians describe
                        // successful logins only.
                        continue;
                    }
                    // times is shared by all workers, so each push happens under the mutex.
                    std::lock_guard<std::mutex> guard(lock);
                    times.push_back(Ms(timer));
                }
            });
        for (std::thread& th : threads)
            th.join();
        return std::pair{Ms(all) / 1000, refused.load()};
    };
    std::vector<double> ownTimes, sharedTimes;
    double ownSeconds = 0, sharedSeconds = 0;
    int ownRefused = 0, sharedRefused = 0;
    // Own and shared passes alternate within each round. Times from all rounds pool into one
    // vector per mode, seconds keep the slowest round, and refusals add up.
    for (int r = 0; r < rounds; ++r) {
        const auto [s1, f1] = run(false, ownTimes);
        const auto [s2, f2] = run(true, sharedTimes);
        ownSeconds = std::max(ownSeconds, s1);
        sharedSeconds = std::max(sharedSeconds, s2);
        ownRefused += f1;
        sharedRefused += f2;
    }
    std::printf("logins: %d students x %d interleaved rounds, %d at a time, each a new connection + one session\n",
                students, rounds, workers);
    std::printf("  own login per student   median %.2f ms, p99 %.2f ms, slowest round %.1f s, refused %d\n",
                Median(ownTimes), Percentile(ownTimes, 0.99), ownSeconds, ownRefused);
    std::printf("  one shared login        median %.2f ms, p99 %.2f ms, slowest round %.1f s, refused %d\n",
                Median(sharedTimes), Percentile(sharedTimes, 0.99), sharedSeconds, sharedRefused);
    // A ratio above 1 means logging in as oneself costs more than the shared login.
    std::printf("  ratio of medians %.2f, of p99 %.2f\n", Median(ownTimes) / Median(sharedTimes),
                Percentile(ownTimes, 0.99) / Percentile(sharedTimes, 0.99));
}

// Returns milliseconds on the steady clock since its epoch. Every thread reads the same clock, so
// a send time taken on a trainer's thread and an arrival time taken on the main thread can be
// subtracted.
double SteadyMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Trainers report to the teacher's board at two a second while the main thread runs the event loop
// that delivers the board's notifications. Each arrival is matched to its send time by student
// name and sequence.
void Board(int trainers, int reportsEach)
{
    TestServer server;
    const Database app = server.teacher();
    std::vector<QString> logins;
    for (int t = 0; t < trainers; ++t)
        logins.push_back(server.studentLogin(QStringLiteral("会计一班"), QStringLiteral("学生%1").arg(t)));
    Exam exam;
    exam.name = QStringLiteral("测验");
    exam.userClass = QStringLiteral("会计一班");
    exam.drillName = DrillName::Ledger;
    exam.settings.minutes = 10;
    // The exam is saved and opened through the teacher's connection before any trainer begins an
    // attempt.
    const qint64 id = SaveExam(app, QStringLiteral("t"), exam, {});
    OpenExam(app, QStringLiteral("t"), id, {});

    // The listener uses the teacher's connection string, separately from app.
    ExamListener board(server.teacherConninfo);
    std::mutex lock;
    QHash<QString, double> sentAt;   // "name/sequence" -> when it was sent
    std::vector<double> latencies;
    // The lock guards sentAt and latencies against the trainer threads. A report with no recorded
    // send time adds nothing.
    QObject::connect(&board, &ExamListener::progressReported, [&](const ProgressReport& r) {
        const double now = SteadyMs();
        std::lock_guard<std::mutex> guard(lock);
        const auto it = sentAt.constFind(r.userName + QLatin1Char('/') + QString::number(r.sequence));
        if (it != sentAt.constEnd())
            latencies.push_back(now - *it);
    });
    // Per-trainer vectors again, each written only by its own thread.
    auto reportTimes = std::vector<std::vector<double>>(size_t(trainers));
    auto pingTimes = std::vector<std::vector<double>>(size_t(trainers));
    // done counts trainers that have finished, including those that threw, so a trainer that
    // failed still counts as done.
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < trainers; ++t) {
        threads.emplace_back([&, t] {
            try {
                Database db;
                db.connect(logins[size_t(t)], 10);
                const QString name = QStringLiteral("学生%1").arg(t);
                BeginExamAttempt(db, id, QStringLiteral("会计一班"), name, {});
                // Spread over the half second, as sixty students do not start at once.
                std::this_thread::sleep_for(std::chrono::milliseconds(500 * t / trainers));
                for (int i = 1; i <= reportsEach; ++i) {
                    // i is the report's sequence, from 1 to reportsEach, and forms part of the key
                    // the board's handler looks up.
                    ProgressReport r{id, QStringLiteral("会计一班"), name, 1, i, false, i * 10, 0, i * 0.5, 600 - i * 0.5, 0};
                    const double start = SteadyMs();
                    {
                        std::lock_guard<std::mutex> guard(lock);
                        sentAt.insert(name + QLatin1Char('/') + QString::number(i), start);
                    }
                    ReportExamProgress(db, r);
                    reportTimes[size_t(t)].push_back(SteadyMs() - start);
                    // A bare SELECT 1 follows on the same connection, giving the report's round
                    // trip a baseline under the same load.
                    const double ping = SteadyMs();
                    db.query(QStringLiteral("SELECT 1"));
                    pingTimes[size_t(t)].push_back(SteadyMs() - ping);
                    // Sleeps out what is left of the 500 ms slot counted from start. If a report
                    // plus its ping took longer than 500 ms, the next report goes at once, with no
                    // catching up.
                    const double next = start + 500 - SteadyMs();
                    if (next > 0)
                        std::this_thread::sleep_for(std::chrono::microseconds(qint64(next * 1000)));
                }
            } catch (const DatabaseError& e) {
                std::fprintf(stderr, "trainer %d: %s\n", t, e.what());
            }
            ++done;
        });
    }
    const size_t expected = size_t(trainers) * size_t(reportsEach);
    QElapsedTimer waited;
    waited.start();
    // The main thread pumps events in slices of up to 20 ms so the listener can deliver. It stops
    // when all trainers are done and every report has arrived, or after reportsEach / 2 + 30
    // seconds; for 40 reports that is 50 s, the 20 s of reporting plus slack.
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::lock_guard<std::mutex> guard(lock);
        if ((done == trainers && latencies.size() >= expected) || waited.elapsed() > (reportsEach / 2 + 30) * 1000)
            break;
    }
    // Threads are joined after the wait, which may end on its time limit before every thread has
    // returned.
    for (std::thread& th : threads)
        th.join();
    std::vector<double> reports, pings;
    for (int t = 0; t < trainers; ++t) {
        reports.insert(reports.end(), reportTimes[size_t(t)].begin(), reportTimes[size_t(t)].end());
        pings.insert(pings.end(), pingTimes[size_t(t)].begin(), pingTimes[size_t(t)].end());
    }
    // The arrived figure is the number of matched latencies, so reports that were lost or
    // unmatched show as a shortfall from trainers × reportsEach.
    std::printf("board: %d trainers x %d reports at 2/s: %zu of %zu arrived\n", trainers, reportsEach,
                latencies.size(), expected);
    std::printf("  report to board ms: median %.2f, p99 %.2f, worst %.2f\n", Median(latencies),
                Percentile(latencies, 0.99), Worst(latencies));
    std::printf("  a report's round trip ms: median %.2f against SELECT 1 %.2f (ratio %.2f)\n", Median(reports),
                Median(pings), Median(reports) / Median(pings));
}

// 40 classes x 40 students x 100 sessions, each with its figures (ten keys), on both
// engines alike: the file row by row, the server in three statements.
void FillHistory(const Database& db)
{
    // Template for the server's drill column. arg fills %1 with the series variable and %2, %3
    // with the two drill names. "% 2" has a space, so it is not a placeholder and stays the
    // modulo; odd i therefore gets Ledger, as in the file loop.
    const QString drill = QStringLiteral("CASE WHEN %1 % 2 = 1 THEN '%2' ELSE '%3' END");
    // The server takes all 160,000 rows as one INSERT from the cross product of three series (40 ×
    // 40 × 100). It is ordered so that row order follows class, student and session, as the file
    // loop writes them.
    if (db.isServer()) {
        db.execute(QStringLiteral("INSERT INTO 历史记录 (班级, 姓名, 考试形式, 模块, 考试范围, 考试难度, 整数位数, 小数位数, "
                                  "记录时间, 持续时间, 对, 错, 成绩) SELECT '会计' || c || '班', '学生' || c || '_' || s, ") +
                   drill.arg(QStringLiteral("i"), DrillName::Ledger, DrillName::Mole) +
                   QStringLiteral(", '练习', '随机', '第1关', 0, 9, '03月07日', '4:58', 40, 2, 37.5 FROM generate_series(0, 39) c, "
                                  "generate_series(0, 39) s, generate_series(0, 99) i ORDER BY c, s, i"));
    } else {
        // The file path appends one row at a time inside a single transaction.
        InTransaction(db, [&] {
            for (int c = 0; c < 40; ++c)
                for (int s = 0; s < 40; ++s)
                    for (int i = 0; i < 100; ++i)
                        AppendHistory(db, HistoryRecord{QStringLiteral("会计%1班").arg(c),
                                                        QStringLiteral("学生%1_%2").arg(c).arg(s),
                                                        i % 2 ? DrillName::Ledger : DrillName::Mole,
                                                        QStringLiteral("练习"), QStringLiteral("随机"),
                                                        QStringLiteral("第1关"), 0, 9, QStringLiteral("03月07日"),
                                                        QStringLiteral("4:58"), 40, 2, 37.5});
        });
    }
    // On both engines this adds one 会话统计 row per history row, then ten 按键统计 rows per history row
    // with keys '0' to '9'. That makes 1,600,000 key rows in all, joined to history by rowid.
    InTransaction(db, [&] {
        db.execute(QStringLiteral("INSERT INTO 会话统计 (历史序号, 击键数, 错键数, 练习秒数, 每小时击键, 正确率) "
                                  "SELECT rowid, 600, 20, 300, 7200, 96.7 FROM 历史记录"));
        for (int k = 0; k < 10; ++k)
            db.execute(QStringLiteral("INSERT INTO 按键统计 (历史序号, 按键, 击键数, 错误数) "
                                      "SELECT rowid, '%1', 55, 1 FROM 历史记录").arg(k));
    });
}

// Fills the practice file and the server alike, then times the history viewer and the statistics
// window on each, alternating engines within every round.
void Open(int rounds)
{
    TestServer server;
    TestContext file, onServer;
    file.openPracticeDatabase();
    onServer.openPracticeDatabase();
    // This context's connection is swapped for the server administrator's, so the same windows
    // read the server instead of the file.
    onServer.store.gConn = server.admin();
    QElapsedTimer fill;
    fill.start();
    FillHistory(file.store.gConn);
    FillHistory(onServer.store.gConn);
    std::printf("open: 160,000 rows written to both in %.0f s\n", Ms(fill) / 1000);
    for (TestContext* t : {&file, &onServer}) {
        // 学生7_7 of 会计7班 exists in the filled data, with its 100 sessions.
        t->state.gUserClass = QStringLiteral("会计7班");
        t->state.gUserName = QStringLiteral("学生7_7");
    }
    std::vector<double> historyFile, historyServer, statsFile, statsServer;
    QWidget mainWindow;
    // As the benchmarks of the two windows do: built, shown, the first screen laid out and painted.
    const auto time = [&](TestContext& t, bool history) {
        QElapsedTimer timer;
        timer.start();
        if (history) {
            HistoryViewer viewer(t.ctx, &mainWindow);
            viewer.show();
            QApplication::processEvents();
            viewer.grab();
        } else {
            StatisticsWindow window(t.ctx, nullptr);
            window.show();
            QApplication::processEvents();
            window.grab();
        }
        return Ms(timer);
    };
    // The order in each round is: history on file, history on server, statistics on file,
    // statistics on server.
    for (int r = 0; r < rounds; ++r) {
        historyFile.push_back(time(file, true));
        historyServer.push_back(time(onServer, true));
        statsFile.push_back(time(file, false));
        statsServer.push_back(time(onServer, false));
    }
    std::printf("open (%d interleaved rounds, ms)   file median  server median  ratio\n", rounds);
    std::printf("  history viewer                 %9.1f  %13.1f  %.2f\n", Median(historyFile), Median(historyServer),
                Median(historyServer) / Median(historyFile));
    std::printf("  statistics window              %9.1f  %13.1f  %.2f\n", Median(statsFile), Median(statsServer),
                Median(statsServer) / Median(statsFile));
}

// The overview's statements as they were before the class was matched as 班级 = ?.
const QString kSessionsBefore = QStringLiteral(
    "SELECT h.rowid, coalesce(h.班级, ''), coalesce(h.姓名, ''), h.记录时间, h.持续时间, s.击键数, s.错键数, s.练习秒数 "
    "FROM 历史记录 h LEFT JOIN 会话统计 s ON s.历史序号 = h.rowid WHERE coalesce(h.班级, '') = ? "
    "AND coalesce(h.记录时间, '') <> ''");
// Like kSessionsBefore, this matches the class through coalesce, which wraps the column. GROUP BY
// folds the key rows into one sum per key.
const QString kKeysBefore = QStringLiteral("SELECT k.按键, sum(k.击键数), sum(k.错误数) FROM 按键统计 k JOIN 历史记录 h "
                                           "ON h.rowid = k.历史序号 WHERE coalesce(h.班级, '') = ? GROUP BY k.按键");

// Fills both engines with the same 160,000 rows, then compares reading one class with the old
// statements against reading it through the console's store. It finishes by printing each engine's
// plan for the store's keys query.
void Overview(int rounds)
{
    TestServer server;
    TestContext file;
    file.openPracticeDatabase();
    const Database& fileDb = file.store.gConn;
    const Database serverDb = server.admin();
    QElapsedTimer fill;
    fill.start();
    FillHistory(fileDb);
    FillHistory(serverDb);
    // ANALYZE runs on each engine so the planners work from statistics of the filled tables.
    serverDb.execute(QStringLiteral("ANALYZE"));
    fileDb.execute(QStringLiteral("ANALYZE"));
    std::printf("overview: 160,000 rows written to both in %.0f s\n", Ms(fill) / 1000);
    // 会计7班 holds 40 students × 100 sessions, the 4,000 rows that both readers must return.
    const QString cls = QStringLiteral("会计7班");
    FakeClock clock;
    // Every reader adds values into sink, and sink is tested at the end, so no read counts as
    // unused.
    int64_t sink = 0;
    // The same work on each row as the console's store does.
    const auto before = [&](const Database& db) {
        QElapsedTimer timer;
        timer.start();
        int n = 0;
        db.queryEach(kSessionsBefore, {cls}, [&](const Row& r) {
            OverviewSession s;
            s.row = r.at(0).toLongLong();
            s.userClass = r.at(1).toString();
            s.userName = r.at(2).toString();
            s.recordedOn = r.at(3).toString();
            s.keystrokes = r.at(5).toLongLong();
            s.wrongKeystrokes = r.at(6).toLongLong();
            s.workSeconds = r.at(7).toDouble();
            sink += s.keystrokes;
            ++n;
            return true;
        });
        db.queryEach(kKeysBefore, {cls}, [&](const Row& r) {
            sink += r.at(1).toLongLong();
            return true;
        });
        // Any count other than 4,000 sessions is reported on stderr; the timing is kept all the
        // same.
        if (n != 4000)
            std::fprintf(stderr, "before: %d sessions\n", n);
        return Ms(timer);
    };
    // The store is built inside the timed span, so its construction counts toward the after time.
    const auto after = [&](const Database& db) {
        QElapsedTimer timer;
        timer.start();
        StoreTeacherData data(db, QString(), clock);
        int n = 0;
        data.readClassSessions(cls, [&](const OverviewSession& s) {
            sink += s.keystrokes;
            ++n;
        });
        // Reads the class's key counts and keeps the first entry's total in sink.
        sink += data.classKeyCounts(cls)[0].pressed;
        if (n != 4000)
            std::fprintf(stderr, "after: %d sessions\n", n);
        return Ms(timer);
    };
    std::vector<double> fileBefore, fileAfter, serverBefore, serverAfter;
    // Each round runs old then new on the file, then old then new on the server.
    for (int r = 0; r < rounds; ++r) {
        fileBefore.push_back(before(fileDb));
        fileAfter.push_back(after(fileDb));
        serverBefore.push_back(before(serverDb));
        serverAfter.push_back(after(serverDb));
    }
    std::printf("overview (%d interleaved rounds, ms)  before median  after median  after/before\n", rounds);
    std::printf("  practice file                      %9.1f  %12.1f  %.3f\n", Median(fileBefore), Median(fileAfter),
                Median(fileAfter) / Median(fileBefore));
    std::printf("  class server                       %9.1f  %12.1f  %.3f\n", Median(serverBefore), Median(serverAfter),
                Median(serverAfter) / Median(serverBefore));
    // The plans of the store's statements now (as StoreTeacherData writes them for each engine).
    const QString keysOnFile = QStringLiteral(
        "SELECT k.按键, sum(k.击键数) FROM 历史记录 h INNER JOIN 按键统计 k ON k.历史序号 = h.rowid "
        "WHERE h.班级 = '会计7班' GROUP BY k.按键");
    // On the server the key rows come from a LATERAL subquery per history row. OFFSET 0 is the
    // well-known way to keep PostgreSQL from flattening that subquery into a plain join. The class
    // is written in as a literal because EXPLAIN runs here without parameters.
    const QString keysOnServer = QStringLiteral(
        "SELECT k.按键, sum(k.击键数) FROM 历史记录 h INNER JOIN LATERAL (SELECT 按键, 击键数 FROM 按键统计 "
        "WHERE 历史序号 = h.rowid OFFSET 0) k ON true WHERE h.班级 = '会计7班' GROUP BY k.按键");
    std::printf("  plan of the keys' read on the file:\n");
    // SQLite's EXPLAIN QUERY PLAN returns id, parent, notused and detail; column 3 is the detail
    // text.
    fileDb.queryEach(QStringLiteral("EXPLAIN QUERY PLAN ") + keysOnFile, {}, [](const Row& r) {
        std::printf("    %s\n", qPrintable(r.value(3).toString()));
        return true;
    });
    std::printf("  plan of the keys' read on the server:\n");
    // PostgreSQL's EXPLAIN returns one text column, with one plan line per row.
    serverDb.queryEach(QStringLiteral("EXPLAIN ") + keysOnServer, {}, [](const Row& r) {
        std::printf("    %s\n", qPrintable(r.value(0).toString()));
        return true;
    });
    // The test only reads sink so that it counts as used; any value would do.
    if (sink == 42)
        std::printf("\n");
}

}   // namespace

int main(int argc, char** argv)
{
    // A QApplication rather than a core application, because Open builds widgets. The run stops
    // with status 1 when no server is configured.
    QApplication app(argc, argv);
    if (TestServer::adminConninfo().isEmpty()) {
        std::fprintf(stderr, "KEYVORA_TEST_SERVER is not set: run bench/run.sh server\n");
        return 1;
    }
    // The first argument picks one part by name, with all as the default. In all, the parts run in
    // the order below.
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    try {
        if (what == QLatin1String("all") || what == QLatin1String("record"))
            Record(200);
        if (what == QLatin1String("all") || what == QLatin1String("load"))
            Load(60, 200);
        if (what == QLatin1String("all") || what == QLatin1String("open"))
            Open(7);
        if (what == QLatin1String("all") || what == QLatin1String("overview"))
            Overview(9);
        if (what == QLatin1String("all") || what == QLatin1String("board"))
            Board(60, 40);
        if (what == QLatin1String("all") || what == QLatin1String("logins"))
            Logins(600, 20, 2);
    } catch (const DatabaseError& e) {
        // A DatabaseError from any part ends the whole run with status 1, skipping the parts after
        // it.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
