/*
 * Shows a red banner over a drill window while Num Lock is known to be off and the window is
 * active. The state comes from a probe and from the keys. By default the probe reads the X11
 * keyboard indicator through a libX11 already in the process. An application-wide filter sees the
 * window's activation and the key presses reaching its native window. It asks the probe again on
 * activation and after a Num Lock press, and reads other keypad keys for the state.
 */
#include "ui/frame/num_lock_banner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <dlfcn.h>

NumLockBanner::NumLockBanner(QWidget* window, const QRect& area)
    : QLabel(QStringLiteral("数字锁定键（Num Lock）未打开"), window), window_(window), probe_(X11NumLockLight)
{
    setObjectName(QStringLiteral("NumLockBanner"));
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("background: #D62828; color: white; border-radius: 4px;"
                                 "font: bold 12pt \"微软雅黑\";"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(area);
    hide();
    // The filter is installed on the application so key presses are seen at the window handle
    // before any widget handles them.
    qApp->installEventFilter(this);
}

NumLockBanner::~NumLockBanner()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void NumLockBanner::setProbe(Probe probe)
{
    probe_ = std::move(probe);
    ask();
}

void NumLockBanner::setNumLockOn(std::optional<bool> on)
{
    on_ = on;
    refresh();
}

std::optional<bool> NumLockBanner::NumLockFromKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::KeypadModifier) || (modifiers & Qt::ShiftModifier))
        return std::nullopt;
    // For example, keypad 7 gives true, keypad Home gives false, and keypad Enter or the main
    // row's 7 gives no answer.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || qtKey == Qt::Key_Period || qtKey == Qt::Key_Comma)
        return true;
    switch (qtKey) {
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left:
    case Qt::Key_Right: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Insert:
    case Qt::Key_Delete: case Qt::Key_Clear:
        return false;
    default:
        return std::nullopt;
    }
}

void NumLockBanner::ask()
{
    if (!probe_)
        return;
    // An unknown reading leaves the last known state in place.
    if (const std::optional<bool> on = probe_())
        setNumLockOn(on);
}

void NumLockBanner::refresh()
{
    // on_ == false is false for an unknown state, so the banner shows only when Num Lock is known
    // to be off.
    const bool show = on_ == false && windowActive_;
    if (show) {
        raise();
        // shown_ spares repeated setVisible calls. raise runs every time so the banner stays above
        // controls built after it.
        if (!shown_)
            setVisible(true);
    } else if (shown_) {
        setVisible(false);
    }
    shown_ = show;
}

bool NumLockBanner::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == window_ && (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate)) {
        windowActive_ = type == QEvent::WindowActivate;
        if (windowActive_)
            ask();
        refresh();
        return false;
    }
    // Keys are watched where they reach the window, before any control or the window's own
    // key handling has had them (and may have kept them): once each, whoever uses them.
    if (type != QEvent::KeyPress || !window_->windowHandle() || watched != window_->windowHandle())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_NumLock) {
        // Ask the platform once the key has done its work; without one, turn it round.
        if (on_ && !key->isAutoRepeat())
            setNumLockOn(!*on_);
        QTimer::singleShot(0, this, &NumLockBanner::ask);
    } else if (const std::optional<bool> on = NumLockFromKey(key->key(), key->modifiers())) {
        if (on != on_)
            setNumLockOn(on);
    }
    return false;
}

// ---- X11 ----

namespace {
// Xlib's own declarations, with its types written out: its headers' macros (None, Bool,
// Status, ...) would clash with Qt's names.
using XInternAtomFunction = unsigned long (*)(void* display, const char* name, int onlyIfExists);
using XkbGetNamedIndicatorFunction = int (*)(void* display, unsigned long name, int* index, int* on, void* map,
                                             int* real);

struct Xlib {
    XInternAtomFunction internAtom = nullptr;
    XkbGetNamedIndicatorFunction namedIndicator = nullptr;
};

const Xlib& LoadXlib()
{
    // The functions are resolved once per process, and a failed lookup stays null for the whole
    // run.
    static const Xlib xlib = [] {
        Xlib x;
        // Already in the process when Qt runs on X11: this only finds it.
        void* handle = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!handle)
            return x;
        x.internAtom = reinterpret_cast<XInternAtomFunction>(dlsym(handle, "XInternAtom"));
        x.namedIndicator = reinterpret_cast<XkbGetNamedIndicatorFunction>(dlsym(handle, "XkbGetNamedIndicator"));
        return x;
    }();
    return xlib;
}
}   // namespace

std::optional<bool> X11NumLockLight()
{
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return std::nullopt;
    const Xlib& xlib = LoadXlib();
    if (!xlib.internAtom || !xlib.namedIndicator)
        return std::nullopt;
    void* display = x11->display();
    // The atom is interned once, on the first display asked; it names the indicator for
    // XkbGetNamedIndicator.
    static const unsigned long numLockName = xlib.internAtom(display, "Num Lock", 0);
    int on = 0;
    // A zero atom or a failed query gives no answer rather than reporting the lock as off.
    if (!numLockName || !xlib.namedIndicator(display, numLockName, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on != 0;
#else
    return std::nullopt;
#endif
}
