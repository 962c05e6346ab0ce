// The start-up guard: the suite marker check and the start of everything a
// job stands on.
#include "shell/startup_guard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/db.h"
#include "db/list_step.h"
#include "platform/console.h"
#include "platform/console_signals.h"
#include "screen/display.h"
#include "screen/error_hook.h"
#include "screen/keyboard.h"
#include "screen/toolkit.h"
#include "shell/error_box.h"
#include "shell/hot_keys.h"
#include "shell/suite_files.h"

namespace {

enum { ACCEPT_F10 = 10 };

// A signal that ends the program outside a job's poll for Esc: the
// database is closed first, so that its files are complete.
void close_on_signal() { db_close(); }

}  // namespace

int marker_match(const char* arg, const char* marker) {
    if (!arg) return 0;
    return strncmp(arg, marker, strlen(marker)) == 0 ? 1 : 0;
}

void startup_guard(int clear_screen_flag, const char* suite_marker) {
    if (!marker_match(suite_marker, SUITE_MARKER)) {
        fputs("\n\nThis program cannot be run from the command line.\n"
              "Please run ZAV and make your selection from the menu.\n\n",
              stdout);
        fflush(stdout);
        std::exit(EXIT_REFUSED);
    }
    console_open();
    // The database is part of every module: its lookup lists go in with
    // the toolkit.
    set_lookup_hooks_installer(list_hooks_install);
    // Screen file errors are reported with the database's texts too.
    set_error_hook(fatal_error);
    console_set_signal_cleanup(close_on_signal);
    toolkit_init();
    startup_screen_save();
    cursor_hide();
    open_suite_files();
    hot_keys_install();
    locate_suite_dir(suite_dir);
    accept_fkey = ACCEPT_F10;
    error_line1[0] = 0;
    error_line2[0] = 0;
    if (clear_screen_flag) clear_screen();
}
