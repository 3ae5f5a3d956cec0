#pragma once
// Figures for the drill range 针对练习: amounts of the drill's own length, about a third of
// whose key pairs are the student's focus pairs.
#include <QString>
#include <vector>

#include "core/key_pairs.h"

class Random;

// The share of a figure's key pairs (Enter after its last digit included) the generator aims at.
inline constexpr double kFocusPairShare = 1.0 / 3.0;
// The longest run of one digit a focus figure has: the random range makes a longer one in
// well under one figure in a hundred.
inline constexpr int kLongestDigitRun = 3;

// One figure of `integerDigits` digits before the point and `decimalDigits` after it (none:
// no point). Like the random range's, its last digit is never 0; its first digit follows
// Benford's law (1 about 30 %, 9 about 5 %), as the first digits of real amounts do. The other
// digits are drawn evenly, except where a focus pair is placed: whenever fewer than a third of
// the figure's pairs so far are focus pairs, the next digit completes one (or sets one up).
// The same draws from `random` give the same figure. With no focus pairs it is a plain
// figure of evenly drawn digits.
QString MakeFocusFigure(int integerDigits, int decimalDigits, const std::vector<KeyPair>& focus, Random& random);

// The digit a Benford draw gives for r in [0, 1).
int BenfordDigit(float r);
