#include "store/database_failure.h"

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
    case DatabaseFailure::Other: break;
    }
    return QStringLiteral("数据库出错");
}

QString FailureText(const DatabaseError& error)
{
    if (error.kind() == DatabaseFailure::ExamRefused)   // its own text is the reason, in Chinese
        return error.message();
    return FailureReason(error.kind()) + QStringLiteral("（") + error.message() + QStringLiteral("）");
}

QString DatabaseFailureMessage(const QString& whatFailed, const DatabaseError& error)
{
    return whatFailed + FailureText(error);
}
