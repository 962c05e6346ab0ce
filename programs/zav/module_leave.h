// A module left by the user with its hot keys: Alt+X (leave the suite)
// ends it with 9, Alt+M (back to the menu) with 10, and Alt+C ends it
// with 9 after all data were reset; the module says which in its facts
// (zav_module_ended). Each is the user's own way out, so zav ends quietly
// with status 0 after it; only the reset is told, since it took the
// results with it.
#pragma once

#include "programs/zav/module_run.h"

// Whether the user left the module with a hot key (MODULE_ENDED_LEFT, and
// no signal passed on to it or noted by zav). After a reset (Alt+C) one
// line on standard error says so, naming `program`, and the viewer and
// editor get zav init's defaults (the reset gave them the suite's own,
// whose programs may not be here).
bool zav_user_left(const ModuleOutcome& out, const char* program);
