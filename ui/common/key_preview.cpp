#include "ui/common/key_preview.h"

#include <QApplication>
#include <QKeyEvent>

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        lastPress_ = nullptr;   // the next press is a new key, whatever its address
        return false;
    }
    if (event->type() != QEvent::KeyPress || !window_)
        return false;
    // Only key presses inside our window are previewed.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_.data())
        return false;
    // A key the focused widget ignores is offered to its parent, then to the parent's
    // parent, and every offer passes this filter again: preview each key only once.
    if (event == lastPress_ && lastReceiver_ && widget == lastReceiver_->parentWidget()) {
        lastReceiver_ = widget;
        return false;
    }
    lastPress_ = event;
    lastReceiver_ = widget;
    return handler_(static_cast<QKeyEvent*>(event));
}
