// Makes the empty practice database for a fresh installation:
//   keyvora-make-db PROGRAM_DIR
// The password comes from the program folder's setting (or KEYVORA_DB_PASSWORD), never
// from the command line. An existing database is left untouched.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "core/database.h"
#include "core/practice_db.h"
#include "core/settings.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: keyvora-make-db PROGRAM_DIR\n");
        return 2;
    }
    const QString programDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString path = programDir + QStringLiteral("/db/StCkDb.vqd");
    if (QFileInfo::exists(path)) {
        std::printf("practice database already there: %s\n", qPrintable(path));
        return 0;
    }
    const auto password = LoadDbPassword(programDir);
    if (!password) {
        std::fprintf(stderr, "no database password configured in %s/%s\n", qPrintable(programDir), kSettingsFileName);
        return 1;
    }
    QDir().mkpath(programDir + QStringLiteral("/db"));
    try {
        CreatePracticeDatabase(path, *password);
    } catch (const DatabaseError& e) {
        QFile::remove(path);   // never leave half a database behind
        std::fprintf(stderr, "could not make %s: %s\n", qPrintable(path), qPrintable(e.message()));
        return 1;
    }
    std::printf("made the empty practice database %s\n", qPrintable(path));
    return 0;
}
