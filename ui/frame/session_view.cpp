/*
 * Flips what a drill window shows between shown and hidden, falling back to the frame's own
 * working-area review when the drill gives no show function, and hands arrow keys to the review's
 * page bar.
 */
#include "ui/frame/session_view.h"

#include <QWidget>

#include "ui/frame/drill_parts.h"
#include "ui/frame/page_bar.h"

void SessionView::attach(DrillReview* review, std::function<QWidget*()> workArea, QWidget* statusBar)
{
    review_ = review;
    workArea_ = std::move(workArea);
    statusBar_ = statusBar;
}

void SessionView::toggle()
{
    SessionReview r = review_->review();
    if (!r.show) {
        // The frame's own review: the working area, read-only, with the status bar.
        QWidget* w = workArea_();
        if (!w)
            return;
        r.shown = [this] { return workShown_; };
        // The working area is disabled before it is shown, so the frame's review is read-only; the
        // status bar follows its visibility.
        r.show = [this, w](bool show) {
            w->setEnabled(false);
            workShown_ = show;
            w->setVisible(show);
            statusBar_->setVisible(show);
        };
    }
    const bool show = !r.shown();
    r.show(show);
    if (!r.bar)
        return;
    if (!show)
        r.bar->close();
    else if (r.paged)
        r.bar->review(r.pages, r.showPage);
}

bool SessionView::pageKey(int vk) const
{
    const SessionReview r = review_->review();
    return r.bar && r.bar->pageKey(vk);
}
