#include "ui/storage/practice_file.h"

#include "core/app_context.h"
#include "core/dialogs.h"
#include "core/session_state.h"
#include "core/text_format.h"
#include "store/practice_schema.h"
#include "store/store_links.h"
#include "ui/storage/telling.h"

bool OpenPracticeDatabase(AppContext& ctx)
{
    return OpenPracticeDatabase(ctx, PreparePracticeDatabase(ctx.state.gDbPath, ctx.state.gDbPassword));
}

bool OpenPracticeDatabase(AppContext& ctx, PreparedDatabase prepared)
{
    SessionState& s = ctx.state;
    const auto fail = [&](const QString& problem) {
        ctx.store.gConn.close();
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
    if (prepared.newerVersion)
        return fail(NewerPracticeFileReason(*prepared.newerVersion));
    ctx.store.gConn = std::move(prepared.db);
    // Without a class server gConn stays the practice file for the whole run.
    ctx.store.file = ctx.store.gConn.share();
    ctx.store.sessions = std::make_unique<PracticeFileSessions>(ctx.store.gConn);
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
