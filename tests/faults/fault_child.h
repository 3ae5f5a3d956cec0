#pragma once
// The helper program of the fault tests: the trainer's own recording path (RecordHistory) and
// text import (ImportTextFile) on a real practice database, in a loop, printing a line after
// every write that has completed. A test kills it at random moments, or lets it crash itself
// at a chosen step of the file writes, or runs it on a full disk, and then looks at the file.
//
// A fault test program runs as this helper when its first argument is "--fault-child"
// (FAULT_TEST_MAIN below), so the helper is always built from the same sources as the test.
//
//   --fault-child history PROGRAM_DIR FIRST COUNT [CRASH_AT]
//   --fault-child import PROGRAM_DIR FIRST COUNT [CRASH_AT [FIGURES]]
//   --fault-child full-history WORK_DIR HOW    (a disk that fills up while rows are written)
//   --fault-child full-import WORK_DIR HOW     (a disk too full for the imported block)
//     HOW: "tmpfs" (a small file system of its own; "disk unavailable" when the system does
//     not let it mount one) or "limit" (a limit on the size of every file it writes)
//
// Printed, one line each: "done N" after write N completed, "ops K" (file writes counted),
// "message ICON TEXT" for every message the user would see, "disk tmpfs" or "disk limit"
// (how the disk was made full), "integrity TEXT" and "failures K" (after a full disk).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "core/app_context.h"
#include "core/clock.h"
#include "ui/storage/data_block_import.h"
#include "store/data_block_store.h"
#include "store/database.h"
#include "core/dialogs.h"
#include "store/practice_db.h"
#include "core/random.h"
#include "core/session_state.h"
#include "store/store_links.h"
#include "core/sound.h"
#include "core/text_format.h"
#include "ui/storage/practice_file.h"
#include "support/session_recording.h"
#include "ui/storage/recording.h"

namespace FaultChild {

inline const QString kPassword = QStringLiteral("fault-test-password");
inline const QString kOverwrittenTitle = QStringLiteral("覆盖");

// --- What the helper writes, so that a test knows exactly what each completed write holds ---

// History row n: the session record as a ledger session leaves it, and what the session
// counted.
inline SessionCounts FillSession(SessionState& s, int n)
{
    s.gUserClass = QStringLiteral("一班");
    s.gUserName = QStringLiteral("学生") + QString::number(n);
    s.gModuleName = QStringLiteral("台帐录入");
    s.gRangeName = QStringLiteral("随机");
    s.gLevel = 0;
    s.gIntDigits = static_cast<int16_t>(n % 8);
    s.gDecDigits = 2;
    return {.right = static_cast<int16_t>(n % 30000),
            .wrong = static_cast<int16_t>(n % 7),
            .score = static_cast<float>(n % 30000) + 0.5f,
            .duration = DurationText(n)};
}

// Import n: odd ones bring a new title, even ones overwrite the one block kOverwrittenTitle.
inline QString BlockTitle(int n)
{
    return n % 2 == 0 ? kOverwrittenTitle : QStringLiteral("块") + QString::number(n);
}

// `count` figures of version n, each followed by a blank, as the store keeps them.
inline QString BlockFigures(int n, int count)
{
    QString figures;
    for (int i = 0; i < count; ++i) {
        const qint64 whole = 100000 + (static_cast<qint64>(n) * 7919 + static_cast<qint64>(i) * 104729) % 900000;
        figures += QString::number(whole) + QLatin1Char('.') + QString::number(10 + (n + i) % 89) + QLatin1Char(' ');
    }
    return figures;
}

inline QByteArray BlockFile(int n, int count)
{
    return (BlockTitle(n) + QStringLiteral("\r\n2小数位_6整数位_") + QString::number(count) +
            QStringLiteral("数据个数\r\n") + BlockFigures(n, count) + QStringLiteral("\r\n"))
        .toUtf8();
}

inline QString DbPath(const QString& programDir) { return programDir + QStringLiteral("/db/StCkDb.vqd"); }

// --- Printing: straight to the pipe, so that a line printed is a line the test will read ---

inline void Say(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0 && errno != EINTR)
            std::_Exit(4);
        if (n > 0)
            done += n;
    }
}

