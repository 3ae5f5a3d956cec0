#pragma once
// A figure per session over time: one point per session in the order they were recorded,
// joined by a line, the best one ringed and the latest one marked; a point's session and
// figure in a tooltip. Drawn with QPainter: two small line charts need no chart library
// loaded into the program.
#include <QString>
#include <QVector>
#include <QWidget>
#include <optional>

struct ChartPoint {
    QString label;   // the session as the tooltip names it: "第3次 03月07日"
    double value = 0;
};

class TrendChart : public QWidget {
    Q_OBJECT
public:
    explicit TrendChart(const QString& title, const QString& unit, QWidget* parent = nullptr);

    // How the value axis is laid out: from 0 to a round number above the largest value
    // (speeds), or from a multiple of 10 below the smallest value to 100 (percentages, which
    // otherwise would all lie along the top: 95 % and 99 % must look apart).
    enum class Scale { FromZero, Percent };
    // The points, oldest first.
    void setPoints(QVector<ChartPoint> points, Scale scale = Scale::FromZero);
    const QVector<ChartPoint>& points() const { return points_; }
    // The ends of the value axis as drawn.
    double axisBottom() const { return bottom_; }
    double axisTop() const { return top_; }
    // Where point i is drawn, in widget coordinates.
    QPointF pointPosition(int i) const;
    // The point nearest to `position` across, within a few pixels; -1 for none.
    int pointNear(const QPointF& position) const;
    QString pointToolTip(int i) const;

    QSize sizeHint() const override { return {560, 200}; }

    // A round number at or above `value` for the top of a value axis: 1, 2 or 5 times a power
    // of ten (8 700 → 10 000, 12 400 → 20 000).
    static double RoundAxisTop(double value);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF plotArea() const;
    void paintLegend(class QPainter& p) const;

    QString title_;
    QString unit_;
    QVector<ChartPoint> points_;
    double bottom_ = 0;
    double top_ = 1;
};
