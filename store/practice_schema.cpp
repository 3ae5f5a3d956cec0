#include "store/practice_schema.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>

#include "store/database.h"

#include <sqlite3.h>

// The migration files, built in by store/sql/practice/practice_sql.qrc (a static library's
// resources are registered by hand).
static void RegisterPracticeSql() { Q_INIT_RESOURCE(practice_sql); }

namespace {

const QString kVersionTable = QStringLiteral("keyvora_schema");

struct Migration {
    int number = 0;
    QString name, sql;
};

// The built-in migration files in the order of their numbers.
const QList<Migration>& Migrations()
{
    static const QList<Migration> files = [] {
        RegisterPracticeSql();
        QList<Migration> found;
        const QDir dir(QStringLiteral(":/practice_sql"));
        for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                return QList<Migration>();
            found.push_back({name.section(QLatin1Char('_'), 0, 0).toInt(), name, QString::fromUtf8(f.readAll())});
        }
        return found;
    }();
    if (files.isEmpty() || files.last().number != kPracticeSchemaVersion)
        throw DatabaseError(QStringLiteral("程序内置的练习数据库数据表定义（:/practice_sql）不完整"));
    return files;
}

QString Quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

bool HasColumn(const Database& db, const QString& table, const QString& column)
{
    bool found = false;
    db.queryEach(QStringLiteral("PRAGMA table_info(%1)").arg(Quoted(table)), {}, [&](const Row& r) {
        found = r.value(1).toString() == column;
        return !found;
    });
    return found;
}

bool HasDuplicates(const Database& db, const QString& table, const QString& column)
{
    return !db.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NOT NULL GROUP BY %2 HAVING count(*) > 1 LIMIT 1")
                         .arg(Quoted(table), Quoted(column)))
                .rows.isEmpty();
}

// Whether a statement of a migration runs on this file: its guard (a comment line of the
// file's header's forms) holds, or it has none.
bool GuardHolds(const Database& db, const QString& statement)
{
    static const QRegularExpression guard(
        QStringLiteral("^-- only without (column|duplicates) ([^.\\s]+)\\.([^.\\s]+)\\s*$"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = guard.match(statement);
    if (!m.hasMatch())
        return true;
    if (m.captured(1) == QLatin1String("column"))
        return !HasColumn(db, m.captured(2), m.captured(3));
    return !HasDuplicates(db, m.captured(2), m.captured(3));
}

// The statements of a migration, each with the comment lines before it; a statement ends
// where the engine would take it as complete (sqlite3_complete).
QStringList Statements(const QString& script)
{
    QStringList statements;
    QString pending;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        pending += line + QLatin1Char('\n');
        if (sqlite3_complete(pending.toUtf8().constData())) {
            statements << pending;
            pending.clear();
        }
    }
    if (!pending.trimmed().isEmpty())
        statements << pending;   // comments only, or a statement the engine will refuse as unfinished
    return statements;
}

// Runs one migration statement by statement, as it stands (the engine's own exec: no
// parameters, no rewriting), leaving out those whose guard does not hold.
void Apply(const Database& db, const Migration& m)
{
    for (const QString& statement : Statements(m.sql))
        if (GuardHolds(db, statement))
            db.executeScript(statement);
}

int ReadVersion(const Database& db)
{
    if (!db.hasTable(kVersionTable))
        return 0;
    return db.query(QStringLiteral("SELECT max(version) FROM keyvora_schema")).rows.value(0).value(0).toInt();
}

}   // namespace

int PracticeSchemaVersion(const Database& db) { return ReadVersion(db); }

QString NewerPracticeFileReason(int version)
{
    return QStringLiteral("这个文件是较新版本的程序建立或升级的（数据表版本 %1，本程序只认识到版本 %2）。"
                          "本程序不能使用它，也没有改动它；请用新版的程序打开。")
        .arg(version)
        .arg(kPracticeSchemaVersion);
}

void AddMissingPracticeSchema(const Database& db)
{
    const int version = ReadVersion(db);
    if (version == kPracticeSchemaVersion)
        return;
    if (version > kPracticeSchemaVersion)
        throw DatabaseError(NewerPracticeFileReason(version));
    const QList<Migration>& migrations = Migrations();
    // A savepoint: inside the caller's transaction, or a transaction of its own.
    db.execute(QStringLiteral("SAVEPOINT practice_schema"));
    try {
        for (const Migration& m : migrations)
            if (m.number > version)
                Apply(db, m);
        db.execute(QStringLiteral("DELETE FROM keyvora_schema"));
        db.execute(QStringLiteral("INSERT INTO keyvora_schema (version) VALUES (?)"), {kPracticeSchemaVersion});
        db.execute(QStringLiteral("RELEASE practice_schema"));
    } catch (...) {
        try {
            db.execute(QStringLiteral("ROLLBACK TO practice_schema"));
            db.execute(QStringLiteral("RELEASE practice_schema"));
        } catch (const DatabaseError&) {
            // The transaction itself is lost: nothing of it stays.
        }
        throw;
    }
}

void EnsurePracticeSchema(const Database& db)
{
    if (ReadVersion(db) == kPracticeSchemaVersion)
        return;
    // Read again under the write lock: another copy of the trainer may have upgraded it meanwhile.
    InWriteTransaction(db, [&] { AddMissingPracticeSchema(db); });
}
