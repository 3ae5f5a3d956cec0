#pragma once
// View in a drill window: what shows of a session, and the review's page bar. View shows what
// is hidden and hides what shows; while it shows, the page bar pages through the finished
// session, also with Left and Right at window level. The drill's review part (DrillReview)
// says what shows and how its pages turn; a drill without one gets the frame's own review,
// its working area read-only with the status bar. The frame holds one and calls it at View and
// for the arrow keys, and tells it when a session shows the working area and when "再见"
// hides it.
#include <functional>

class DrillReview;
class QWidget;

class SessionView {
public:
    // The drill's review part; the working area (may be null) and the status bar shown by the
    // frame's own review.
    void attach(DrillReview* review, std::function<QWidget*()> workArea, QWidget* statusBar);
    // The working area shows (a session, or its review) or not.
    void setWorkShown(bool shown) { workShown_ = shown; }
    // View.
    void toggle();
    // Left or Right at window level: true when the review's bar paged.
    bool pageKey(int vk) const;

private:
    DrillReview* review_ = nullptr;
    std::function<QWidget*()> workArea_;
    QWidget* statusBar_ = nullptr;
    bool workShown_ = false;
};
