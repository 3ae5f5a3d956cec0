// A session's result and an imported block survive the trainer being killed while they are
// written: afterwards the practice database passes its integrity check and holds every row
// whose write had completed, each one whole, and no row half written.
//
// The helper (fault_child.h) runs the trainer's own RecordHistory and ImportTextFile on a
// real practice database in a loop; the tests kill it at random moments, and also make it
// die at each single step of one write in turn (every write, sync and removal of a file).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <random>

#include "faults/child_process.h"
#include "faults/fault_checks.h"
#include "faults/fault_child.h"
#include "ui/storage/recording.h"

using namespace FaultChild;

namespace {

int Number(const QString& line, const QString& word)
{
    return line.startsWith(word + QLatin1Char(' ')) ? line.mid(word.size() + 1).toInt() : -1;
}

}   // namespace

class TestKilledWhileWriting : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString template_, smallTemplate_;
    std::mt19937 random_;
    int cutMidWrite_ = 0;

    // A starting database: no history, one block kOverwrittenTitle of version 0.
    QString makeStart(const QString& name, int figures)
    {
        const QString path = dir_.path() + QLatin1Char('/') + name;
        CreatePracticeDatabase(path, kPassword);
        Database db;
        db.open(path, kPassword);
        DataBlock b;
        b.title = kOverwrittenTitle;
        b.figures = BlockFigures(0, figures);
        DataBlockStore(db).save(b);
        return path;
    }

    // A program folder holding a copy of a starting database.
    QString programDir(const QString& name, const QString& start)
    {
        const QString folder = dir_.path() + QLatin1Char('/') + name;
        QDir().mkpath(folder + QStringLiteral("/db"));
        QFile::remove(DbPath(folder));
        QFile::remove(DbPath(folder) + QStringLiteral("-journal"));
        QFile::copy(start, DbPath(folder));
        return folder;
    }

    // Starts the helper at write `first` and kills it at a random moment after a random
    // number (1 to 5) of completed writes; returns the writes it completed.
    QList<int> runAndKill(const QString& mode, const QString& folder, int first)
    {
        ChildProcess child({mode, folder, QString::number(first), QStringLiteral("100000")});
        QList<int> completed;
        if (!child.started())
            return completed;
        const int wanted = 1 + static_cast<int>(random_() % 5);
        while (completed.size() < wanted) {
            const std::optional<QString> line = child.readLine();
            if (!line)
                break;   // ended early: the caller's checks will say why
            if (Number(*line, QStringLiteral("done")) > 0)
                completed << Number(*line, QStringLiteral("done"));
        }
        // The kill lands somewhere in the next write: its moment is drawn at random (the
        // verdict never depends on it).
        child.waitForOutput(static_cast<int>(random_() % 4));
        child.kill();
        // Lines printed before the kill were printed after their writes had completed.
        for (const QString& line : child.readAll())
            if (Number(line, QStringLiteral("done")) > 0)
                completed << Number(line, QStringLiteral("done"));
        child.wait();
        // A journal left behind: the kill came in the middle of a write (told, not checked).
        if (QFileInfo(DbPath(folder) + QStringLiteral("-journal")).size() > 0)
            ++cutMidWrite_;
        return completed;
    }

