// The speaker and a calibrated millisecond delay.
#pragma once
#include <cstdint>

// Busy-loop iterations per millisecond; 1025 until a calibration ran.
extern uint32_t delay_loops_per_ms;

// Has the delay loop measured against the platform's clock: the next
// delay_ms that really waits times itself by the clock and takes the
// loop's speed from it, so that starting up costs no measuring.
void calibrate_delay();
// Waits about `ms` milliseconds with the calibrated loop. The headless
// console does not wait (its runs are about keys and screens, not time).
void delay_ms(int ms);
// A tone of `frequency_hz` for `duration_ms` (headless: logged).
void beep(int frequency_hz, int duration_ms);
void error_beep();                     // 900 Hz 50 ms, then 700 Hz 50 ms: a rejected key or value
void alert_beep();                     // 900 Hz 170 ms: with an error message
