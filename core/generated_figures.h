#pragma once
// The figures of a generated voucher block: plain text made from the Random seam.
#include <QString>

class Random;

constexpr int kGeneratedFigureCount = 2000;

// 2000 figures of 4 to 7 integer digits (the first never 0) and two decimals (the last
// never 0), each followed by one blank.
QString MakeGeneratedFigures(Random& random);
