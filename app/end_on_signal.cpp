#include "app/end_on_signal.h"

#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int gSignalSocket[2] = {-1, -1};

// A signal handler may do almost nothing: it writes one byte, and the event loop does the rest.
void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalSocket[0], &byte, 1);
}
}   // namespace

void EndProgramOnSignal(QObject* parent, std::function<void()> endProgram)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalSocket) != 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalSocket[1], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [notifier, endProgram = std::move(endProgram)] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(gSignalSocket[1], &byte, 1);
        notifier->setEnabled(false);   // once is enough; a second signal finds the program ending
        endProgram();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(s, &action, nullptr);
}
