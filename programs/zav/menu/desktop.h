// The menu's desktop: screen 120 under every window of the menu, and the
// clock in its title row, kept current while the menu waits for a key.
#pragma once

// Draws the desktop and the clock. REQUIRES: the screen file open.
void desktop_draw();

// The idle hook of the menu (set_idle_hook): redraws the clock when the
// minute it shows has passed, or when something drew over it.
void desktop_idle();
