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
    if (event->type() != QEvent::KeyPress || !window_)
        return false;
    // Each key press is delivered once to the focused widget (or the window itself);
    // only those inside our window are previewed.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_.data())
        return false;
    return handler_(static_cast<QKeyEvent*>(event));
}
