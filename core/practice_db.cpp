#include "core/practice_db.h"

#include <QDate>
#include <QFileInfo>

#include "core/app_context.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/dialogs.h"
#include "core/session_state.h"
#include "core/text_format.h"

void CreatePracticeDatabase(const QString& path, const QString& key)
{
    Database db;
    db.create(path, key);
    InTransaction(db, [&] {
        db.execute(QStringLiteral("CREATE TABLE 用户 (姓名 TEXT, 学号 TEXT, 班级 TEXT)"));
        db.execute(QStringLiteral(
            "CREATE TABLE 历史记录 (班级 TEXT, 姓名 TEXT, 考试形式 TEXT, 模块 TEXT, 考试范围 TEXT, "
            "考试难度 TEXT, 整数位数 INTEGER, 小数位数 INTEGER, 记录时间 TEXT, 持续时间 TEXT, "
            "对 INTEGER, 错 INTEGER, 成绩 REAL)"));
        db.execute(QStringLiteral(
            "CREATE TABLE 数据块 (序号 INTEGER PRIMARY KEY AUTOINCREMENT, 标题 TEXT, 数据块 TEXT, "
            "密码 TEXT, 生成时间 TEXT, 小数位 INTEGER, 整数位 INTEGER, 个数 INTEGER)"));
    });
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

}   // namespace

bool OpenPracticeDatabase(AppContext& ctx)
{
    SessionState& s = ctx.state;
    if (!QFileInfo(s.gDbPath).isFile()) {
        ctx.dialogs.message(QStringLiteral("找不到初始化数据库") + s.gDbPath, QStringLiteral("错误"),
                            MessageIcon::Warning);
        ctx.endProgram();
        return false;
    }
    // Without the database no window can work: the user is told why, and the program ends
    // instead of failing at every later step.
    QString problem;
    try {
        s.gConn.open(s.gDbPath, s.gDbPassword);
        const QStringList missing = MissingTables(s.gConn);
        if (!missing.isEmpty())
            problem = QStringLiteral("数据库中缺少数据表：") + missing.join(QStringLiteral("、")) +
                      QStringLiteral("。这不是练习数据库，或者文件已损坏。");
    } catch (const DatabaseError&) {
        // The engine's reason is not shown: it cannot tell a wrong password from a damaged file.
        problem = QStringLiteral("文件已损坏、不是练习数据库，或者数据库密码设置不对。");
    }
    if (problem.isEmpty())
        return true;
    s.gConn.close();
    ctx.dialogs.message(QStringLiteral("无法打开练习数据库 ") + s.gDbPath + QLatin1Char('\n') + problem,
                        QStringLiteral("错误"), MessageIcon::Error);
    ctx.endProgram();
    return false;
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

// The score as the student saw it: a single such as 12.3 is stored as 12.3, not as the
// 12.300000190734863 that widening it would give, so every reader shows the same figure.
static double RecordedScore(float score) { return ShortestDecimal(score).toDouble(); }

QString HistoryDate(const QDate& date) { return date.toString(QStringLiteral("MM月dd日")); }

bool RecordHistory(AppContext& ctx)
{
    const SessionState& s = ctx.state;
    try {
        s.gConn.execute(
            QStringLiteral("INSERT INTO 历史记录 (班级, 姓名, 考试形式, 模块, 考试范围, 考试难度, 整数位数, "
                           "小数位数, 记录时间, 持续时间, 对, 错, 成绩) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {s.gUserClass, s.gUserName, s.gModuleName, QStringLiteral("练习"), s.gRangeName,
             QStringLiteral("第") + QString::number(s.gLevel + 1) + QStringLiteral("关"),
             static_cast<int>(s.gIntDigits), static_cast<int>(s.gDecDigits), HistoryDate(ctx.clock.today()),
             s.gDuration, static_cast<int>(s.gRightCount), static_cast<int>(s.gWrongCount),
             RecordedScore(s.gScore)});
    } catch (const DatabaseError& e) {
        ctx.dialogs.message(QStringLiteral("成绩没有保存到历史记录：") + e.message(), QStringLiteral("错误"),
                            MessageIcon::Error);
        return false;
    }
    return true;
}
