// The speaker and the millisecond delay.
#pragma once

// Waits `ms` milliseconds: the process sleeps (a delay loop calibrated
// against the clock, as DOS needed it, would only burn the processor
// here). The headless console does not wait (its runs are about keys and
// screens, not time).
void delay_ms(int ms);
// A tone of `frequency_hz` for `duration_ms` (headless: logged).
void beep(int frequency_hz, int duration_ms);
void error_beep();                     // 900 Hz 50 ms, then 700 Hz 50 ms: a rejected key or value
void alert_beep();                     // 900 Hz 170 ms: with an error message
