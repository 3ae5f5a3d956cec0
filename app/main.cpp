// Keyvora: numeric-keypad data-entry trainer.
#include <QApplication>
#include <QLabel>

#include "core/app_context.h"
#include "core/clock.h"
#include "core/practice_db.h"
#include "core/random.h"
#include "core/session_state.h"
#include "core/settings.h"
#include "core/sound.h"
#include "ui/common/qt_dialogs.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString programDir = QCoreApplication::applicationDirPath();

    static SessionState state;
    SystemClock clock;
    StdRandom random;
    QtDialogs dialogs;
    class NoSound : public SoundOutput {
        void playWave(const QString&) override {}
        QString musicCommand(const QString&) override { return {}; }
    } sound;
    AppContext ctx{state, clock, random, dialogs, sound, programDir, [] { QApplication::exit(0); }};

    state.gDbPath = ctx.path(QStringLiteral("\\db\\StCkDb.vqd"));
    state.gDbPassword = LoadDbPassword(programDir).value_or(QString());
    FillKeyGroups(state);
    FillRangeNames(state);
    if (!OpenPracticeDatabase(ctx))
        return 1;
    QLabel window(QStringLiteral("Keyvora"));
    window.setWindowTitle(QStringLiteral("Keyvora"));
    window.resize(400, 200);
    window.show();
    state.gMusicOn = 0;
    return app.exec();
}
