/*
 * Builds the grade band editor as a grid: one row per graded band (Excellent, Good, Pass) with a
 * speed box and an accuracy box, a fixed Fail row, a restore-defaults button and a red problems
 * label below them. Every box's valueChanged runs showProblems, which checks the bands read back
 * by bands(), shows or hides the label and emits bandsChanged. setBands fills all six boxes with
 * their signals blocked and then calls showProblems once, so a whole set is followed by one
 * bandsChanged, not six.
 */
#include "ui/teacher/grade_band_editor.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

GradeBandEditor::GradeBandEditor(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("等级"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("速度至少"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("正确率至少"), this), 0, 2);
    int row = 1;
    // The boxes are stored in three-slot arrays indexed by size_t(g), so these three grades must
    // have the values 0 to 2.
    for (Grade g : {Grade::Excellent, Grade::Good, Grade::Pass}) {
        const QString name = GradeName(g);
        grid->addWidget(new QLabel(name, this), row, 0);
        auto* kph = new QSpinBox(this);
        kph->setObjectName(QStringLiteral("bandKph%1").arg(int(g)));
        kph->setAccessibleName(name + QStringLiteral("的速度要求"));
        kph->setRange(0, int(kMaxBandKph));
        kph->setSingleStep(500);
        kph->setSuffix(QStringLiteral(" 击/小时"));
        auto* accuracy = new QDoubleSpinBox(this);
        accuracy->setObjectName(QStringLiteral("bandAccuracy%1").arg(int(g)));
        accuracy->setAccessibleName(name + QStringLiteral("的正确率要求"));
        accuracy->setRange(0, 100);
        accuracy->setDecimals(1);
        accuracy->setSuffix(QStringLiteral(" %"));
        grid->addWidget(kph, row, 1);
        grid->addWidget(accuracy, row, 2);
        kph_[size_t(g)] = kph;
        accuracy_[size_t(g)] = accuracy;
        connect(kph, &QSpinBox::valueChanged, this, &GradeBandEditor::showProblems);
        connect(accuracy, &QDoubleSpinBox::valueChanged, this, &GradeBandEditor::showProblems);
        ++row;
    }
    // Fail has no boxes of its own: it is whatever falls below Pass, and bands() never sets its
    // band.
    grid->addWidget(new QLabel(GradeName(Grade::Fail), this), row, 0);
    grid->addWidget(new QLabel(QStringLiteral("达不到及格的要求"), this), row, 1, 1, 2);
    auto* defaults = new QPushButton(QStringLiteral("恢复默认"), this);
    defaults->setObjectName(QStringLiteral("defaultBands"));
    defaults->setAccessibleName(QStringLiteral("评分标准恢复默认"));
    grid->addWidget(defaults, row, 3);
    problems_ = new QLabel(this);
    problems_->setObjectName(QStringLiteral("bandProblems"));
    problems_->setWordWrap(true);
    QPalette red = problems_->palette();
    red.setColor(QPalette::WindowText, QColor(0xB0, 0x1E, 0x1E));
    problems_->setPalette(red);
    grid->addWidget(problems_, row + 1, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    // Restoring defaults goes through setBands, so the boxes, the problems label and bandsChanged
    // follow as for any other set.
    connect(defaults, &QPushButton::clicked, this, [this] { setBands(GradeBands{}); });
    // Without this the boxes would start at 0; it also emits bandsChanged once during
    // construction.
    setBands(GradeBands{});
}

GradeBands GradeBandEditor::bands() const
{
    GradeBands b;
    for (Grade g : {Grade::Excellent, Grade::Good, Grade::Pass})
        b.band(g) = {kph_[size_t(g)]->value(), accuracy_[size_t(g)]->value()};
    return b;
}

void GradeBandEditor::setBands(const GradeBands& b)
{
    for (Grade g : {Grade::Excellent, Grade::Good, Grade::Pass}) {
        // Blocking keeps each setValue from running showProblems while only part of the new bands
        // is in place.
        const QSignalBlocker k(kph_[size_t(g)]), a(accuracy_[size_t(g)]);
        // int() drops any fraction of the speed, and the box clamps a value above kMaxBandKph.
        kph_[size_t(g)]->setValue(int(b.band(g).minKph));
        accuracy_[size_t(g)]->setValue(b.band(g).minAccuracy);
    }
    showProblems();
}

void GradeBandEditor::showProblems()
{
    problems_->setText(problems().join(QLatin1Char('\n')));
    // The label is hidden while it is empty, so it takes no room.
    problems_->setVisible(!problems_->text().isEmpty());
    // Emitted after every change, even when the bands have problems; a receiver can ask problems()
    // whether they can be used.
    emit bandsChanged();
}