private slots:
    void initTestCase()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("kill moments drawn with seed %u", seed);
        random_.seed(seed);
        template_ = makeStart(QStringLiteral("start.vqd"), 2000);
        // Blocks of 100 figures, for cutting a write at each of its steps: a few dozen steps.
        smallTemplate_ = makeStart(QStringLiteral("small.vqd"), 100);
    }

    void historyRowsSurviveKillsAtRandomMoments()
    {
        const QString folder = programDir(QStringLiteral("history"), template_);
        cutMidWrite_ = 0;
        QSet<int> completed, inFlight;
        int next = 1;
        for (int round = 0; round < 8; ++round) {
            const QList<int> done = runAndKill(QStringLiteral("history"), folder, next);
            QVERIFY2(!done.isEmpty(), "the helper completed no write");
            for (int n : done)
                completed << n;
            const int cut = done.last() + 1;   // the write going on when it was killed
            inFlight << cut;
            next = cut + 1;

            const Contents c = Read(DbPath(folder));
            QCOMPARE(c.integrity, QStringLiteral("ok"));
            for (int n : std::as_const(completed)) {
                QVERIFY2(c.history.value(Name(n)).size() == 1, qPrintable(Name(n) + QStringLiteral(" is not there once")));
                QCOMPARE(c.history.value(Name(n)).first(), ExpectedHistory(n));
            }
            // Nothing else but the rows cut off, each whole or not there at all.
            for (auto it = c.history.cbegin(); it != c.history.cend(); ++it) {
                const int n = it.key().mid(2).toInt();
                QVERIFY2(completed.contains(n) || inFlight.contains(n), qPrintable(it.key()));
                QCOMPARE(it.value(), QStringList{ExpectedHistory(n)});
            }
        }
    }

    void cleanup()
    {
        if (cutMidWrite_ > 0)
            qInfo("%d of the kills came in the middle of a write", cutMidWrite_);
        cutMidWrite_ = 0;
    }

    void importedBlocksSurviveKillsAtRandomMoments()
    {
        const QString folder = programDir(QStringLiteral("import"), template_);
        cutMidWrite_ = 0;
        QSet<int> completed, inFlight;
        int overwrittenVersion = 0;   // the version of kOverwrittenTitle last seen
        int next = 1;
        for (int round = 0; round < 6; ++round) {
            const QList<int> done = runAndKill(QStringLiteral("import"), folder, next);
            QVERIFY2(!done.isEmpty(), "the helper completed no import");
            int lastEven = -1;
            for (int n : done) {
                completed << n;
                if (n % 2 == 0)
                    lastEven = n;
            }
            const int cut = done.last() + 1;
            inFlight << cut;
            next = cut + 1;

            const Contents c = Read(DbPath(folder));
            QCOMPARE(c.integrity, QStringLiteral("ok"));
            for (auto it = c.blocks.cbegin(); it != c.blocks.cend(); ++it) {
                QCOMPARE(it.value().size(), 1);   // one row per title: nothing stored twice
                if (it.key() == kOverwrittenTitle)
                    continue;
                const int n = it.key().mid(1).toInt();
                QVERIFY2(completed.contains(n) || inFlight.contains(n), qPrintable(it.key()));
                QCOMPARE(it.value().first(), BlockFigures(n, 2000));
            }
            for (int n : std::as_const(completed))
                if (n % 2 == 1)
                    QVERIFY2(c.blocks.contains(BlockTitle(n)), qPrintable(BlockTitle(n)));
            // The overwritten block holds the last version completed, or the one cut off,
            // whole.
            QVERIFY(c.blocks.contains(kOverwrittenTitle));
            const QString overwritten = c.blocks.value(kOverwrittenTitle).first();
            const int expected = lastEven > 0 ? lastEven : overwrittenVersion;
            if (overwritten == BlockFigures(expected, 2000)) {
                overwrittenVersion = expected;
            } else {
                QVERIFY2(cut % 2 == 0 && overwritten == BlockFigures(cut, 2000),
                         "the overwritten block is neither the last version written nor the one cut off");
                overwrittenVersion = cut;
            }
        }
    }

    void aWriteCutAtAnyStepLeavesTheFileAsBeforeOrWhole_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("history row") << QStringLiteral("history");
        QTest::newRow("import over an existing block") << QStringLiteral("import");
    }

    void aWriteCutAtAnyStepLeavesTheFileAsBeforeOrWhole()
    {
        QFETCH(QString, mode);
        const QString before = Read(smallTemplate_).dump;
        QStringList cutDumps;
        QString after;
        // Write 2 (an overwrite of kOverwrittenTitle for an import), cut at step 1, 2, ...
        // until it completes.
        for (int step = 1; step <= 1000; ++step) {
            const QString folder = programDir(mode + QStringLiteral("-step"), smallTemplate_);
            ChildProcess child({mode, folder, QStringLiteral("2"), QStringLiteral("1"), QString::number(step),
                                QStringLiteral("100")});
            QVERIFY(child.started());
            const QStringList lines = child.readAll();
            const Contents c = Read(DbPath(folder));
            QCOMPARE(c.integrity, QStringLiteral("ok"));
            if (child.killed()) {
                QVERIFY2(!lines.contains(QStringLiteral("done 2")), "killed after the write was told complete");
                cutDumps << c.dump;
                continue;
            }
            QVERIFY2(child.exitedWell(), qPrintable(child.howItEnded() + QLatin1Char(' ') + lines.join(u'/')));
            QVERIFY(lines.contains(QStringLiteral("done 2")));
            after = c.dump;
            QVERIFY(after != before);
            break;
        }
        QVERIFY2(!after.isEmpty(), "the write never completed");
        QVERIFY2(cutDumps.size() >= 3, "too few steps were cut to show anything");
        for (const QString& cut : std::as_const(cutDumps))
            QVERIFY2(cut == before || cut == after, "a write cut short left a part of itself");
        qInfo("%s: cut at each of %lld steps", qPrintable(mode), static_cast<long long>(cutDumps.size()));
    }
};

FAULT_TEST_MAIN(TestKilledWhileWriting)
#include "test_killed_while_writing.moc"
