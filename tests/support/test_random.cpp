#include "tests/support/test_random.h"

uint32_t TestRandom::below(uint32_t n) {
    // The linear congruential generator of the C standard's example rand().
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) % n;  // the low bits of the state repeat soonest
}
