// Start-up of the screen toolkit.
#pragma once

// The lookup-list component installs its hooks through this slot; the
// toolkit calls it from toolkit_init when it is set.
using LookupHooksInstaller = void (*)();
void set_lookup_hooks_installer(LookupHooksInstaller installer);
LookupHooksInstaller get_lookup_hooks_installer();

// Sets the DOS handle count to 47, then initialises the video and installs
// the lookup-list hooks, in that order. Opens the console first. (The delay
// sleeps, so there is no delay loop to calibrate.)
void toolkit_init();
