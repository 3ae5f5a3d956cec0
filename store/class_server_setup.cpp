#include "store/class_server_setup.h"

#include <QUuid>

#include "core/settings.h"
#include "store/data_block_store.h"
#include "store/database.h"
#include "store/database_failure.h"
#include "store/history_store.h"
#include "store/outbox.h"
#include "store/postgres_engine.h"
#include "store/server_schema.h"
#include "store/session_stats_store.h"

namespace {

ServerSetUpResult Failed(const QString& what, const DatabaseError& e) { return {false, DatabaseFailureMessage(what, e)}; }

// The practice file's own id, made the first time it is asked for: history rows copied from
// two PCs never share an id, and the same row copied twice always has the same one.
QString FileId(const Database& local)
{
    QString id;
    InWriteTransaction(local, [&] {
        if (!local.hasTable(QStringLiteral("本机")))
            local.execute(QStringLiteral("CREATE TABLE 本机 (编号 TEXT NOT NULL)"));
        const QueryResult r = local.query(QStringLiteral("SELECT 编号 FROM 本机 LIMIT 1"));
        if (!r.rows.isEmpty()) {
            id = r.rows[0][0].toString();
            return;
        }
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        local.execute(QStringLiteral("INSERT INTO 本机 (编号) VALUES (?)"), {id});
    });
    return id;
}

HistoryRecord RecordFromValues(const Row& v)
{
    // The order of ReadHistoryRows: 记录时间, 班级, 姓名, 考试形式, 模块, 考试范围, 考试难度,
    // 整数位数, 小数位数, 持续时间, 对, 错, 成绩.
    HistoryRecord r;
    r.recordedOn = v.value(0).toString();
    r.userClass = v.value(1).toString();
    r.userName = v.value(2).toString();
    r.drillName = v.value(3).toString();
    r.module = v.value(4).toString();
    r.rangeName = v.value(5).toString();
    r.difficulty = v.value(6).toString();
    r.intDigits = v.value(7).toInt();
    r.decDigits = v.value(8).toInt();
    r.duration = v.value(9).toString();
    r.rightCount = v.value(10).toInt();
    r.wrongCount = v.value(11).toInt();
    r.score = v.value(12).toDouble();
    return r;
}

}   // namespace

ServerSetUpResult SetUpClassServer(const QString& adminConninfo, const std::optional<QString>& teacherPassword,
                                   const QString& programDir)
{
    const QString appPassword = GeneratedPassword();
    QString appConninfo;
    try {
        const std::shared_ptr<PostgresEngine> engine = PostgresEngine::connect(adminConninfo, 10);
        const Database admin(engine);
        SetUpServerSchema(admin, QLatin1String(kAppRole), engine->passwordVerifier(QLatin1String(kAppRole), appPassword));
        if (teacherPassword)
            SetTeacherPassword(admin, *teacherPassword);
        appConninfo = ConnectionStringFor(adminConninfo, QLatin1String(kAppRole), appPassword);
    } catch (const DatabaseError& e) {
        return Failed(QStringLiteral("班级服务器没有设置好："), e);
    }
    try {
        Database app;
        app.connect(appConninfo, 10);
    } catch (const DatabaseError& e) {
        return Failed(QStringLiteral("数据表已建好，但应用用户 keyvora_app 无法登录（请让服务器的 pg_hba.conf 允许它用密码从各台电脑登录）："), e);
    }
    const QString problem = WriteSettingValue(programDir, QLatin1String(kServerKey), appConninfo);
    if (!problem.isEmpty())
        return {false, problem};
    return {true, QStringLiteral("班级服务器已设置好（数据表版本 %1）%2。设置文件 %3 中的 server= 已写入应用用户 keyvora_app "
                                 "的连接（密码是新生成的，请把这个设置文件复制到每台电脑的程序目录）。")
                      .arg(kServerSchemaVersion)
                      .arg(teacherPassword ? QStringLiteral("，教师密码已设置") : QString())
                      .arg(ReadPasswordSetting(programDir).filePath)};
}

ServerSetUpResult CopyPracticeFileToServer(const QString& dbPath, const QString& key, const QString& conninfo,
                                           const QString& settingPath)
{
    if (conninfo.isEmpty())
        return {false, QStringLiteral("设置文件 %1 中没有 server=：请先运行 keyvora-make-db --server").arg(settingPath)};
    Database local, server;
    try {
        local.open(dbPath, key);
    } catch (const DatabaseError& e) {
        return Failed(QStringLiteral("无法打开练习数据库 %1：").arg(dbPath), e);
    }
    try {
        server.connect(conninfo, 10);
        if (ServerSchemaVersion(server) == 0)
            throw DatabaseError(QStringLiteral("班级服务器上没有练习数据表"), DatabaseFailure::MissingTables);
    } catch (const DatabaseError& e) {
        return Failed(QStringLiteral("无法连接班级服务器："), e);
    }
    int users = 0, sessions = 0, blocks = 0;
    try {
        const QString fileId = FileId(local);
        for (const Row& u : local.query(QStringLiteral("SELECT 姓名, 学号, 班级 FROM 用户 ORDER BY rowid")).rows)
            users += server.insertNew(QStringLiteral("INSERT INTO 用户 (姓名, 学号, 班级) VALUES (?, ?, ?)"),
                                      {u[0], u[1], u[2]}, QStringLiteral("rowid"))
                         ? 1
                         : 0;
        std::vector<std::pair<HistoryRowKey, Row>> rows;
        ReadHistoryRows(local, 0, std::numeric_limits<HistoryRowKey>::max(),
                        [&](HistoryRowKey k, const Row& values) { rows.emplace_back(k, values); });
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [k, values] : rows) {
            const OutboxSession s{fileId + QLatin1Char(':') + QString::number(k), RecordFromValues(values),
                                  ReadSessionStatistics(local, k)};
            sessions += SendSession(server, s) ? 1 : 0;
        }
        const DataBlockStore from(local), into(server);
        for (const DataBlockTitle& t : from.titleRows()) {
            const std::optional<DataBlock> b = from.block(t.id);
            if (b && !into.holds(*b)) {
                into.save(*b);
                ++blocks;
            }
        }
    } catch (const DatabaseError& e) {
        return Failed(QStringLiteral("复制没有做完（已复制的保留，再运行一次会接着复制）："), e);
    }
    return {true, QStringLiteral("已复制到班级服务器：用户 %1 个，练习记录 %2 条，数据块 %3 个（服务器上已有的没有重复复制）。")
                      .arg(users)
                      .arg(sessions)
                      .arg(blocks)};
}
