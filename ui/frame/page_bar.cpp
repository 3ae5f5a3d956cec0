/*
 * Builds the review page bar and keeps its paging state. review() stores the page count and the
 * callback that puts a page up, then starts on page 1, or on 0 when there are no pages.
 * previous(), next() and pageKey() keep page_ within 1..count_, and showCurrent() shows each image
 * only while a page lies its way, then sets the line from the callback. showLine() and close() set
 * page_ to 0, which turns paging off until the next review().
 */
#include "ui/frame/page_bar.h"

#include <QLabel>

#include "core/app_context.h"
#include "core/keys.h"
#include "ui/common/picture.h"
#include "ui/common/placement.h"

namespace {
constexpr int kBarW = 3690, kBarH = 540, kImageSide = 450;
}

PageBar::PageBar(QWidget* parent, const AppContext& ctx, int leftTw, int topTw, bool filled) : QWidget(parent)
{
    setObjectName(QStringLiteral("FraFy"));
    if (filled)
        FillPanel(this, Qt::white, Qt::black);
    Place(this, leftTw, topTw, kBarW, kBarH);

    LabTs3 = new QLabel(QStringLiteral("第1页共1页"), this);
    LabTs3->setObjectName(QStringLiteral("LabTs3"));
    LabTs3->setFont(QFont(QStringLiteral("宋体"), 15));
    LabTs3->setAlignment(Qt::AlignCenter);
    Place(LabTs3, 540, 60, 2610, 420);

    static const char* const names[2] = {"前一页", "后一页"};
    for (int i = 0; i < 2; ++i) {
        const QString name = QString::fromUtf8(names[i]);
        ImgFy[i] = new ImageButton(this);
        ImgFy[i]->setObjectName(QStringLiteral("ImgFy(%1)").arg(i));
        ImgFy[i]->setToolTip(name);
        ImgFy[i]->setAccessibleName(name);
        ImgFy[i]->setPicture(ctx.path(QStringLiteral("\\image\\按钮\\") + name + QStringLiteral(".png")));
        // The previous image sits 45 twips in from the left edge and the next one 45 in from the
        // right: 3690 − 45 − 450 = 3195.
        Place(ImgFy[i], i == 0 ? 45 : kBarW - 45 - kImageSide, 45, kImageSide, kImageSide);
        ImgFy[i]->hide();
    }
    connect(ImgFy[0], &ImageButton::clicked, this, &PageBar::previous);
    connect(ImgFy[1], &ImageButton::clicked, this, &PageBar::next);
    hide();
}

void PageBar::review(int pageCount, ShowPage show)
{
    show_ = std::move(show);
    count_ = pageCount;
    // With no pages page_ is 0, so neither image shows, the line is left as it was and the arrows
    // do nothing.
    page_ = pageCount > 0 ? 1 : 0;
    this->show();
    raise();
    showCurrent();
}

void PageBar::close()
{
    hide();
    ImgFy[0]->hide();
    ImgFy[1]->hide();
    page_ = 0;
}

void PageBar::showLine(const QString& line)
{
    ImgFy[0]->hide();
    ImgFy[1]->hide();
    page_ = 0;   // no paging during a session
    LabTs3->setText(line);
    show();
    raise();
}

void PageBar::previous()
{
    if (page_ <= 1)
        return;
    --page_;
    showCurrent();
}

void PageBar::next()
{
    // A page_ below 1 means no review is running, because showLine() or close() set it to 0.
    if (page_ < 1 || page_ >= count_)
        return;
    ++page_;
    showCurrent();
}

void PageBar::showCurrent()
{
    ImgFy[0]->setVisible(page_ > 1);
    ImgFy[1]->setVisible(page_ >= 1 && page_ < count_);
    if (page_ >= 1 && show_)
        LabTs3->setText(show_(page_));
}

bool PageBar::pageKey(int vk)
{
    // The arrows page while the image of their way shows: in review, with a page that way.
    if (vk == Vk::Left && page_ > 1) {
        previous();
        return true;
    }
    if (vk == Vk::Right && page_ >= 1 && page_ < count_) {
        next();
        return true;
    }
    return false;
}
