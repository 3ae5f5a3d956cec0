#pragma once
// Services for benchmarks: a clock that stands still unless moved, dialogs that answer No,
// a silent sound output, and a session filled as at start-up, in a temporary program folder
// (with the real pictures when KEYVORA_PROGRAM_DIR names a built program folder).
#include <QDate>
#include <QTemporaryDir>

#include "core/app_context.h"
#include "core/clock.h"
#include "store/data_block_store.h"
#include "core/dialogs.h"
#include "store/practice_db.h"
#include "core/random.h"
#include "core/session_state.h"
#include "store/store_links.h"
#include "core/sound.h"

class BenchClock final : public Clock {
public:
    double now = 8 * 3600.0;
    double secondsSinceMidnight() const override { return now; }
    QDate today() const override { return QDate(2026, 3, 7); }
    // The benchmarks move one reading on; the day never turns.
    double steadySeconds() const override { return now; }
};

class QuietDialogs final : public Dialogs {
public:
    void message(const QString&, const QString&, MessageIcon) override {}
    bool ask(const QString&, const QString&, MessageIcon) override { return false; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

class SilentSound final : public SoundOutput {
public:
    void playWave(const QString&) override {}
    QString musicCommand(const QString&) override { return {}; }
};

struct QuietContext {
    QTemporaryDir folder;
    SessionState state;
    StoreLinks store;
    BenchClock clock;
    StdRandom random{42};
    QuietDialogs dialogs;
    SilentSound sound;
    AppContext ctx{state, store, clock, random, dialogs, sound, programFolder(), [] {}};

    QuietContext()
    {
        FillKeyGroups(state);
        FillRangeNames(state);
    }
    // A practice database of its own (in the temporary folder), with one data block.
    void openPracticeDatabase()
    {
        state.gDbPath = folder.path() + QStringLiteral("/StCkDb.vqd");
        state.gDbPassword = QStringLiteral("bench-password");
        CreatePracticeDatabase(state.gDbPath, state.gDbPassword);
        store.gConn.open(state.gDbPath, state.gDbPassword);
        DataBlock block;
        block.title = QStringLiteral("练习数据");
        block.figures = MakeGeneratedFigures(random);
        DataBlockStore(store.gConn).save(block);
    }
    QString programFolder() const
    {
        const QByteArray built = qgetenv("KEYVORA_PROGRAM_DIR");
        return built.isEmpty() ? folder.path() : QString::fromLocal8Bit(built);
    }
};
