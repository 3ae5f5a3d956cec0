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
        if (eq > 0 && line.left(eq).trimmed() == QLatin1String("db_password")) {
            // Blanks inside the password are kept; those around it are how people write
            // "key = value", and a stray one would lock the database for good.
            const QString password = line.mid(eq + 1).trimmed();
            if (password.isEmpty())
                return std::nullopt;   // an empty password would leave the database unencrypted
            return password;
        }
    }
    return std::nullopt;
}
