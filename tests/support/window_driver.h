#pragma once
// Drives a drill window as a student would: shows and activates it, finds its controls by
// their objectNames, sends keys through the platform (so they reach the focused control
// after the window's key preview), and moves the fake clock on with ticks. No sleeping.
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "support/fakes.h"
#include "store/store_links.h"

template <typename Window>
class WindowDriver {
public:
    TestContext t;
    QWidget mainWindow;   // stands for the main window the drill returns to
    QPointer<Window> w;

    WindowDriver() = default;
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;
    virtual ~WindowDriver() { delete w.data(); }

    // Takes the window under test (made on t.ctx with &mainWindow as its main window).
    void open(Window* window) { w = window; }

    bool show()
    {
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }

    template <typename T = QWidget>
    T* child(const QString& name) const
    {
        return w->template findChild<T*>(name);
    }
    QString text(const QString& labelName) const { return child<QLabel>(labelName)->text(); }
    bool visible(const QString& name) const { return child(name)->isVisible(); }

    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w->windowHandle(), k, m); }
    // Characters typed on the main keyboard.
    void type(const QString& s)
    {
        for (QChar c : s)
            QTest::keyClick(w->windowHandle(), c.toLatin1());
    }
    // Moves the clock on and lets the window's timer beat once.
    void tick(double seconds = 0)
    {
        t.clock.advance(seconds);
        w->tick();
    }
    // Steps: "Enter", "Esc", "F1".."F6", or "+N" to move the clock on N seconds and tick.
    void drive(const QStringList& steps)
    {
        static const QHash<QString, Qt::Key> keys = {
            {"Enter", Qt::Key_Return}, {"Esc", Qt::Key_Escape}, {"F1", Qt::Key_F1}, {"F2", Qt::Key_F2},
            {"F3", Qt::Key_F3},        {"F4", Qt::Key_F4},      {"F5", Qt::Key_F5}, {"F6", Qt::Key_F6}};
        for (const QString& s : steps) {
            if (s.startsWith(QLatin1Char('+')))
                tick(s.mid(1).toDouble());
            else
                key(keys.value(s));
        }
    }
    int historyRows() const
    {
        return t.store.gConn.query(QStringLiteral("SELECT COUNT(*) FROM 历史记录")).rows[0][0].toInt();
    }
};
