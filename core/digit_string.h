#pragma once
#include <QString>

struct SessionState;
class Random;

// One figure drawn from one keypad key group, with the integer and decimal digits that
// the session asks for. Returns "" for a range name it does not know ("教师指定").
// 针对练习 makes a figure around the session's focus pairs (MakeFocusFigure), or, with none
// (too few samples), a figure of the random range.
QString MakeDigitString(const SessionState& s, Random& rnd);

// The lengths of the next figure: the session's integer and decimal digits, or drawn (in
// that order) where the session leaves them random. MakeDigitString's first two draws.
struct FigureLength {
    int integerDigits = 0;
    int decimalDigits = 0;
};
FigureLength DrawFigureLength(const SessionState& s, Random& rnd);
