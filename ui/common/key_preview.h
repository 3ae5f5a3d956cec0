#pragma once
// "Key preview": a window sees every key before its focused control. An event filter on
// the application routes key presses of any widget inside the window to the window's
// handler first; the handler says whether it consumed the key.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QKeyEvent;

class KeyPreview : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QKeyEvent*)>;   // true: the key stops here
    // Installs the filter for `window` (removed with the window).
    KeyPreview(QWidget* window, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    Handler handler_;
    const QEvent* lastPress_ = nullptr;   // the press being offered up the parent chain
    QPointer<QWidget> lastReceiver_;
};
