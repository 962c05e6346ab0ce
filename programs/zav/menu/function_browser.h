// The function browser over the current analysis: a function, the
// functions that call it and those it calls (screen 131), moving from one
// to the next with Enter and back with Backspace; and the lists to pick a
// function from (screen 132): all of them, those not called, those called
// but defined elsewhere. From every row the viewer or the editor opens at
// its line (Alt+F3, Alt+F4): a call's line, or a function's definition.
#pragma once
#include <string>

#include "programs/zav/menu/function_rows.h"

// The browser, starting at `name`, or at the list of all functions when
// `name` is empty. REQUIRES: the database open.
void function_browser_run(const std::string& name);

// One list; Enter browses the function under the bar. REQUIRES: the
// database open.
void function_list_run(FunctionList list);
