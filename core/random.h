#pragma once
#include <cstdint>
#include <random>

// The drills' uniform single-precision generator in [0, 1).
class Random {
public:
    virtual ~Random() = default;
    virtual float next() = 0;              // Rnd
    virtual void seed(double value) = 0;   // Randomize value
};

class StdRandom final : public Random {
public:
    explicit StdRandom(uint32_t seed = 1) : engine_(seed) {}
    float next() override;
    void seed(double value) override;

private:
    std::mt19937 engine_;
};

// Int(Rnd * n): a whole number 0..n-1.
int RandomBelow(Random& r, int n);
