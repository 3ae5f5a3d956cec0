#pragma once
// The student's key pairs as a grid: a row per key typed first ("from"), a column per key
// typed next ("to"), each cell coloured by the pair's confidence against the target speed
// (core/key_pairs.h gives the scale), grey while it has no timed keystrokes. Every cell is a
// widget of its own, so that a screen reader can step through them and read each pair's
// figures; the tooltip shows the error share. Below, the three weakest pairs in words.
#include <QWidget>
#include <array>

#include "core/key_pairs.h"

class QLabel;

class KeyPairChart : public QWidget {
    Q_OBJECT
public:
    explicit KeyPairChart(QWidget* parent = nullptr);

    // The measures, judged against the teacher's target speed.
    void setMeasures(const StudentMeasures& measures, double targetKph = kDefaultTargetKph);
    const StudentMeasures& measures() const { return measures_; }

    // The cell of a pair (for tests and the tooltip).
    QLabel* cell(KeyPair pair) const { return cells_[size_t(PairIndex(pair))]; }
    QString weakestText() const;

private:
    StudentMeasures measures_;
    double targetKph_ = kDefaultTargetKph;
    std::array<QLabel*, kKeyPairCount> cells_{};
    QLabel* weakest_ = nullptr;
};
