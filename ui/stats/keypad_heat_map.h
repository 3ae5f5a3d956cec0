#pragma once
// The numeric keypad drawn as it lies under the student's hand, each key coloured by its
// error rate (core/kph.h gives the scale) with its rate written on it, and its figures in a
// tooltip. Keys never pressed are grey.
//
//   NumLock  /  *  -
//      7     8  9  +      (+ two rows tall)
//      4     5  6
//      1     2  3  Enter  (Enter two rows tall)
//      0 (two wide)  .
#include <QColor>
#include <QRectF>
#include <QWidget>

#include "ui/stats/student_statistics.h"

class KeypadHeatMap : public QWidget {
    Q_OBJECT
public:
    explicit KeypadHeatMap(QWidget* parent = nullptr);

    void setCounts(const KeypadCounts& counts);
    const KeypadCounts& counts() const { return counts_; }

    // Where a key is drawn, in widget coordinates.
    QRectF keyRect(PadKey key) const;
    // The key under a point; PadKey::Count for none.
    PadKey keyAt(const QPointF& point) const;
    // The key's fill: its error rate on the heat scale, grey when never pressed.
    QColor keyColour(PadKey key) const;
    // The key's figures as its tooltip shows them.
    QString keyToolTip(PadKey key) const;
    // The caption printed on a key ("Num\nLock", "7", "Enter").
    static QString keyCaption(PadKey key);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF padArea() const;
    QRectF legendArea() const;
    void paintLegend(class QPainter& p) const;

    KeypadCounts counts_{};
};
