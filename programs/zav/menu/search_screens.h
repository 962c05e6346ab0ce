// The kept searches as the menu shows them: the list to pick one from
// (screen 128) and the view of one search's output lines (screen 129).
#pragma once

#include "programs/zav/menu/kept_searches.h"

// The list of the kept searches, newest first; Enter shows the view of
// the one under the bar, F9 prints its report. `kind` "identifier" or
// "text" keeps to those searches (and those whose kind is not known);
// null or "" lists all. REQUIRES: the database open.
void search_list_run(const char* kind);

// The view of one search. REQUIRES: the database open, set 3 not open.
void search_view_run(const KeptSearch& search);

// The view of the newest search of the kind (as search_list_run), or a
// message when there is none. REQUIRES: the database open.
void search_view_newest(const char* kind);

// The title of a search's view and report: when it ran, its kind, what
// it looked for.
std::string search_title(const KeptSearch& search);
