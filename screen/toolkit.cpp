#include "screen/toolkit.h"

#include "platform/console.h"
#include "platform/dos_files.h"
#include "screen/display.h"

namespace {

// Handles the programs may have open at once: the database's files, the
// screen file, the sources and their temporary copies.
constexpr int kHandleCount = 47;

LookupHooksInstaller g_lookup_installer = nullptr;

}  // namespace

void set_lookup_hooks_installer(LookupHooksInstaller installer) {
    g_lookup_installer = installer;
}

LookupHooksInstaller get_lookup_hooks_installer() { return g_lookup_installer; }

void toolkit_init() {
    console_open();
    dos_set_handle_count(kHandleCount);
    // The delay sleeps (screen/sound.h): there is no loop to calibrate.
    video_init();
    if (g_lookup_installer) g_lookup_installer();
}
