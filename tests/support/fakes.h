#pragma once
// Test doubles for the platform seams: a clock the test sets, a scripted random sequence,
// dialogs answered from a script, and a sound output that records what it was asked.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <optional>

#include "core/app_context.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "store/practice_db.h"
#include "core/random.h"
#include "core/session_state.h"
#include "store/store_links.h"
#include "core/sound.h"
#include "drill_names.h"

// Two readings, as the real clock has: the wall clock (time of day and date, for what is
// shown or stored) and the steady clock sessions are timed by. Time passing moves both on,
// the wall clock into the next day at midnight; setting the wall clock moves it alone.
class FakeClock final : public Clock {
public:
    double now = 8 * 3600.0;   // wall clock: 08:00:00
    QDate date = QDate(2026, 3, 7);
    double steady = 5000.0;    // steady clock: seconds since the machine started
    double secondsSinceMidnight() const override { return now; }
    QDate today() const override { return date; }
    double steadySeconds() const override { return steady; }
    void advance(double seconds)
    {
        steady += seconds;
        setWall(now + seconds);
    }
    // The wall clock is set (by a person, a time server, daylight saving) by this many
    // seconds, forward or back, across midnight if it comes to that.
    void setWallBy(double seconds) { setWall(now + seconds); }

private:
    void setWall(double seconds)
    {
        while (seconds >= 86400) {
            seconds -= 86400;
            date = date.addDays(1);
        }
        while (seconds < 0) {
            seconds += 86400;
            date = date.addDays(-1);
        }
        now = seconds;
    }
};

// Returns the scripted values first, then falls back to a seeded generator.
class ScriptedRandom final : public Random {
public:
    std::deque<float> script;
    StdRandom fallback{12345};
    QList<double> seeds;
    float next() override
    {
        if (!script.empty()) {
            const float v = script.front();
            script.pop_front();
            return v;
        }
        return fallback.next();
    }
    void seed(double value) override { seeds << value; }
};

struct RecordedMessage {
    QString text, title;
    MessageIcon icon;
};

class RecordingDialogs final : public Dialogs {
public:
    QList<RecordedMessage> messages;
    std::deque<bool> askAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<QString> fileAnswers;
    std::deque<std::optional<int>> chooseAnswers;
    QList<QStringList> choices;   // the items of each choice asked
    QStringList proposedNames;   // what each save dialog proposed
    QStringList prompts;
    // Runs while a message is "open", as the event loop of a real message box would.
    std::function<void()> onMessage;

    void message(const QString& text, const QString& title, MessageIcon icon) override
    {
        messages << RecordedMessage{text, title, icon};
        if (onMessage) {
            auto run = std::move(onMessage);
            run();
        }
    }
    bool ask(const QString& text, const QString&, MessageIcon) override
    {
        prompts << text;
        if (askAnswers.empty())
            return false;
        const bool a = askAnswers.front();
        askAnswers.pop_front();
        return a;
    }
    std::optional<QString> input(const QString& prompt, const QString&, const QString&) override
    {
        prompts << prompt;
        if (inputAnswers.empty())
            return std::nullopt;
        auto a = inputAnswers.front();
        inputAnswers.pop_front();
        return a;
    }
    std::optional<int> choose(const QString& prompt, const QString&, const QStringList& items) override
    {
        prompts << prompt;
        choices << items;
        if (chooseAnswers.empty())
            return std::nullopt;
        auto a = chooseAnswers.front();
        chooseAnswers.pop_front();
        return a;
    }
    QString openFileName(const QString& title, const QString&) override { return nextFile(title); }
    QString saveFileName(const QString& title, const QString&, const QString& proposedName) override
    {
        proposedNames << proposedName;
        return nextFile(title);
    }

private:
    QString nextFile(const QString& title)
    {
        prompts << title;
        if (fileAnswers.empty())
            return {};
        const QString f = fileAnswers.front();
        fileAnswers.pop_front();
        return f;
    }
};

class RecordingSound final : public SoundOutput {
public:
    QStringList waves;
    QStringList commands;
    QString failWith;   // when set, every music command fails with this text
    void playWave(const QString& fullPath) override { waves << fullPath; }
    QString musicCommand(const QString& command) override
    {
        commands << command;
        return failWith;
    }
};

// A whole set of services for one test, with the session filled as at start-up and a
// program folder in a temporary directory.
struct TestContext {
    QTemporaryDir dir;
    SessionState state;
    StoreLinks store;
    FakeClock clock;
    ScriptedRandom random;
    RecordingDialogs dialogs;
    RecordingSound sound;
    int endProgramCalls = 0;
    AppContext ctx{state, store, clock, random, dialogs, sound, dir.path(), [this] { ++endProgramCalls; }};

    TestContext()
    {
        ctx.drills = ProgramDrills();
        FillKeyGroups(state);
        FillRangeNames(state);
        state.gDbPath = dir.path() + QStringLiteral("/db/StCkDb.vqd");
        state.gDbPassword = QStringLiteral("test-password");
    }

    // Gives the program folder an empty practice database and opens it as gConn. Keying an
    // encrypted file is slow on purpose, so the empty file is made once per test program
    // and copied.
    void openPracticeDatabase()
    {
        static QTemporaryDir templateDir;
        static const QString templateFile = [this] {
            const QString path = templateDir.path() + QStringLiteral("/empty.vqd");
            CreatePracticeDatabase(path, state.gDbPassword);
            return path;
        }();
        QDir().mkpath(dir.path() + QStringLiteral("/db"));
        QFile::copy(templateFile, state.gDbPath);
        store.gConn.open(state.gDbPath, state.gDbPassword);
    }
};
