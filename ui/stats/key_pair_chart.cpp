/*
 * Shows key-pair figures as a grid of labels, one per pair. Header labels sit in row 0 and column
 * 0, and a legend and a weakest-pairs line follow below. The constructor builds every widget once
 * and stores each pair's cell by pair index. setMeasures then recolours and retexts those same
 * cells, so it can be called any number of times. The constructor ends by calling it with default
 * measures, so every cell has its style and texts from the start.
 */
#include "ui/stats/key_pair_chart.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The grid's order: the keypad's digits, the point and Enter.
QString HeaderText(int key) { return key == kEnterKey ? QStringLiteral("回车") : TimedKeyLabel(key); }

// Used for any cell whose Confidence is nullopt.
const QColor kNoTimingColour(214, 219, 226);   // light grey, as an unpressed key on the heat map

QString Background(const QColor& c)
{
    // Navy on the light end of the scale, white on the dark end: judged by apparent brightness.
    const bool dark = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() < 128;
    return QStringLiteral("background:%1; color:%2; border:1px solid #6C7A93;")
        .arg(c.name(), dark ? QStringLiteral("white") : QStringLiteral("#23395B"));
}

}   // namespace

KeyPairChart::KeyPairChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("keyPairChart"));
    setAccessibleName(QStringLiteral("键对把握度"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    auto* corner = new QLabel(QStringLiteral("前\\后"), this);
    corner->setAlignment(Qt::AlignCenter);
    grid->addWidget(corner, 0, 0);
    // Key k sits in column k + 1 and row k + 1, one step past the corner label. Enter shows as 回车
    // in both headers, while the accessible names still use TimedKeyLabel.
    for (int k = 0; k < kTimedKeyCount; ++k) {
        auto* across = new QLabel(HeaderText(k), this);
        across->setAlignment(Qt::AlignCenter);
        across->setAccessibleName(QStringLiteral("后键 ") + TimedKeyLabel(k));
        grid->addWidget(across, 0, k + 1);
        auto* down = new QLabel(HeaderText(k), this);
        down->setAlignment(Qt::AlignCenter);
        down->setAccessibleName(QStringLiteral("前键 ") + TimedKeyLabel(k));
        grid->addWidget(down, k + 1, 0);
    }
    for (int p = 0; p < kKeyPairCount; ++p) {
        const KeyPair pair = PairAt(p);
        auto* cell = new QLabel(this);
        cell->setObjectName(QStringLiteral("pair_%1_%2").arg(pair.from).arg(pair.to));
        cell->setAlignment(Qt::AlignCenter);
        cell->setMinimumSize(18, 16);
        cell->setAccessibleName(PairLabel(pair));
        // Reached by Tab, so that a screen reader can walk the grid.
        cell->setFocusPolicy(Qt::TabFocus);
        // cells_ is indexed like PairAt, so cell() can find a pair's label through PairIndex.
        cells_[size_t(p)] = cell;
        // pair.from picks the row and pair.to picks the column.
        grid->addWidget(cell, pair.from + 1, pair.to + 1);
    }
    layout->addLayout(grid, 1);
    auto* legend = new QLabel(QStringLiteral("颜色越深越慢：深紫 = 把握度 0，黄 = 把握度 %1 以上（1 = 目标速度）；灰 = 还没有计时")
                                  .arg(kConfidenceScaleTop),
                              this);
    legend->setWordWrap(true);
    layout->addWidget(legend);
    weakest_ = new QLabel(this);
    weakest_->setObjectName(QStringLiteral("weakestPairs"));
    weakest_->setWordWrap(true);
    weakest_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    layout->addWidget(weakest_);
    setMeasures({});
}

void KeyPairChart::setMeasures(const StudentMeasures& measures, double targetKph)
{
    // Stored so that measures() returns what the grid shows. targetKph_ is the speed that
    // Confidence, IsWeak and the texts judge against.
    measures_ = measures;
    targetKph_ = targetKph;
    for (int p = 0; p < kKeyPairCount; ++p) {
        const KeyPair pair = PairAt(p);
        const Measure& m = measures_.pairs[size_t(p)];
        QLabel* cell = cells_[size_t(p)];
        const std::optional<double> confidence = Confidence(m, targetKph_);
        QColor colour = kNoTimingColour;
        if (confidence) {
            const PairColour c = ConfidenceColour(*confidence);
            colour = QColor(c.red, c.green, c.blue);
        }
        cell->setStyleSheet(Background(colour));
        // Weak pairs carry a mark as well as their colour.
        cell->setText(confidence && IsWeak(m, targetKph_) ? QStringLiteral("•") : QString());
        const QString description = PairDescription(pair, m, targetKph_);
        cell->setAccessibleDescription(description);
        // When m.errorShare tests false, the tooltip only names the pair as never pressed.
        // Otherwise it repeats the full description.
        cell->setToolTip(m.errorShare ? description : PairLabel(pair) + QStringLiteral("：没有按过"));
    }
    // Recomputed from the stored measures on every call, so it always matches the cells.
    weakest_->setText(WeakestPairsText(measures_, targetKph_));
}

QString KeyPairChart::weakestText() const { return weakest_->text(); }
