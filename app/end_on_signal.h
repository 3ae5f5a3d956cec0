#pragma once
// The program ended by the system (SIGTERM at shutdown or logout, SIGHUP when its terminal
// goes, SIGINT): it ends as its own exit does, so an exam attempt under way is handed in and
// the history written, instead of the process dying where it stands.
#include <functional>

class QObject;

// Runs `endProgram` on the GUI thread when one of those signals arrives. Call once, with the
// application object as `parent`.
void EndProgramOnSignal(QObject* parent, std::function<void()> endProgram);
