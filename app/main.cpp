// Keyvora: numeric-keypad data-entry trainer.
#include <QApplication>
#include <QDBusConnection>
#include <future>
#include <memory>

#include "app/drill_table.h"
#include "app/end_on_signal.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "core/random.h"
#include "core/lazy_sound_output.h"
#include "core/program_paths.h"
#include "print/pdf_documents.h"
#include "store/practice_db.h"
#include "core/session_state.h"
#include "store/store_links.h"
#include "core/settings.h"
#include "store/practice_password.h"
#include "ui/storage/class_server.h"
#include "core/sound.h"
#include "store/user_files.h"
#include "ui/common/fonts.h"
#include "ui/common/locale.h"
#include "ui/common/picture.h"
#include "ui/common/qt_dialogs.h"
#include "ui/main/main_window.h"

int main(int argc, char** argv)
{
    // Deriving the database key takes a good part of start-up: it runs on a second thread from
    // the very start, while Qt is set up and the main window is built; the window then takes
    // the opened database (or says why not).
    const ProgramPaths paths = LocateProgramPaths(ExecutableFolder());
    // A user's first start makes their own database; what went wrong is told once Qt is there.
    const QString userFilesProblem = MakeUserFiles(paths);
    const PasswordSetting earlySetting = ReadPasswordSetting(paths.settings);
    const auto startOpening = [](const QString& dbPath, const QString& password) {
        return std::async(std::launch::async, PreparePracticeDatabase, dbPath, password);
    };
    std::future<PreparedDatabase> opening;
    if (userFilesProblem.isEmpty() && earlySetting.password && !earlySetting.pendingPassword)   // not after an interrupted change
        opening = startOpening(paths.dbPath, *earlySetting.password);
    // The first window's large background is decoded beside Qt's set-up too; its smaller
    // pictures follow once Qt is there (the window asks for them again).
    DrillTable drills = MakeDrillTable();
    PreloadPictures(MainWindow::startPictures(paths.dataDir, drills));

    QApplication app(argc, argv);
    // The screen-reader bridge connects to the session bus when the first control is named,
    // and the window's construction waits for that; where no bus address is set, the
    // connection first tries to launch one. Connecting now lets that run beside the rest of
    // the set-up; the bridge then finds the connection made.
    auto connectingBus = std::async(std::launch::async, [] { QDBusConnection::sessionBus(); });
    // The program ends only through endProgram: the main window is hidden, not closed,
    // while a drill window is open, and closing that drill must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallChineseLocale(app);

    static SessionState state;
    static StoreLinks store;
    SystemClock clock;
    StdRandom random;
    QtDialogs dialogs;
    // The player and its libraries are loaded on the first cue, not here.
    LazySoundOutput sound(paths.soundModule, paths.dataDir);
    // So is the drawing of printable documents, on the first one.
    UsePdfModule(paths.pdfModule);
    bool ending = false;
    // Works before the event loop runs (main then returns at once) and inside it.
    auto endProgram = [&ending] {
        if (ending)
            return;
        ending = true;
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    };
    AppContext ctx{state, store, clock, random, dialogs, sound, paths.dataDir, endProgram};
    EndProgramOnSignal(&app, endProgram);
    // The rest of the first window's pictures are decoded on another thread from here on.
    PreloadPictures(MainWindow::startPictures(paths.dataDir, drills));
    // The interface font lies beside the pictures.
    InstallFontSubstitutions(ctx.path(QStringLiteral("\\image")));

    if (!userFilesProblem.isEmpty()) {
        dialogs.message(userFilesProblem, QStringLiteral("错误"), MessageIcon::Error);
        return 1;
    }
    // The setting is read again to tell its warnings and errors; the early opening is kept
    // when it used the password that counts.
    state.gDbPath = paths.dbPath;
    if (!LoadPasswordSettingAtStart(ctx, paths.settings, WorkingDbPassword))
        return 1;
    if (!opening.valid() || state.gDbPassword != earlySetting.password)
        opening = startOpening(state.gDbPath, state.gDbPassword);
    FillKeyGroups(state);
    FillRangeNames(state);
    state.gTargetKph = ReadTargetKphSetting(paths.settings);

    MainWindow mainWindow(ctx, std::move(drills), [&opening] { return opening.get(); });
    if (ending || !mainWindow.loaded())
        return 1;
    mainWindow.show();
    // With a class server the worker connects and sends while the window is already up.
    std::unique_ptr<ClassServer> classServer;
    if (const QString server = ReadServerSetting(paths.settings); !server.isEmpty()) {
        classServer = std::make_unique<ClassServer>(ctx, server);
        ctx.server = classServer.get();
        mainWindow.refreshRoster();   // the login panel of the class server (教师登录)
        QObject::connect(classServer.get(), &ClassServer::reachableChanged, &mainWindow, [&mainWindow](bool reachable) {
            if (reachable)
                mainWindow.refreshRoster();
        });
    }
    state.gMusicOn = 0;
    return app.exec();
}
