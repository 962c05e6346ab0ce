// The deterministic random numbers of the tests: a fixed seed gives the
// same sequence on every run and every machine.
#pragma once
#include <cstdint>

class TestRandom {
public:
    explicit TestRandom(uint32_t seed) : state_(seed) {}
    // A number in 0 .. n - 1 (n > 0).
    uint32_t below(uint32_t n);
    // true with a chance of one in `n`.
    bool one_in(uint32_t n) { return below(n) == 0; }

private:
    uint32_t state_;
};
