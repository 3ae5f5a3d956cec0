#pragma once
// What the fault tests look at in a practice database file after the fault: its integrity,
// its rows, and a dump of every table to show that nothing changed.
#include <QMap>
#include <QString>
#include <QStringList>

#include "store/database.h"
#include "core/session_state.h"
#include "core/text_format.h"
#include "faults/fault_child.h"
#include "ui/storage/recording.h"

// Every table of the file (its schema too), every row in rowid order (key order in a table
// without rowids), every value with its kind, so that an empty text and a NULL, or 1 and "1",
// do not look alike.
inline QString TablesDump(const Database& db)
{
    QString dump;
    const QueryResult tables =
        db.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    for (const Row& table : tables.rows) {
        dump += table[0].toString() + QLatin1Char(':') + table[1].toString() + QLatin1Char('\n');
        const QString name = table[0].toString();
        const bool keyOrdered = table[1].toString().contains(QStringLiteral("WITHOUT ROWID"), Qt::CaseInsensitive);
        const QString order = keyOrdered ? QString() : QStringLiteral(" ORDER BY rowid");
        for (const Row& row : db.query(QStringLiteral("SELECT * FROM \"") + name + QStringLiteral("\"") + order).rows) {
            for (const QVariant& v : row)
                dump += QString::number(v.isNull() ? 0 : v.typeId()) + QLatin1Char('=') + v.toString() + QLatin1Char('|');
            dump += QLatin1Char('\n');
        }
    }
    return dump;
}

// What a test can see of a practice database file.
struct Contents {
    QString integrity;
    QMap<QString, QStringList> history;   // 姓名 -> every row under it, its values joined
    QMap<QString, QStringList> blocks;    // 标题 -> the 数据块 text of every row under it
    QString dump;
};

inline Contents Read(const QString& path, const QString& password = FaultChild::kPassword)
{
    Contents c;
    Database db;
    db.open(path, password);
    c.integrity = db.query(QStringLiteral("PRAGMA integrity_check")).rows.value(0).value(0).toString();
    for (const Row& row : db.query(QStringLiteral("SELECT 姓名, 班级, 考试形式, 整数位数, 小数位数, 持续时间, 对, 错, 成绩 "
                                                  "FROM 历史记录")).rows) {
        QStringList values;
        for (const QVariant& v : row)
            values << v.toString();
        c.history[row[0].toString()] << values.join(QLatin1Char('|'));
    }
    for (const Row& row : db.query(QStringLiteral("SELECT 标题, 数据块 FROM 数据块")).rows)
        c.blocks[row[0].toString()] << row[1].toString();
    c.dump = TablesDump(db);
    return c;
}

// History row n exactly as the helper's session record makes RecordHistory write it.
inline QString ExpectedHistory(int n)
{
    SessionState s;
    const SessionCounts c = FaultChild::FillSession(s, n);
    return QStringList{s.gUserName, s.gUserClass, s.gModuleName, QString::number(s.gIntDigits),
                       QString::number(s.gDecDigits), c.duration, QString::number(c.right),
                       QString::number(c.wrong), ShortestDecimal(c.score)}
        .join(QLatin1Char('|'));
}

inline QString Name(int n) { return QStringLiteral("学生") + QString::number(n); }
