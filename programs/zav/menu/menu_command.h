// zav menu: the full-screen menu of the suite, which `zav` without a
// command opens on a terminal of at least 80x25.
#pragma once
#include "programs/zav/command_line.h"

// Whether the menu can run: the headless console was asked for
// (ZAV_CONSOLE=headless), or standard input and output are a terminal of
// at least 80x25 (and ZAV_CONSOLE does not say headless). false with the
// reason in *why.
bool zav_menu_possible(std::string* why);

// The menu: its screens, the jobs it starts, the results it shows. Returns
// zav's exit status: 0 when the user left it, 64 when it cannot run here.
int zav_run_menu(const ZavArgs& args);
