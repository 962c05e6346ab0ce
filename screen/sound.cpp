#include "screen/sound.h"

#include <chrono>

#include "platform/console.h"

uint32_t delay_loops_per_ms = 1025;

namespace {

using Clock = std::chrono::steady_clock;

// Iterations between two looks at the clock while a delay calibrates.
constexpr uint32_t kCalibrationChunk = 4096;

// Set by calibrate_delay: the next delay measures the loop while it waits,
// so that a program which never waits pays nothing for the calibration.
bool g_calibration_due = false;

// The delay loop: `n` iterations of a body the compiler may not remove.
void spin(uint64_t n) {
    volatile uint32_t sink = 0;
    for (uint64_t i = 0; i < n; ++i) sink = sink + 1;
}

// Waits `ms` milliseconds by the clock, spinning the delay loop in chunks,
// and takes the loop's speed from the count (at least 1 per millisecond).
void calibrating_wait(int ms) {
    const auto wanted = std::chrono::milliseconds(ms);
    uint64_t count = 0;
    const Clock::time_point start = Clock::now();
    Clock::duration elapsed{};
    do {
        spin(kCalibrationChunk);
        count += kCalibrationChunk;
        elapsed = Clock::now() - start;
    } while (elapsed < wanted);
    const auto elapsed_us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    uint64_t per_ms = elapsed_us > 0 ? count * 1000 / uint64_t(elapsed_us) : count;
    if (per_ms == 0) per_ms = 1;
    if (per_ms > UINT32_MAX) per_ms = UINT32_MAX;
    delay_loops_per_ms = uint32_t(per_ms);
}

}  // namespace

void calibrate_delay() { g_calibration_due = true; }

void delay_ms(int ms) {
    if (ms <= 0 || console_is_headless()) return;
    if (g_calibration_due) {
        g_calibration_due = false;
        calibrating_wait(ms);
        return;
    }
    spin(uint64_t(ms) * delay_loops_per_ms);
}

void beep(int frequency_hz, int duration_ms) {
    // A frequency of 0 or less has no timer divisor: the pause stays silent.
    if (frequency_hz > 0) speaker_beep(frequency_hz, duration_ms);
    delay_ms(duration_ms);
}

void error_beep() {
    beep(900, 50);
    beep(700, 50);
}

void alert_beep() { beep(900, 170); }
