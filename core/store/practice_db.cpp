#include "core/store/practice_db.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app_context.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "core/store/class_server.h"
#include "core/store/exam_store.h"
#include "core/store/history_store.h"
#include "core/store/key_measures_store.h"
#include "core/store/outbox.h"
#include "core/store/roster_store.h"
#include "core/store/session_stats_store.h"
#include "core/session_state.h"
#include "core/text_format.h"

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// Puts what was written to `path` (a file or a folder's list of names) on the disk.
bool SyncToDisk(const QString& path, bool folder)
{
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Renames without ever replacing a file that is there already.
bool RenameNoReplace(const QString& from, const QString& to)
{
    if (::renameat2(AT_FDCWD, Native(from).constData(), AT_FDCWD, Native(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that kind of rename: a hard link refuses an existing name too.
    if (::link(Native(from).constData(), Native(to).constData()) != 0)
        return false;
    ::unlink(Native(from).constData());
    return true;
}

// "StCkDb.vqd.new-" + the process number: the name a database is built under.
QString BuildingPrefix(const QString& path) { return path + QStringLiteral(".new-"); }

void RemoveBuildingFiles(const QString& building)
{
    QFile::remove(building);
    QFile::remove(building + QStringLiteral("-journal"));
}

// Half-built files of an earlier set-up that was killed; those of a set-up still running
// (its process is alive) are left alone.
void RemoveLeftovers(const QString& path)
{
    const QFileInfo target(path);
    const QString prefix = target.fileName() + QStringLiteral(".new-");
    const QDir folder = target.dir();
    for (const QString& name : folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        bool ok = false;
        const qint64 pid = name.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)
            continue;
        QFile::remove(folder.filePath(name));
    }
}

// Takes every right of group and others away from a file or folder this user owns; the
// owner's own rights stay as they are, so a file made read-only on purpose stays so.
void MakePrivate(const QString& path)
{
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0 || st.st_uid != ::geteuid())
        return;
    const mode_t mode = st.st_mode & 07777;
    const mode_t privateMode = mode & ~static_cast<mode_t>(S_IRWXG | S_IRWXO);
    if (privateMode != mode)
        ::chmod(Native(path).constData(), privateMode);
}

}   // namespace

void CreatePracticeDatabase(const QString& path, const QString& key)
{
    if (QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("文件已存在：") + path);
    RemoveLeftovers(path);
    const QString building = BuildingPrefix(path) + QString::number(::getpid());
    RemoveBuildingFiles(building);
    try {
        {
            Database db;
            db.create(building, key);
            ::chmod(Native(building).constData(), S_IRUSR | S_IWUSR);
            InTransaction(db, [&] {
                CreateRosterTable(db);
                CreateHistoryTable(db);
                db.execute(QStringLiteral(
                    "CREATE TABLE 数据块 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 标题 TEXT, 数据块 TEXT, "
                    "密码 TEXT, 生成时间 TEXT, 小数位 INTEGER, 整数位 INTEGER, 个数 INTEGER)"));
                CreateSessionStatsTables(db);
                EnsureExamTables(db);
            });
        }
        if (!SyncToDisk(building, false))
            throw DatabaseError(QStringLiteral("无法把文件写到磁盘上：") + building);
        if (!RenameNoReplace(building, path)) {
            const int error = errno;
            throw DatabaseError((error == EEXIST ? QStringLiteral("文件已存在：") : QStringLiteral("无法改名为：")) + path);
        }
    } catch (...) {
        RemoveBuildingFiles(building);
        throw;
    }
    SyncToDisk(QFileInfo(path).path(), true);
}

namespace {

// The tables every window relies on. A file without them (say, a database of some other
// program under the same password) would fail at the first query instead of at start.
const QStringList& RequiredTables()
{
    static const QStringList tables{QStringLiteral("用户"), QStringLiteral("历史记录"), QStringLiteral("数据块")};
    return tables;
}

QStringList MissingTables(const Database& db)
{
    QStringList missing;
    for (const QString& table : RequiredTables()) {
        const QueryResult r = db.query(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
        if (r.rows.isEmpty() || r.rows[0][0].toInt() == 0)
            missing << table;
    }
    return missing;
}

// Whether a new file can be made in the folder: the engine needs that for its journal
// before any change is written. Asked of the folder itself, so that every cause counts (its
// rights, a read-only disk, an administrator's rules).
bool FolderIsWritable(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.keyvora-write-check-XXXXXX"));
    return probe.open();
}

}   // namespace

PreparedDatabase PreparePracticeDatabase(const QString& path, const QString& key)
{
    PreparedDatabase prepared;
    // The password opens everything in the file: only its owner may even read it.
    MakePrivate(QFileInfo(path).path());
    MakePrivate(path);
    try {
        prepared.db.open(path, key);   // derives the key from the password: the slow part
        prepared.missingTables = MissingTables(prepared.db);
        if (!prepared.missingTables.isEmpty())
            return prepared;
        prepared.readOnly = prepared.db.isReadOnly() || !FolderIsWritable(QFileInfo(path).path());
        if (!prepared.db.isReadOnly()) {
            try {
                EnsureUniqueRosterNames(prepared.db);
            } catch (const DatabaseError&) {
                // Not now (a busy or read-only folder): the duplicate check still guards the roster.
            }
        }
        if (!prepared.readOnly) {
            try {
                EnsureSessionStatsTables(prepared.db);
                EnsureExamTables(prepared.db);
            } catch (const DatabaseError&) {
                // Not now (busy): recording a session adds them, and reading does without.
            }
        }
    } catch (const DatabaseError& e) {
        prepared.failure = e.kind();
    }
    return prepared;
}

bool OpenPracticeDatabase(AppContext& ctx)
{
    return OpenPracticeDatabase(ctx, PreparePracticeDatabase(ctx.state.gDbPath, ctx.state.gDbPassword));
}

bool OpenPracticeDatabase(AppContext& ctx, PreparedDatabase prepared)
{
    SessionState& s = ctx.state;
    const auto fail = [&](const QString& problem) {
        s.gConn.close();
        ctx.dialogs.message(QStringLiteral("无法打开练习数据库 ") + s.gDbPath + QLatin1Char('\n') + problem,
                            QStringLiteral("错误"), MessageIcon::Error);
        ctx.endProgram();
        return false;
    };
    // Without the database no window can work: the user is told why, and the program ends
    // instead of failing at every later step.
    if (prepared.failure == DatabaseFailure::NotFound) {
        ctx.dialogs.message(QStringLiteral("找不到初始化数据库") + s.gDbPath, QStringLiteral("错误"),
                            MessageIcon::Warning);
        ctx.endProgram();
        return false;
    }
    // The engine's own text is left out: it cannot tell a wrong password from a damaged
    // file, and it names neither.
    if (prepared.failure)
        return fail(FailureReason(*prepared.failure) + QStringLiteral("。"));
    if (!prepared.missingTables.isEmpty())
        return fail(QStringLiteral("数据库中缺少数据表：") + prepared.missingTables.join(QStringLiteral("、")) +
                    QStringLiteral("。这不是练习数据库，或者文件已损坏。"));
    s.gConn = std::move(prepared.db);
    if (prepared.readOnly)
        ctx.dialogs.message(QStringLiteral("练习数据库是只读的，成绩将无法保存。\n文件：") + s.gDbPath +
                                QStringLiteral("\n请让运行本程序的用户可以写入这个文件和它所在的文件夹。"),
                            QStringLiteral("警告"), MessageIcon::Warning);
    return true;
}

bool OpenImportDatabase(AppContext& ctx, Database& slot, const QString& path)
{
    // The slot holds a new, not yet opened connection from here on, so a failed import never
    // leaves the previous file's connection behind to be read by mistake.
    slot.close();
    ctx.dialogs.message(QStringLiteral("准备连接数据库"), AppTitle(), MessageIcon::None);
    try {
        Database db;
        db.open(path, ctx.state.gDbPassword);
        slot = std::move(db);
    } catch (const DatabaseError&) {
        return false;
    }
    ctx.dialogs.message(QStringLiteral("连接完毕"), AppTitle(), MessageIcon::None);
    return true;
}

namespace {

// Writes the figures inside the history row's transaction, behind a savepoint: when they
// cannot be written (a table of that name that is not ours, say), only they are undone.
// Returns the failure, if any.
std::optional<DatabaseError> AppendStatisticsOrUndo(const Database& db, HistoryRowKey row,
                                                    const SessionStatistics& statistics)
{
    db.execute(QStringLiteral("SAVEPOINT session_statistics"));
    try {
        // A file opened while it was busy may still lack the tables.
        AddMissingSessionStatsTables(db);
        AppendSessionStatistics(db, row, statistics);
        db.execute(QStringLiteral("RELEASE session_statistics"));
        return std::nullopt;
    } catch (const DatabaseError& e) {
        try {
            db.execute(QStringLiteral("ROLLBACK TO session_statistics"));
            db.execute(QStringLiteral("RELEASE session_statistics"));
        } catch (const DatabaseError&) {
            throw e;   // the transaction itself is lost: the history row with it
        }
        return e;
    }
}

// With a class server the session goes into the outbox in the practice file, and the worker
// sends it: the student never waits on the network.
bool KeepForServer(AppContext& ctx, const HistoryRecord& record, const SessionStatistics* statistics,
                   const ExamHandIn* exam)
{
    const Database& local = ctx.state.gConn.isServer() ? ctx.state.gLocal : ctx.state.gConn;
    OutboxSession session{NewSessionId(), record, std::nullopt, std::nullopt};
    if (statistics)
        session.statistics = *statistics;
    if (exam) {
        session.exam = *exam;
        session.exam->sessionId = session.id;
    }
    try {
        KeepInOutbox(local, session);
    } catch (const DatabaseError& e) {
        TellDatabaseFailure(ctx.dialogs, QStringLiteral("成绩没有保存到历史记录："), e);
        return false;
    }
    ctx.server->sendAfterSession();
    return true;
}

bool Record(AppContext& ctx, const SessionStatistics* statistics, const ExamHandIn* exam = nullptr)
{
    const Database& db = ctx.state.gConn;
    HistoryRecord record =
        MakeHistoryRecord(ctx.state, ctx.clock.today(), DrillHasLevels(ctx.drills, ctx.state.gModuleName));
    if (exam)
        record.module = QStringLiteral("考试");
    if (ctx.server)
        return KeepForServer(ctx, record, statistics, exam);
    std::optional<DatabaseError> statisticsFailure;
    try {
        InTransaction(db, [&] {
            const HistoryRowKey row = AppendHistory(db, record);
            if (statistics)
                statisticsFailure = AppendStatisticsOrUndo(db, row, *statistics);
            // The measures are the student's whole record: a session whose figures could not
            // be written leaves them too.
            if (statistics && !statisticsFailure)
                statisticsFailure = AddSessionToMeasuresOrUndo(
                    db, {ctx.state.gUserClass, ctx.state.gUserName}, statistics->pairs);
        });
    } catch (const DatabaseError& e) {
        TellDatabaseFailure(ctx.dialogs, QStringLiteral("成绩没有保存到历史记录："), e);
        return false;
    }
    if (statisticsFailure)
        ctx.dialogs.message(DatabaseFailureMessage(QStringLiteral("成绩已保存到历史记录，但这次练习的击键统计没有保存："),
                                                   *statisticsFailure),
                            QStringLiteral("警告"), MessageIcon::Warning);
    if (exam) {
        // One PC: the attempt is handed in to the same file, under an id of its own.
        ExamHandIn handIn = *exam;
        handIn.sessionId = NewSessionId();
        try {
            HandInExamAttempt(db, handIn, WallDateTime(ctx.clock));
        } catch (const DatabaseError& e) {
            TellDatabaseFailure(ctx.dialogs, QStringLiteral("成绩已保存到历史记录，但考试成绩没有交上："), e);
        }
    }
    return true;
}

}   // namespace

bool RecordHistory(AppContext& ctx) { return Record(ctx, nullptr); }

bool RecordHistory(AppContext& ctx, const SessionStatistics& statistics) { return Record(ctx, &statistics); }

bool RecordExamHistory(AppContext& ctx, const SessionStatistics& statistics, const ExamHandIn& handIn)
{
    return Record(ctx, &statistics, &handIn);
}

int ClearHistory(const Database& db, const QString& teacherPassword)
{
    // On the server the recorded rows change only through the function that checks the
    // teacher password: the trainers' own role may not delete.
    if (db.isServer())
        return db.query(QStringLiteral("SELECT keyvora_clear_history(?)"), {teacherPassword})
            .rows.value(0).value(0).toInt();
    // The statistics go with their rows: history keys are given out again once the table is
    // empty, and old figures must not attach themselves to new sessions.
    int deleted = 0;
    InTransaction(db, [&] {
        deleted = DeleteHistoryRows(db);
        ClearSessionStatistics(db);
    });
    return deleted;
}
