#include "ui/common/entry_guard.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

EntryGuard::EntryGuard(QWidget* box) : QObject(box), box_(box) {}

void EntryGuard::install(QWidget* box)
{
    auto* guard = new EntryGuard(box);
    box->installEventFilter(guard);
    box->setAcceptDrops(false);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    // A text edit takes its mouse and drops on its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(box)) {
        area->viewport()->installEventFilter(guard);
        area->viewport()->setAcceptDrops(false);
    }
}

bool EntryGuard::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::InputMethod: {
        // The committed text is typed key by key through the box's filter; what the input
        // method is still composing never shows in the box.
        const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box_, &press);
        }
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        return static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}
