#pragma once
// The grades of an exam against the data-entry trade's norms. Each band asks for a least
// speed (keystrokes per hour) and a least accuracy; a result takes the highest band whose
// two figures it reaches, and 不及格 when it reaches none. No widgets here.
//
// Figures are graded as they are shown: the speed rounded to a whole number, the accuracy to
// one decimal (halves to even both), so that a table that says 10000 and 98.0 % never shows
// 良好 beside them. 9 999.5 KPH at 97.96 % is 优秀 under the defaults; 9 999.4 KPH is 良好.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

enum class Grade : uint8_t { Excellent, Good, Pass, Fail };
inline constexpr int kGradeCount = 4;

// "优秀", "良好", "及格", "不及格".
QString GradeName(Grade grade);

// What one grade asks for.
struct GradeBand {
    int64_t minKph = 0;         // keystrokes per hour, a whole number
    double minAccuracy = 0;     // percent, one decimal
    friend bool operator==(const GradeBand&, const GradeBand&) = default;
};

// The highest speed a band may ask for; nobody keys a hundred thousand strokes an hour.
inline constexpr int64_t kMaxBandKph = 99999;

struct GradeBands {
    // 优秀, 良好, 及格 in that order (Grade's order); 不及格 is what is left. The trade's
    // defaults: 10 000, 8 000 and 6 000 KPH, each with 98 % accuracy.
    std::array<GradeBand, 3> bands{{{10000, 98.0}, {8000, 98.0}, {6000, 98.0}}};

    const GradeBand& band(Grade grade) const { return bands[static_cast<size_t>(grade)]; }
    GradeBand& band(Grade grade) { return bands[static_cast<size_t>(grade)]; }
    friend bool operator==(const GradeBands&, const GradeBands&) = default;
};

// A speed as it is shown and graded: rounded to a whole number, halves to even.
int64_t ShownKph(double kph);
// An accuracy as it is shown and graded, in tenths of a percent: 97.96 → 980.
int64_t ShownAccuracyTenths(double accuracy);
// The shown accuracy as text with one decimal: "98.0".
QString AccuracyText(double accuracy);

// The grade of a result; a result without a speed (no working time) or without an accuracy
// (no keystrokes) is 不及格.
Grade GradeOf(const GradeBands& bands, std::optional<double> kph, std::optional<double> accuracy);

// What is wrong with bands a teacher edited, one message per fault, empty when they can be
// used: each speed a whole number from 0 to kMaxBandKph, each accuracy from 0 to 100, and a
// higher grade asking no less than the one below it in either figure and more in at least
// one (else the lower grade could never be given).
QStringList GradeBandProblems(const GradeBands& bands);