class PrintingDialogs final : public Dialogs {
public:
    std::deque<bool> answers;   // to "overwrite?": yes unless told otherwise
    void message(const QString& text, const QString&, MessageIcon icon) override
    {
        QString flat = text;
        flat.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        Say(QStringLiteral("message %1 %2").arg(static_cast<int>(icon)).arg(flat));
    }
    bool ask(const QString&, const QString&, MessageIcon) override { return true; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

class SilentSound final : public SoundOutput {
public:
    void playWave(const QString&) override {}
    QString musicCommand(const QString&) override { return {}; }
};

// --- A file system layer under the database engine that counts every step that changes a
//     file (a write, a sync, a truncation, a removal) and kills the process at step N ---

struct CrashFile {
    sqlite3_file base;
    sqlite3_file* real;   // the engine's own file, right after this one
};

struct CrashVfs {
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    long crashAt = 0;   // 0: never
    long steps = 0;
    bool armed = false;
};

inline CrashVfs& Vfs()
{
    static CrashVfs v;
    return v;
}

// One step that changes a file is about to be taken.
inline void Step()
{
    CrashVfs& v = Vfs();
    if (!v.armed)
        return;
    ++v.steps;
    if (v.crashAt > 0 && v.steps == v.crashAt)
        ::raise(SIGKILL);   // as a power-less crash: nothing of this step is done
}

inline sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<CrashFile*>(f)->real; }

inline int xClose(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
inline int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), p, n, o); }
inline int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    Step();
    return Real(f)->pMethods->xWrite(Real(f), p, n, o);
}
inline int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    Step();
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
inline int xSync(sqlite3_file* f, int flags)
{
    Step();
    return Real(f)->pMethods->xSync(Real(f), flags);
}
inline int xFileSize(sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); }
inline int xLock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
inline int xUnlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
inline int xCheckReservedLock(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
inline int xFileControl(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
inline int xSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
inline int xDeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
inline int xShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p)
{
    return Real(f)->pMethods->xShmMap(Real(f), i, s, e, p);
}
inline int xShmLock(sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); }
inline void xShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
inline int xShmUnmap(sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); }
inline int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
inline int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

inline const sqlite3_io_methods* Methods(int version)
{
    static sqlite3_io_methods m[4];
    sqlite3_io_methods& mm = m[version];
    mm = sqlite3_io_methods{version, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
                            xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
                            version >= 2 ? xShmMap : nullptr, version >= 2 ? xShmLock : nullptr,
                            version >= 2 ? xShmBarrier : nullptr, version >= 2 ? xShmUnmap : nullptr,
                            version >= 3 ? xFetch : nullptr, version >= 3 ? xUnfetch : nullptr};
    return &mm;
}

inline int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    CrashFile* f = reinterpret_cast<CrashFile*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->base.pMethods = nullptr;
    const int rc = Vfs().real->xOpen(Vfs().real, name, f->real, flags, outFlags);
    if (f->real->pMethods)
        f->base.pMethods = Methods(std::min(f->real->pMethods->iVersion, 3));
    return rc;
}

inline int xDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    Step();   // removing the journal is the moment a change is committed
    return Vfs().real->xDelete(Vfs().real, name, syncDir);
}

// Puts the counting layer under every connection opened from now on.
inline void InstallCrashingVfs(long crashAt)
{
    CrashVfs& v = Vfs();
    v.real = sqlite3_vfs_find(nullptr);
    v.vfs = *v.real;
    v.vfs.iVersion = std::min(v.real->iVersion, 3);
    v.vfs.szOsFile = static_cast<int>(sizeof(CrashFile)) + v.real->szOsFile;
    v.vfs.zName = "keyvora-fault";
    v.vfs.xOpen = xOpen;
    v.vfs.xDelete = xDelete;
    v.crashAt = crashAt;
    sqlite3_vfs_register(&v.vfs, 1);
}

// --- The helper's runs ---

struct Services {
    SessionState state;
    StoreLinks store;
    SystemClock clock;
    StdRandom random{7};
    PrintingDialogs dialogs;
    SilentSound sound;
    AppContext ctx;
    explicit Services(const QString& programDir)
        : ctx{state, store, clock, random, dialogs, sound, programDir, [] { std::_Exit(5); }}
    {
        state.gDbPath = DbPath(programDir);
        state.gDbPassword = kPassword;
    }
};

inline int RunWrites(const QString& mode, const QString& programDir, int first, int count, long crashAt, int figures)
{
    InstallCrashingVfs(crashAt);
    Services s(programDir);
    if (!OpenPracticeDatabase(s.ctx))
        return 2;
    Vfs().armed = true;   // opening writes nothing; from here on every step is counted
    for (int n = first; n < first + count; ++n) {
        bool ok = false;
        if (mode == QLatin1String("history")) {
            ok = RecordTestSession(s.ctx, FillSession(s.state, n));
        } else {
            const QString path = programDir + QStringLiteral("/import-") + QString::number(n) + QStringLiteral(".txt");
            QFile file(path);   // written past the engine: not counted
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(BlockFile(n, figures)) < 0)
                return 3;
            file.close();
            ok = ImportTextFile(s.ctx, path);
        }
        if (!ok)
            return 3;
        Say(QStringLiteral("done ") + QString::number(n));
    }
    Say(QStringLiteral("ops ") + QString::number(Vfs().steps));
    return 0;
}

// --- A full disk: a small private file system when the system lets this process mount one,
//     otherwise a limit on the size of any file it writes ---

