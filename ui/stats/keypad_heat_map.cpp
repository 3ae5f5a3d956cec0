/*
 * Paints the numeric keypad as a heat map. Each key cap is filled with the colour of its error
 * rate from ErrorRate(pressed, wrong), or kUnusedKeyColour when there is no rate, and shows its
 * caption and percentage. A gradient legend sits below the keypad. padArea fits square key units
 * above a strip reserved for the legend, and keyRect, keyAt, the tooltip, the painting and the
 * legend are all derived from it, so a resize moves them together. setCounts only stores the
 * counts and schedules a repaint; tooltips are built when asked, from the key under the mouse.
 */
#include "ui/stats/keypad_heat_map.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

#include "core/kph.h"
#include "core/text_format.h"

namespace {

// Each key's cell on the keypad's 4 × 5 grid: column, row, width, height in keys.
struct Cell {
    int column, row, width, height;
};
// Indexed by the PadKey value, so the entries follow PadKey's order. The + and Enter keys span two
// rows, and 0 spans two columns.
constexpr std::array<Cell, kPadKeyCount> kCells{{
    {0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {3, 0, 1, 1},   // NumLock / * -
    {0, 1, 1, 1}, {1, 1, 1, 1}, {2, 1, 1, 1}, {3, 1, 1, 2},   // 7 8 9 +
    {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1},                 // 4 5 6
    {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 2},   // 1 2 3 Enter
    {0, 4, 2, 1}, {2, 4, 1, 1},                               // 0 .
}};
constexpr int kColumns = 4, kRows = 5;
// Each key rect loses half a gap on every side. kLegendHeight is kept free below the keypad.
constexpr double kGap = 6;
constexpr double kLegendHeight = 46;

QColor ToColour(const HeatColour& c) { return QColor(c.red, c.green, c.blue); }

QString Percent(double rate)
{
    // Rounds to one decimal place: a rate of 0.12345 becomes 12.3 before ShortestDecimal formats
    // it.
    return ShortestDecimal(std::round(rate * 1000.0) / 10.0) + QLatin1Char('%');
}

}   // namespace

KeypadHeatMap::KeypadHeatMap(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("keypadHeatMap"));
    setMouseTracking(true);
    setMinimumSize(260, 330);
}

QSize KeypadHeatMap::sizeHint() const { return {320, 420}; }

void KeypadHeatMap::setCounts(const KeypadCounts& counts)
{
    counts_ = counts;
    update();
}

QRectF KeypadHeatMap::padArea() const
{
    // Square keys, as large as the room allows, centred across.
    const QRectF room(0, 0, width(), height() - kLegendHeight);
    // The unit is the smaller of width / 4 and height / 5, and at least 1. At 320 × 420 the room
    // is 320 × 374, so the unit is 74.8, the keypad is 299.2 wide and its left edge is at 10.4.
    const double unit = std::max(1.0, std::min(room.width() / kColumns, room.height() / kRows));
    const QSizeF size(unit * kColumns, unit * kRows);
    return QRectF(room.center().x() - size.width() / 2, room.top(), size.width(), size.height());
}

QRectF KeypadHeatMap::legendArea() const
{
    const QRectF pad = padArea();
    // Inset by half a gap so it lines up with the key edges, and 38 high.
    return QRectF(pad.left() + kGap / 2, pad.bottom() + 6, pad.width() - kGap, kLegendHeight - 8);
}

QRectF KeypadHeatMap::keyRect(PadKey key) const
{
    const int k = static_cast<int>(key);
    // An out-of-range key gets an empty rect, which contains no point.
    if (k < 0 || k >= kPadKeyCount)
        return {};
    const QRectF pad = padArea();
    const double unit = pad.width() / kColumns;
    const Cell& c = kCells[size_t(k)];
    // With a unit of 74.8, Enter (3, 3, 1, 2) starts at 224.4 across and down and is 74.8 × 149.6
    // before each side shrinks by 3.
    return QRectF(pad.left() + c.column * unit, pad.top() + c.row * unit, c.width * unit, c.height * unit)
        .adjusted(kGap / 2, kGap / 2, -kGap / 2, -kGap / 2);
}

PadKey KeypadHeatMap::keyAt(const QPointF& point) const
{
    // A point in the gaps between keys, or outside the keypad, matches no rect and yields
    // PadKey::Count.
    for (int k = 0; k < kPadKeyCount; ++k)
        if (keyRect(static_cast<PadKey>(k)).contains(point))
            return static_cast<PadKey>(k);
    return PadKey::Count;
}

QColor KeypadHeatMap::keyColour(PadKey key) const
{
    const int k = static_cast<int>(key);
    if (k < 0 || k >= kPadKeyCount)
        return {};
    const KeyCount& c = counts_[size_t(k)];
    const std::optional<double> rate = ErrorRate(c.pressed, c.wrong);
    return ToColour(rate ? ErrorRateColour(*rate) : kUnusedKeyColour);
}

QString KeypadHeatMap::keyCaption(PadKey key)
{
    switch (key) {
    // Num Lock is split over two lines; the tooltip turns the line break back into a space.
    case PadKey::NumLock: return QStringLiteral("Num\nLock");
    case PadKey::Enter: return QStringLiteral("Enter");
    default: return PadKeyName(key);
    }
}

