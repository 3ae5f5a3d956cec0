#pragma once
// An entry box that filters the keys typed into it must filter every other way text can
// arrive too. The guard routes text committed by an input method through the box's own
// key handling, one character at a time, as if each had been typed; and it refuses what
// has no key to filter: pasting (Ctrl+V, Shift+Insert, the middle button, the context
// menu) and dropping.
#include <QObject>

class QWidget;

class EntryGuard : public QObject {
public:
    // Guards `box` (a QLineEdit or a text edit); the guard lives as long as the box.
    static void install(QWidget* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EntryGuard(QWidget* box);
    QWidget* box_;
};
