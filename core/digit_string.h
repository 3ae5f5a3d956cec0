#pragma once
#include <QString>

struct SessionState;
class Random;

// One figure drawn from one keypad key group, with the integer and decimal digits that
// the session asks for. Returns "" for a range name it does not know ("教师指定").
QString MakeDigitString(const SessionState& s, Random& rnd);
