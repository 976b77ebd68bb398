#pragma once
#include <atomic>
#include <cstdint>

// The program's pseudo-random numbers: 0..32767, the range and sequence of
// the classic C library generator (state x 214013 + 2531011, bits 16-30),
// seedable so that effects and tests repeat exactly.
class Random15 {
public:
    static constexpr int kMax = 32767;

    explicit Random15(uint32_t seed = 1) : state_(seed) {}

    void Seed(uint32_t seed) { state_ = seed; }
    int Next()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    // A float in [0, 1].
    float NextUnit() { return static_cast<float>(Next()) / kMax; }

    // The process-wide generator (what rand() was); safe from any thread.
    static int Rand();
    static void SeedGlobal(uint32_t seed);

private:
    uint32_t state_;
};
