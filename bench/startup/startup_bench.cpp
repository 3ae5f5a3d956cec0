// Start-up benchmark: launches whole programs as a student's desktop would and times each
// from the moment it is started to its first window being mapped and first painted, with
// its peak resident memory once it has sat idle. Several programs are run in interleaved
// rounds, so that a busy machine slows them alike, and their medians are compared.
//
//   keyvora-startup-bench [--rounds N] [--idle SECONDS] name=command [name=command ...]
//
// The first program is the one measured; every other is compared with it (the ratio is
// first / other). Needs an X display (DISPLAY), such as Xvfb without a window manager.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

struct Program {
    std::string name;
    std::string command;
    std::vector<double> mapped, painted, peakMiB;
};

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// VmHWM of the process in MiB, or -1.
double peakMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

// Waits for the next X event up to the deadline; false on timeout.
bool nextEvent(Display* dpy, XEvent& ev, Clock::time_point deadline)
{
    while (!XPending(dpy)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, int(left));
    }
    XNextEvent(dpy, &ev);
    return true;
}

bool runOnce(Display* dpy, int damageEvent, Program& prog, double idleSeconds)
{
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, True);   // forget what came before

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        execl("/bin/sh", "sh", "-c", ("exec " + prog.command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::map<Window, Damage> damages;
    Window shown = 0;
    double mapped = -1, painted = -1;
    const auto deadline = start + std::chrono::seconds(20);
    XEvent ev;
    while (painted < 0 && nextEvent(dpy, ev, deadline)) {
        if (ev.type == CreateNotify && ev.xcreatewindow.parent == root) {
            // Watched from its creation, so that no paint slips by before the map is seen.
            damages[ev.xcreatewindow.window] = XDamageCreate(dpy, ev.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (ev.type == MapNotify && !shown && damages.count(ev.xmap.window)) {
            shown = ev.xmap.window;
            mapped = msSince(start);
        } else if (ev.type == damageEvent + XDamageNotify) {
            const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&ev);
            if (shown && d->drawable == shown)
                painted = msSince(start);
            XDamageSubtract(dpy, d->damage, None, None);
        }
    }
    for (auto& [w, d] : damages) {
        (void)w;
        XDamageDestroy(dpy, d);
    }
    XSync(dpy, False);
    bool ok = painted >= 0;
    if (ok) {
        usleep(useconds_t(idleSeconds * 1e6));
        const double peak = peakMiB(pid);
        prog.mapped.push_back(mapped);
        prog.painted.push_back(painted);
        if (peak > 0)
            prog.peakMiB.push_back(peak);
    } else {
        std::fprintf(stderr, "%s: no window painted within 20 s\n", prog.name.c_str());
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    usleep(200000);   // let the server forget the windows
    return ok;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
}   // namespace

int main(int argc, char** argv)
{
    int rounds = 15;
    double idle = 3;
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (a == "--idle" && i + 1 < argc)
            idle = std::atof(argv[++i]);
        else if (const auto eq = a.find('='); eq != std::string::npos)
            programs.push_back({a.substr(0, eq), a.substr(eq + 1), {}, {}, {}});
    }
    if (programs.empty()) {
        std::fprintf(stderr, "usage: %s [--rounds N] [--idle SECONDS] name=command ...\n", argv[0]);
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!dpy || !XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        std::fprintf(stderr, "needs an X display with the DAMAGE extension (DISPLAY=%s)\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 2;
    }
    for (int r = 0; r < rounds; ++r)
        for (Program& p : programs)
            runOnce(dpy, damageEvent, p, idle);

    std::printf("%-12s %6s %14s %14s %12s\n", "program", "runs", "mapped ms", "painted ms", "peak MiB");
    for (const Program& p : programs)
        std::printf("%-12s %6zu %14.1f %14.1f %12.1f\n", p.name.c_str(), p.painted.size(), median(p.mapped),
                    median(p.painted), median(p.peakMiB));
    const Program& first = programs.front();
    for (size_t i = 1; i < programs.size(); ++i) {
        const Program& o = programs[i];
        std::printf("%s / %s: mapped %.2f, painted %.2f, peak memory %.2f\n", first.name.c_str(), o.name.c_str(),
                    median(first.mapped) / median(o.mapped), median(first.painted) / median(o.painted),
                    median(first.peakMiB) / median(o.peakMiB));
    }
    XCloseDisplay(dpy);
    return 0;
}
