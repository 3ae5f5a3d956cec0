// A disk that fills up while a result is recorded or a block imported: the user is told,
// nothing crashes, the file stays sound and keeps every row that was written before.
//
// The helper (fault_child.h) runs on a small tmpfs of its own (in a private mount namespace;
// skipped where the system allows none), and again under a limit on the size of the files
// it writes. The first gives the engine "disk full", the second an I/O error.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "faults/child_process.h"
#include "faults/fault_checks.h"
#include "faults/fault_child.h"

using namespace FaultChild;

namespace {

struct Told {
    int icon = -1;
    QString text;
};

struct ChildRun {
    QString disk;           // "tmpfs" or "limit"
    QList<int> completed;   // "done N"
    QList<Told> messages;
    QString integrity;      // as the helper found it after closing the database
    int failures = -1;
    QString ended;
};

ChildRun ParseRun(ChildProcess& child)
{
    ChildRun run;
    for (const QString& line : child.readAll()) {
        const QString word = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        if (word == QLatin1String("disk"))
            run.disk = rest;
        else if (word == QLatin1String("done"))
            run.completed << rest.toInt();
        else if (word == QLatin1String("message"))
            run.messages << Told{rest.section(QLatin1Char(' '), 0, 0).toInt(), rest.section(QLatin1Char(' '), 1)};
        else if (word == QLatin1String("integrity"))
            run.integrity = rest;
        else if (word == QLatin1String("failures"))
            run.failures = rest.toInt();
    }
    run.ended = child.howItEnded();
    return run;
}

}   // namespace

class TestFullDisk : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString template_;

    // A work folder with the starting database as the helper expects it.
    QString workDir(const QString& name)
    {
        const QString folder = dir_.path() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        QFile::copy(template_, folder + QStringLiteral("/StCkDb.vqd"));
        return folder;
    }

    static void addWaysToFillTheDisk()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("small tmpfs") << QStringLiteral("tmpfs");
        QTest::newRow("file size limit") << QStringLiteral("limit");
    }

private slots:
    void initTestCase()
    {
        // A database with something in every table, so that "unchanged" means something.
        template_ = dir_.path() + QStringLiteral("/start.vqd");
        CreatePracticeDatabase(template_, kPassword);
        Database db;
        db.open(template_, kPassword);
        db.execute(QStringLiteral("INSERT INTO 用户 (班级, 姓名, 学号) VALUES ('一班', '王小明', '01')"));
        DataBlock b;
        b.title = QStringLiteral("已有");
        b.figures = BlockFigures(9, 100);
        DataBlockStore(db).save(b);
    }

    void recordingOnAFullDiskIsToldAndKeepsEveryRowWritten_data() { addWaysToFillTheDisk(); }

    void recordingOnAFullDiskIsToldAndKeepsEveryRowWritten()
    {
        QFETCH(QString, how);
        const QString work = workDir(QStringLiteral("history-") + how);
        ChildProcess child({QStringLiteral("full-history"), work, how});
        QVERIFY(child.started());
        const ChildRun run = ParseRun(child);
        QVERIFY2(child.exitedWell(), qPrintable(run.ended));
        if (run.disk == QLatin1String("unavailable"))
            QSKIP("this system lets no process mount a file system of its own");
        qInfo("disk made full by: %s; %lld rows fitted", qPrintable(run.disk), static_cast<long long>(run.completed.size()));

        QVERIFY2(!run.completed.isEmpty(), "not even one row fitted");
        QVERIFY(!run.messages.isEmpty());
        qInfo("told: %s", qPrintable(run.messages.first().text));
        // Each refused row was told, as an error, with why.
        QCOMPARE(run.failures, 3);
        QCOMPARE(run.messages.size(), 3);
        for (const Told& m : run.messages) {
            QCOMPARE(m.icon, static_cast<int>(MessageIcon::Error));
            QVERIFY2(m.text.startsWith(QStringLiteral("成绩没有保存到历史记录：")), qPrintable(m.text));
            if (run.disk == QLatin1String("tmpfs"))
                QVERIFY2(m.text.contains(QStringLiteral("磁盘已满")), qPrintable(m.text));
        }
        QCOMPARE(run.integrity, QStringLiteral("ok"));

        const Contents c = Read(work + QStringLiteral("/after.vqd"));
        QCOMPARE(c.integrity, QStringLiteral("ok"));
        QCOMPARE(c.history.size(), run.completed.size());
        for (int n : run.completed)
            QCOMPARE(c.history.value(Name(n)), QStringList{ExpectedHistory(n)});
    }

    void importOnAFullDiskIsToldAndChangesNothing_data() { addWaysToFillTheDisk(); }

    void importOnAFullDiskIsToldAndChangesNothing()
    {
        QFETCH(QString, how);
        const QString work = workDir(QStringLiteral("import-") + how);
        ChildProcess child({QStringLiteral("full-import"), work, how});
        QVERIFY(child.started());
        const ChildRun run = ParseRun(child);
        QVERIFY2(child.exitedWell(), qPrintable(run.ended));
        if (run.disk == QLatin1String("unavailable"))
            QSKIP("this system lets no process mount a file system of its own");
        qInfo("disk made full by: %s", qPrintable(run.disk));

        QCOMPARE(run.failures, 1);
        QCOMPARE(run.messages.size(), 1);
        const Told& m = run.messages.first();
        qInfo("told: %s", qPrintable(m.text));
        QCOMPARE(m.icon, static_cast<int>(MessageIcon::Error));
        // Names the block and says why, in the user's words.
        QVERIFY2(m.text.contains(BlockTitle(1)) && m.text.contains(QStringLiteral("没有保存")), qPrintable(m.text));
        if (run.disk == QLatin1String("tmpfs"))
            QVERIFY2(m.text.contains(QStringLiteral("磁盘已满")), qPrintable(m.text));
        QCOMPARE(run.integrity, QStringLiteral("ok"));

        const Contents c = Read(work + QStringLiteral("/after.vqd"));
        QCOMPARE(c.integrity, QStringLiteral("ok"));
        QCOMPARE(c.dump, Read(template_).dump);
    }
};

FAULT_TEST_MAIN(TestFullDisk)
#include "test_full_disk.moc"
