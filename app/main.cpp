// Keyvora: numeric-keypad data-entry trainer.
#include <QApplication>
#include <QFileInfo>
#include <future>

#include "app/drill_table.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "core/random.h"
#include "core/lazy_sound_output.h"
#include "core/practice_db.h"
#include "core/session_state.h"
#include "core/settings.h"
#include "core/sound.h"
#include "ui/common/fonts.h"
#include "ui/common/locale.h"
#include "ui/common/picture.h"
#include "ui/common/qt_dialogs.h"
#include "ui/main/main_window.h"

namespace {
// The folder the program runs from, as QCoreApplication::applicationDirPath gives it, but
// before there is an application.
QString ProgramFolder() { return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).path(); }
}   // namespace

int main(int argc, char** argv)
{
    // Deriving the database key takes a good part of start-up: it runs on a second thread from
    // the very start, while Qt is set up and the main window is built; the window then takes
    // the opened database (or says why not).
    const QString earlyProgramDir = ProgramFolder();
    const PasswordSetting earlySetting = ReadPasswordSetting(earlyProgramDir);
    const auto startOpening = [](const QString& dbPath, const QString& password) {
        return std::async(std::launch::async, PreparePracticeDatabase, dbPath, password);
    };
    const QString earlyDbPath = earlyProgramDir + QStringLiteral("/db/StCkDb.vqd");
    std::future<PreparedDatabase> opening;
    if (earlySetting.password && !earlySetting.pendingPassword)   // not after an interrupted change
        opening = startOpening(earlyDbPath, *earlySetting.password);

    QApplication app(argc, argv);
    // The program ends only through endProgram: the main window is hidden, not closed,
    // while a drill window is open, and closing that drill must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallChineseLocale(app);
    const QString programDir = QCoreApplication::applicationDirPath();

    static SessionState state;
    SystemClock clock;
    StdRandom random;
    QtDialogs dialogs;
    // The player and its libraries are loaded on the first cue, not here.
    LazySoundOutput sound(LazySoundOutput::modulePathIn(programDir), programDir);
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
    // The first window's pictures are decoded on another thread from here on.
    PreloadPictures(MainWindow::startPictures(ctx));
    // The interface font lies beside the pictures.
    InstallFontSubstitutions(ctx.path(QStringLiteral("\\image")));

    // The setting is read again to tell its warnings and errors; the early opening is kept
    // when it used the file and the password that count.
    state.gDbPath = ctx.path(QStringLiteral("\\db\\StCkDb.vqd"));
    if (!LoadPasswordSettingAtStart(ctx))
        return 1;
    if (!opening.valid() || state.gDbPath != earlyDbPath || state.gDbPassword != earlySetting.password)
        opening = startOpening(state.gDbPath, state.gDbPassword);
    FillKeyGroups(state);
    FillRangeNames(state);

    MainWindow mainWindow(ctx, MakeDrillTable(), [&opening] { return opening.get(); });
    if (ending || !mainWindow.loaded())
        return 1;
    mainWindow.show();
    state.gMusicOn = 0;
    return app.exec();
}
