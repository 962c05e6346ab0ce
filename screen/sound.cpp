#include "screen/sound.h"

#include "platform/console.h"
#include "platform/dos_clock.h"

void delay_ms(int ms) {
    if (ms <= 0 || console_is_headless()) return;
    clock_sleep_ms(ms);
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
