#include "core/settings.h"

#include <QFile>
#include <QTextStream>

std::optional<QString> LoadDbPassword(const QString& programDir)
{
    const QByteArray fromEnvironment = qgetenv(kPasswordEnvironmentVariable);
    if (!fromEnvironment.isEmpty())
        return QString::fromUtf8(fromEnvironment);

    QFile file(programDir + QLatin1Char('/') + QLatin1String(kSettingsFileName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == QLatin1String("db_password"))
            return line.mid(eq + 1);   // taken as written: a password may hold blanks
    }
    return std::nullopt;
}
