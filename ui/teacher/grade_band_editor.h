#pragma once
// The three grade bands of an exam, each a least speed and a least accuracy, edited in
// place; what is wrong with them is said at once under them, in Chinese.
#include <QWidget>
#include <array>

#include "core/exam/grade_bands.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

class GradeBandEditor : public QWidget {
    Q_OBJECT
public:
    explicit GradeBandEditor(QWidget* parent = nullptr);

    GradeBands bands() const;
    void setBands(const GradeBands& bands);
    // The problems shown under the bands (empty when they can be used).
    QStringList problems() const { return GradeBandProblems(bands()); }
    QSpinBox* kphBox(Grade grade) const { return kph_[size_t(grade)]; }
    QDoubleSpinBox* accuracyBox(Grade grade) const { return accuracy_[size_t(grade)]; }

signals:
    void bandsChanged();

private:
    void showProblems();

    std::array<QSpinBox*, 3> kph_{};
    std::array<QDoubleSpinBox*, 3> accuracy_{};
    QLabel* problems_ = nullptr;
};
