#include "store/practice_db.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/clock.h"
#include "store/engine_choice.h"
#include "store/exam_store.h"
#include "store/history_store.h"
#include "store/roster_store.h"
#include "store/session_stats_store.h"
#include "store/key_measures_store.h"
#include "store/practice_schema.h"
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
            EnsurePracticeSchema(db);   // every table, in one transaction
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
        // A file a newer program made or upgraded is never written here.
        const int version = PracticeSchemaVersion(prepared.db);
        if (version > kPracticeSchemaVersion) {
            prepared.newerVersion = version;
            return prepared;
        }
        prepared.readOnly = prepared.db.isReadOnly() || !FolderIsWritable(QFileInfo(path).path());
        if (!prepared.readOnly) {
            try {
                EnsurePracticeSchema(prepared.db);
            } catch (const DatabaseError&) {
                // Not now (busy): recording a session upgrades it, and reading does without.
            }
        }
        if (!prepared.db.isReadOnly()) {
            try {
                EnsureUniqueRosterNames(prepared.db);
            } catch (const DatabaseError&) {
                // Not now (a busy or read-only folder): the duplicate check still guards the roster.
            }
        }
    } catch (const DatabaseError& e) {
        prepared.failure = e.kind();
    }
    return prepared;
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
        AddMissingPracticeSchema(db);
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

}   // namespace

RecordedRow RecordInPracticeFile(const Database& db, const HistoryRecord& record, const SessionStatistics* statistics)
{
    RecordedRow recorded;
    InTransaction(db, [&] {
        recorded.row = AppendHistory(db, record);
        KeepSessionId(db, recorded.row, QUuid::createUuid().toString(QUuid::WithoutBraces));
        if (statistics)
            recorded.statisticsFailure = AppendStatisticsOrUndo(db, recorded.row, *statistics);
        // The measures are the student's whole record: a session whose figures could not be
        // written leaves them too.
        if (statistics && !recorded.statisticsFailure)
            recorded.statisticsFailure =
                AddSessionToMeasuresOrUndo(db, {record.userClass, record.userName}, statistics->pairs);
    });
    return recorded;
}

namespace {

// Clearing the recorded rows, on one engine.
class HistoryClearing : public EngineStore {
public:
    using EngineStore::EngineStore;
    // How many history rows went.
    virtual int clear() const = 0;
};

// The statistics go with their rows: history keys are given out again once the table is
// empty, and old figures must not attach themselves to new sessions. The key and pair
// measures were made from those sessions and go with them too.
class PracticeFileHistoryClearing final : public HistoryClearing {
public:
    using HistoryClearing::HistoryClearing;
    int clear() const override
    {
        int deleted = 0;
        InTransaction(db_, [&] {
            deleted = DeleteHistoryRows(db_);
            ClearSessionIds(db_);
            ClearSessionStatistics(db_);
            ClearKeyMeasures(db_);
        });
        return deleted;
    }
};

// On the server the recorded rows change only through the function that checks the caller is
// a teacher's login (no password travels: the connection is the teacher's).
class ServerHistoryClearing final : public HistoryClearing {
public:
    using HistoryClearing::HistoryClearing;
    int clear() const override
    {
        return db_.query(QStringLiteral("SELECT keyvora_clear_history()")).rows.value(0).value(0).toInt();
    }
};

}   // namespace

int ClearHistory(const Database& db, const QString&)
{
    return StoreForEngine<HistoryClearing, PracticeFileHistoryClearing, ServerHistoryClearing>(db)->clear();
}
