// Keyvora: numeric-keypad data-entry trainer.
#include <QApplication>

#include "app/drill_table.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "core/random.h"
#include "core/sdl_sound_output.h"
#include "core/session_state.h"
#include "core/settings.h"
#include "core/sound.h"
#include "ui/common/fonts.h"
#include "ui/common/qt_dialogs.h"
#include "ui/main/main_window.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program ends only through endProgram: the main window is hidden, not closed,
    // while a drill window is open, and closing that drill must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
    const QString programDir = QCoreApplication::applicationDirPath();

    static SessionState state;
    SystemClock clock;
    StdRandom random;
    QtDialogs dialogs;
    SdlSoundOutput sound(programDir);   // opens the audio device on the first cue, not here
    bool ending = false;
    // Works before the event loop runs (main then returns at once) and inside it.
    auto endProgram = [&ending] {
        if (ending)
            return;
        ending = true;
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    };
    AppContext ctx{state, clock, random, dialogs, sound, programDir, endProgram};

    state.gDbPath = ctx.path(QStringLiteral("\\db\\StCkDb.vqd"));
    const std::optional<QString> password = LoadDbPassword(programDir);
    if (!password) {
        dialogs.message(QStringLiteral("没有设置数据库密码，程序无法打开练习数据库。\n请在程序目录的 %1 中写一行 "
                                       "db_password=密码，或设置环境变量 %2。")
                            .arg(QLatin1String(kSettingsFileName), QLatin1String(kPasswordEnvironmentVariable)),
                        QStringLiteral("错误"), MessageIcon::Error);
        return 1;
    }
    state.gDbPassword = *password;
    FillKeyGroups(state);
    FillRangeNames(state);

    MainWindow mainWindow(ctx, MakeDrillTable());   // loading it opens the practice database
    if (ending || !mainWindow.loaded())
        return 1;
    mainWindow.show();
    state.gMusicOn = 0;
    return app.exec();
}
