#pragma once
// With Num Lock off the keypad types navigation keys, and a drill judges them wrong. The
// student sees the penalties but not why; this banner says it, at the bottom edge of the drill
// window, while the window is active and Num Lock is off, and goes as soon as it is on again.
//
// Qt has no portable way to ask for the Num Lock state, so the banner learns it from what
// arrives: a keypad key that comes as a navigation key (Key_Home with the keypad modifier)
// means off, a keypad digit means on, the Num Lock key itself turns it round. Where the
// platform can be asked (the keyboard lights of X11), it is asked when the window becomes
// active and after the Num Lock key, so the banner is right before the first keystroke too.
#include <QLabel>
#include <functional>
#include <optional>

class NumLockBanner : public QLabel {
    Q_OBJECT
public:
    // What the platform says now: on, off, or nothing (it cannot be asked).
    using Probe = std::function<std::optional<bool>()>;

    // A child of the drill window `window`, lying over `area` (window coordinates). Asks
    // the X11 keyboard lights when there are any.
    NumLockBanner(QWidget* window, const QRect& area);
    ~NumLockBanner() override;

    // Replaces the way the platform is asked (tests; nothing = cannot be asked).
    void setProbe(Probe probe);
    // What is known of Num Lock: on, off, or not known yet.
    std::optional<bool> numLockOn() const { return on_; }
    void setNumLockOn(std::optional<bool> on);

    // What one key press says of Num Lock: a keypad digit or point means on; a keypad key
    // that came as a navigation key (Home, End, arrows, Page Up/Down, Insert, Delete,
    // Clear) means off; anything else, and any key with Shift (which turns the keypad's
    // meaning round), says nothing.
    static std::optional<bool> NumLockFromKey(int qtKey, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ask();
    void refresh();

    QWidget* window_;
    Probe probe_;
    std::optional<bool> on_;
    bool windowActive_ = false;   // as the window's last activation event said
    bool shown_ = false;
};

// The Num Lock light of the X11 keyboard; nothing when the program does not run on X11 or
// the server cannot tell. Xlib is looked up at run time, so nothing is linked for it.
std::optional<bool> X11NumLockLight();
