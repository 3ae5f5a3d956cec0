/*
 * Turns a DatabaseError into the sentence a user reads. FailureReason gives one fixed reason for
 * each failure kind, and ServerRefusalText maps the class server's refusal codes to their texts.
 * FailureText joins the reason with the engine's own text, unless that text already is the reason,
 * and DatabaseFailureMessage puts the caller's words for the failed step in front.
 */
#include "store/database_failure.h"

// Each kind has one fixed sentence. The connection cases name the settings to check in the
// configuration file.
QString FailureReason(DatabaseFailure kind)
{
    switch (kind) {
    case DatabaseFailure::NotFound: return QStringLiteral("找不到这个文件");
    case DatabaseFailure::Busy: return QStringLiteral("练习数据库正被另一个程序使用，请稍后再试");
    case DatabaseFailure::NotADatabase:
        return QStringLiteral("文件已损坏、不是练习数据库，或者数据库密码设置不对");
    case DatabaseFailure::ReadOnly: return QStringLiteral("练习数据库或它所在的文件夹不能写入");
    case DatabaseFailure::Unreadable: return QStringLiteral("无法读取这个文件或它所在的文件夹，请检查它们的权限");
    case DatabaseFailure::DiskFull: return QStringLiteral("磁盘已满");
    case DatabaseFailure::Duplicate: return QStringLiteral("已经有一样的记录");
    case DatabaseFailure::Unreachable:
        return QStringLiteral("班级服务器没有应答，请检查服务器是否开着、网络是否连通，以及 keyvora.conf 中 server= 的 host 和 port");
    case DatabaseFailure::UnknownHost:
        return QStringLiteral("找不到班级服务器这台主机，请检查 keyvora.conf 中 server= 的 host");
    case DatabaseFailure::LoginRefused:
        return QStringLiteral("班级服务器拒绝登录，请检查 keyvora.conf 中 server= 的 user 和 password"
                              "（可由管理员再运行一次 keyvora-make-db --server 重新生成）");
    case DatabaseFailure::CertificateRefused:
        return QStringLiteral("班级服务器的证书没有通过验证，请检查 keyvora.conf 中 server= 的 sslrootcert、sslmode 和 host");
    case DatabaseFailure::PermissionDenied: return QStringLiteral("班级服务器不允许这个操作（权限不足）");
    case DatabaseFailure::MissingTables:
        return QStringLiteral("班级服务器上没有练习数据表，请管理员运行 keyvora-make-db --server，"
                              "并检查 keyvora.conf 中 server= 的 dbname");
    case DatabaseFailure::WrongTeacherPassword: return QStringLiteral("教师密码不对");
    case DatabaseFailure::ExamRefused: return QStringLiteral("考试不允许这样做");
    case DatabaseFailure::RowRefused: return QStringLiteral("班级服务器没有收下这条记录");
    // Other, and any value without a case here, leaves the switch and gets the general text below.
    case DatabaseFailure::Other: break;
    }
    return QStringLiteral("数据库出错");
}

QString ServerRefusalText(const QString& code)
{
    struct Refusal {
        const char* code;
        const char* text;
    };
    // Looked up by exact, case-sensitive match on the code, and each code appears once. Several
    // texts are word for word the ones the practice file's exam store raises itself, so a refusal
    // reads alike on either engine.
    static const Refusal refusals[] = {
        {"KV401", "只有教师的账号才能这样做。"},
        {"KV410", "这场考试已经开考或结束，不能再修改或删除。"},
        {"KV411", "这场考试没有在进行。"},
        {"KV412", "这场考试不是你所在班级的考试。"},
        {"KV413", "这场考试的次数已经用完。"},
        {"KV414", "没有这次考试的记录。"},
        {"KV415", "这次考试已经交卷。"},
        {"KV416", "考试成绩不合理，没有记录。"},
        {"KV418", "交上的考试用时比服务器记下的长，没有记录。"},
        {"KV419", "这次考试已被老师作废，成绩没有记录。"},
        {"KV41B", "考试结束已超过 30 分钟，成绩没有收下。"},
        {"KV41C", "这场考试还没有开考（草稿请直接修改），或者已被删除。"},
        {"KV41A", "只能作废中断了的考试（开始后没有交卷，而考试时间已过或考试已结束）。"},
        {"KV417", "班级服务器不认识这个考试操作，请把各台电脑的程序更新到同一版本。"},
        {"KV420", "姓名、班级或其他文字太长，或含有不允许的字符，班级服务器没有收下。"},
        {"KV421", "练习记录的数字不合理（次数为负、错的比总数多、速度超出人能打到的范围等），班级服务器没有收下。"},
        {"KV422", "数据块的内容不合规定（只能有数字、小数点和空白），或者它已在班级服务器上而不能覆盖，班级服务器没有收下。"},
        {"KV425", "评分标准不合理：速度应为 0 到 99999 的整数，正确率在 0 到 100 之间，高一级的要求不能低于低一级的。"},
        {"KV423", "名单上已经有这个姓名。"},
        {"KV424", "新密码没有以校验值的形式送到班级服务器，没有更改。请把各台电脑的程序更新到同一版本。"},
        {"KV430", "没有这个学生的账号，或它不能这样更改。"},
        {"KV434", "这条记录不是当前登录的学生的，班级服务器没有收下。"},
        {"KV435", "请先更改教师发给你的初始密码。"},
        {"KV440", "离线练习记录的上传凭证不对（不是这个学生的，或记录被改动过），班级服务器没有直接收下。"},
        {"KV441", "离线练习记录的上传凭证已过期（两周），班级服务器没有直接收下。"},
        {"KV442", "班级服务器上没有这个班级和姓名的学生账号，离线练习记录没有收下。"},
        {"KV443", "这个学生待确认的离线练习记录太多（500 条），请先登录确认或放弃。"},
        {"KV444", "没有这条待确认的离线练习记录，或它已经确认过了。"},
    };
    // A linear scan. An unknown or empty code falls through to an empty string, which the exam
    // store replaces with the raw code or with its own text.
    for (const Refusal& r : refusals)
        if (code == QLatin1String(r.code))
            return QString::fromUtf8(r.text);
    return {};
}

QString FailureText(const DatabaseError& error)
{
    // Exam and row refusals carry a finished sentence as their message, so adding the kind's
    // reason would say the same thing twice.
    if (error.kind() == DatabaseFailure::ExamRefused || error.kind() == DatabaseFailure::RowRefused)   // its own text is the reason, in Chinese
        return error.message();
    // For example, a Busy failure whose engine text is E reads 练习数据库正被另一个程序使用，请稍后再试（E）, with
    // full-width brackets to match the Chinese around them.
    return FailureReason(error.kind()) + QStringLiteral("（") + error.message() + QStringLiteral("）");
}

QString DatabaseFailureMessage(const QString& whatFailed, const DatabaseError& error)
{
    // No separator is added because whatFailed brings its own colon: 读取用户名单失败： plus a ReadOnly
    // failure gives 读取用户名单失败：练习数据库或它所在的文件夹不能写入（…）.
    return whatFailed + FailureText(error);
}