inline bool WriteTextFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// A mount namespace of this process alone, with a tmpfs of `bytes` over `folder`.
inline bool MountSmallDisk(const QString& folder, qint64 bytes)
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // Inside a namespace of our own this user is root, as far as mounting goes.
        WriteTextFile(QStringLiteral("/proc/self/setgroups"), QStringLiteral("deny"));
        if (!WriteTextFile(QStringLiteral("/proc/self/uid_map"), QStringLiteral("0 %1 1").arg(uid)) ||
            !WriteTextFile(QStringLiteral("/proc/self/gid_map"), QStringLiteral("0 %1 1").arg(gid)))
            return false;
    }
    // Mounts made here must not show up anywhere else.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const QByteArray options = "size=" + QByteArray::number(bytes);
    return ::mount("keyvora-full", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

// Only the soft limit, so that it can be lifted again without privileges.
inline void LimitFileSize(rlim_t bytes)
{
    // Past the limit a write fails with EFBIG instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = std::min(bytes, limit.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

inline QString Integrity(const QString& path)
{
    try {
        Database db;
        db.open(path, kPassword);
        const QueryResult r = db.query(QStringLiteral("PRAGMA integrity_check"));
        return r.rows.isEmpty() ? QStringLiteral("(none)") : r.rows[0][0].toString();
    } catch (const DatabaseError& e) {
        return QStringLiteral("cannot open: ") + e.message();
    }
}

// WORK_DIR holds "StCkDb.vqd" (the database to start from); the run leaves its database as
// "after.vqd" there. The database is worked on in WORK_DIR/disk/db.
inline int RunFullDisk(const QString& mode, const QString& workDir, const QString& how)
{
    const QString disk = workDir + QStringLiteral("/disk");
    const QString start = workDir + QStringLiteral("/StCkDb.vqd");
    const qint64 size = QFileInfo(start).size();
    // Room for the file and a little more: some dozens of history rows, and far less than
    // the imported block needs.
    const qint64 room = size + 48 * 1024;
    // The block to import is far larger than that; it lies outside the small disk.
    const QString bigFile = workDir + QStringLiteral("/big.txt");
    if (mode == QLatin1String("full-import") && !WriteTextFile(bigFile, QString::fromUtf8(BlockFile(1, 20000))))
        return 6;
    QDir().mkpath(disk);
    if (how == QLatin1String("tmpfs")) {
        if (!MountSmallDisk(disk, room)) {
            Say(QStringLiteral("disk unavailable"));
            return 0;
        }
        Say(QStringLiteral("disk tmpfs"));
    } else {
        Say(QStringLiteral("disk limit"));
        LimitFileSize(static_cast<rlim_t>(room));
    }
    QDir().mkpath(disk + QStringLiteral("/db"));
    if (!QFile::copy(start, DbPath(disk)))
        return 6;

    Services s(disk);
    if (!OpenPracticeDatabase(s.ctx))
        return 2;
    int failures = 0;
    if (mode == QLatin1String("full-history")) {
        // Rows until the disk is full, then two more tries: each is refused the same way.
        for (int n = 1; n <= 100000 && failures < 3; ++n) {
            if (RecordTestSession(s.ctx, FillSession(s.state, n)))
                Say(QStringLiteral("done ") + QString::number(n));
            else
                ++failures;
        }
    } else {
        if (!ImportTextFile(s.ctx, bigFile))
            ++failures;
    }
    s.store.gConn.close();
    Say(QStringLiteral("integrity ") + Integrity(DbPath(disk)));
    // For the test to look at: the file as this run left it (the limit on file size, if that
    // is what made the disk full, no longer matters for a file this size).
    LimitFileSize(RLIM_INFINITY);
    QFile::remove(workDir + QStringLiteral("/after.vqd"));
    if (!QFile::copy(DbPath(disk), workDir + QStringLiteral("/after.vqd")))
        return 6;
    Say(QStringLiteral("failures ") + QString::number(failures));
    return 0;
}

inline int Run(int argc, char** argv)
{
    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString mode = args.value(0);
    if (mode == QLatin1String("history") || mode == QLatin1String("import"))
        return RunWrites(mode, args.value(1), args.value(2).toInt(), args.value(3).toInt(), args.value(4).toLong(),
                         args.size() > 5 ? args.value(5).toInt() : 2000);
    if (mode == QLatin1String("full-history") || mode == QLatin1String("full-import"))
        return RunFullDisk(mode, args.value(1), args.value(2));
    return 64;
}

}   // namespace FaultChild

// main() of a fault test: the helper when asked, the tests otherwise.
#define FAULT_TEST_MAIN(TestObject)                                                    \
    int main(int argc, char** argv)                                                    \
    {                                                                                  \
        if (argc > 1 && std::strcmp(argv[1], "--fault-child") == 0)                    \
            return FaultChild::Run(argc, argv);                                        \
        QCoreApplication app(argc, argv);                                              \
        TestObject test;                                                               \
        return QTest::qExec(&test, argc, argv);                                        \
    }
