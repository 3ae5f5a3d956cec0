#pragma once
// The services every window is given: the session record and the seams to the platform.
#include <QString>
#include <functional>

#include "core/drill_facts.h"

struct SessionState;
struct StoreLinks;
class Clock;
class Random;
class Dialogs;
class SoundOutput;
class ClassServer;

struct AppContext {
    SessionState& state;
    StoreLinks& store;               // the open connections (store/store_links.h)
    Clock& clock;
    Random& random;
    Dialogs& dialogs;
    SoundOutput& sound;
    QString programDir;              // the folder with db/, image/ and sound/
    std::function<void()> endProgram; // closes every window and ends the run
    ClassServer* server = nullptr;    // the class server's link; none with the practice file alone
    DrillList drills;                 // the program's drills in menu order, from the drill table

    // A path the program writes Windows-style relative to its folder ("\sound\2.wav",
    // "image\按钮\F2开始.jpg") as a full path under programDir.
    QString path(const QString& relative) const
    {
        QString r = relative;
        r.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (r.startsWith(QLatin1Char('/')))
            r.remove(0, 1);
        return programDir + QLatin1Char('/') + r;
    }
};