QString KeypadHeatMap::keyToolTip(PadKey key) const
{
    const int k = static_cast<int>(key);
    if (k < 0 || k >= kPadKeyCount)
        return {};
    const KeyCount& c = counts_[size_t(k)];
    const QString name = QStringLiteral("%1 键").arg(keyCaption(key).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    const std::optional<double> rate = ErrorRate(c.pressed, c.wrong);
    if (!rate)
        return name + QStringLiteral("：没有按过");
    return name + QStringLiteral("：按了 %1 次，错 %2 次，错误率 %3")
                      .arg(QString::number(c.pressed), QString::number(c.wrong), Percent(*rate));
}

bool KeypadHeatMap::event(QEvent* e)
{
    // The event is consumed either way. Over no key, any tooltip shown is hidden. Passing the
    // key's rect makes Qt hide the tooltip once the mouse leaves that key.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const PadKey key = keyAt(help->pos());
        if (key == PadKey::Count) {
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), keyToolTip(key), this, keyRect(key).toRect());
        }
        return true;
    }
    return QWidget::event(e);
}

void KeypadHeatMap::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pad = padArea();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3A, 0x44, 0x55));
    // A dark panel reaching 4 px past the keypad on every side.
    p.drawRoundedRect(pad.adjusted(-4, -4, 4, 4), 10, 10);

    const double unit = pad.width() / kColumns;
    QFont captionFont(QStringLiteral("微软雅黑"));
    QFont rateFont(QStringLiteral("微软雅黑"));
    for (int k = 0; k < kPadKeyCount; ++k) {
        const auto key = static_cast<PadKey>(k);
        const QRectF r = keyRect(key);
        const QColor fill = keyColour(key);
        // A key cap: the rate's colour, a lighter top edge, a darker rim.
        p.setPen(QPen(fill.darker(140), 1.2));
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, fill.lighter(118));
        g.setColorAt(1, fill);
        p.setBrush(g);
        p.drawRoundedRect(r, 7, 7);

        const KeyCount& c = counts_[size_t(k)];
        const std::optional<double> rate = ErrorRate(c.pressed, c.wrong);
        // Navy reads best on the green, amber and grey keys; only the deep reds take white.
        // Judged by how bright the colour looks, not by its lightness figure.
        const bool dark = 0.299 * fill.red() + 0.587 * fill.green() + 0.114 * fill.blue() < 120;
        p.setPen(dark ? Qt::white : QColor(0x23, 0x39, 0x5B));
        const bool small = key == PadKey::NumLock || key == PadKey::Enter;
        // Sizes follow the unit. At 74.8 the caption is 22 px, the Num Lock and Enter captions are
        // 12 px, and the rate is 11 px.
        captionFont.setPixelSize(int(unit * (small ? 0.17 : 0.30)));
        captionFont.setBold(true);
        p.setFont(captionFont);
        // Uses at most one unit of height, so the two-row keys keep their caption and rate near
        // the top, like the others. The rate starts at 60% of that height, overlapping the caption
        // area.
        const QRectF captionArea(r.left(), r.top(), r.width(), std::min(r.height(), unit) * 0.68);
        p.drawText(captionArea, Qt::AlignCenter, keyCaption(key));
        rateFont.setPixelSize(int(unit * 0.15));
        p.setFont(rateFont);
        const QRectF rateArea(r.left(), r.top() + std::min(r.height(), unit) * 0.60, r.width(), unit * 0.30);
        // A key without a rate shows a dash instead of a percentage.
        p.drawText(rateArea, Qt::AlignHCenter | Qt::AlignTop, rate ? Percent(*rate) : QStringLiteral("—"));
    }
    paintLegend(p);
}

void KeypadHeatMap::paintLegend(QPainter& p) const
{
    const QRectF area = legendArea();
    const double swatch = 34;
    // The bar leaves room on its right for a 34 px swatch and an 8 px gap.
    const QRectF bar(area.left(), area.top(), area.width() - swatch - 8, 12);
    QLinearGradient g(bar.topLeft(), bar.topRight());
    // Eleven stops sample ErrorRateColour from 0 to 1, so the bar shows the same scale as the
    // keys.
    for (int i = 0; i <= 10; ++i)
        g.setColorAt(i / 10.0, ToColour(ErrorRateColour(i / 10.0)));
    p.setPen(QPen(QColor(0x6C, 0x7A, 0x93), 0.8));
    p.setBrush(g);
    p.drawRoundedRect(bar, 3, 3);
    const QRectF unused(bar.right() + 8, bar.top(), swatch, bar.height());
    p.setBrush(ToColour(kUnusedKeyColour));
    p.drawRoundedRect(unused, 3, 3);

    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(QColor(0x23, 0x39, 0x5B));
    const double textTop = bar.bottom() + 2;
    // Labels go under the bar's left end, middle and right end. 未按 is centred under the grey
    // swatch, widened by 10 px on each side.
    p.drawText(QRectF(bar.left(), textTop, 60, 18), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("0%"));
    p.drawText(QRectF(bar.center().x() - 30, textTop, 60, 18), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("50%"));
    p.drawText(QRectF(bar.right() - 60, textTop, 60, 18), Qt::AlignRight | Qt::AlignTop, QStringLiteral("100%"));
    p.drawText(QRectF(unused.left() - 10, textTop, unused.width() + 20, 18), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("未按"));
}
