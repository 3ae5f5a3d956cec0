#include "core/random.h"
#include <cmath>

float StdRandom::next()
{
    // 24 random bits: every value is exact in single precision and below 1.
    return static_cast<float>(engine_() >> 8) / 16777216.0f;
}

void StdRandom::seed(double value)
{
    engine_.seed(static_cast<uint32_t>(std::llround(value * 1000.0) & 0xffffffffLL));
}

int RandomBelow(Random& r, int n)
{
    return static_cast<int>(std::floor(static_cast<double>(r.next()) * n));
}
