#include "ui/stats/trend_chart.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "core/text_format.h"

namespace {
const QColor kNavy(0x23, 0x39, 0x5B);
const QColor kLine(0x3D, 0x7D, 0xD8);
const QColor kBest(0xFF, 0x9F, 0x1C);
const QColor kGrid(0xD8, 0xDE, 0xE8);
constexpr int kTicks = 4;
constexpr int kDotsUpTo = 80;   // sessions shown with a dot each
constexpr double kInset = 10;   // the first and last points' distance from the plot's sides

// Axis marks keep a decimal where a quarter of the range has one (92.5 between 90 and 100).
QString AxisText(double value) { return ShortestDecimal(std::round(value * 10) / 10); }
QString FigureText(double value) { return ShortestDecimal(std::round(value)); }
}   // namespace

TrendChart::TrendChart(const QString& title, const QString& unit, QWidget* parent)
    : QWidget(parent), title_(title), unit_(unit)
{
    setMouseTracking(true);
    setMinimumSize(320, 150);
}

double TrendChart::RoundAxisTop(double value)
{
    if (!(value > 0) || !std::isfinite(value))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (step * power >= value)
            return step * power;
    return 10 * power;
}

void TrendChart::setPoints(QVector<ChartPoint> points, Scale scale)
{
    points_ = std::move(points);
    double largest = 0, smallest = scale == Scale::Percent ? 100 : 0;
    for (const ChartPoint& p : points_) {
        largest = std::max(largest, p.value);
        smallest = std::min(smallest, p.value);
    }
    if (scale == Scale::Percent) {
        top_ = std::max(100.0, largest);
        // At least 10 points of range, so that a row of 100 % sessions has room below it.
        bottom_ = std::clamp(std::floor(smallest / 10.0) * 10.0, 0.0, 90.0);
    } else {
        bottom_ = 0;
        top_ = RoundAxisTop(largest);
    }
    update();
}

QRectF TrendChart::plotArea() const
{
    // Room for the title above, the value labels at the left and the session labels below.
    return QRectF(58, 30, std::max(10, width() - 58 - 16), std::max(10, height() - 30 - 26));
}

QPointF TrendChart::pointPosition(int i) const
{
    const QRectF area = plotArea();
    const int n = int(points_.size());
    if (i < 0 || i >= n)
        return {};
    // One point sits in the middle; more spread across, clear of the value labels.
    const QRectF room = area.adjusted(kInset, 0, -kInset, 0);
    const double x = n == 1 ? room.center().x() : room.left() + room.width() * i / (n - 1);
    const double share = (points_[i].value - bottom_) / (top_ - bottom_);
    const double y = area.bottom() - area.height() * std::clamp(share, 0.0, 1.0);
    return {x, y};
}

int TrendChart::pointNear(const QPointF& position) const
{
    if (points_.isEmpty() || !plotArea().adjusted(-8, -8, 8, 8).contains(position))
        return -1;
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < points_.size(); ++i) {
        const double d = std::abs(pointPosition(i).x() - position.x());
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return bestDistance <= 12 ? best : -1;
}

QString TrendChart::pointToolTip(int i) const
{
    if (i < 0 || i >= points_.size())
        return {};
    // Speeds in whole keystrokes; percentages with their one decimal, as the figures above.
    const bool percent = unit_ == QLatin1String("%");
    const QString figure = percent ? AxisText(points_[i].value) + unit_
                                   : FigureText(points_[i].value) + QLatin1Char(' ') + unit_;
    return points_[i].label + QStringLiteral("：") + figure;
}

bool TrendChart::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int i = pointNear(help->pos());
        if (i < 0) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), pointToolTip(i), this);
        }
        return true;
    }
    return QWidget::event(e);
}

void TrendChart::paintLegend(QPainter& p) const
{
    // At the top right: what the two marks mean.
    const QFontMetricsF metrics(p.font());
    const QString best = QStringLiteral("最高"), latest = QStringLiteral("最近");
    double x = width() - 12 - metrics.horizontalAdvance(latest);
    const double y = 15;
    p.setPen(kNavy);
    p.drawText(QPointF(x, y + 4), latest);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(kNavy);
    p.drawEllipse(QPointF(x - 8, y), 4.5, 4.5);
    x -= 22 + metrics.horizontalAdvance(best);
    p.setPen(kNavy);
    p.drawText(QPointF(x, y + 4), best);
    p.setPen(QPen(kBest, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(x - 10, y), 6, 6);
}

void TrendChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    QFont titleFont(QStringLiteral("微软雅黑"));
    titleFont.setPixelSize(14);
    titleFont.setBold(true);
    p.setFont(titleFont);
    p.setPen(kNavy);
    p.drawText(QRectF(8, 4, width() - 16, 22), Qt::AlignLeft | Qt::AlignVCenter, title_);

    const QRectF area = plotArea();
    QFont small(QStringLiteral("微软雅黑"));
    small.setPixelSize(11);
    p.setFont(small);
    paintLegend(p);
    for (int t = 0; t <= kTicks; ++t) {
        const double y = area.bottom() - area.height() * t / kTicks;
        p.setPen(QPen(kGrid, 1));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.setPen(kNavy);
        p.drawText(QRectF(0, y - 8, area.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   AxisText(bottom_ + (top_ - bottom_) * t / kTicks));
    }

    if (points_.isEmpty()) {
        p.setPen(QColor(0x6C, 0x7A, 0x93));
        p.drawText(area, Qt::AlignCenter, QStringLiteral("没有可显示的记录"));
        return;
    }

    // Below the axis: the first and the last session.
    p.setPen(kNavy);
    p.drawText(QRectF(area.left() - 20, area.bottom() + 4, 160, 18), Qt::AlignLeft | Qt::AlignTop,
               points_.first().label);
    if (points_.size() > 1)
        p.drawText(QRectF(area.right() - 160, area.bottom() + 4, 160 + 10, 18), Qt::AlignRight | Qt::AlignTop,
                   points_.last().label);

    QPolygonF line;
    line.reserve(points_.size());
    int best = 0;
    for (int i = 0; i < points_.size(); ++i) {
        line << pointPosition(i);
        if (points_[i].value > points_[best].value)
            best = i;
    }
    // Hundreds of sessions lie a pixel apart: a hairline shows them as clearly and is drawn
    // several times faster than a broad line's outline.
    QPen pen(kLine, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (points_.size() > kDotsUpTo) {
        pen.setWidth(1);
        pen.setCosmetic(true);
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
    // Dots while they stay apart; with hundreds of sessions the line alone reads better.
    if (points_.size() <= kDotsUpTo) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(kLine);
        for (int i = 0; i < points_.size(); ++i)
            p.drawEllipse(pointPosition(i), 3.5, 3.5);
    }
    p.setPen(QPen(kBest, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(pointPosition(best), 7, 7);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(kNavy);
    p.drawEllipse(pointPosition(int(points_.size()) - 1), 4.5, 4.5);
}
