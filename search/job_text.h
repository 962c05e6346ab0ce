// The text string search: up to ten texts, with the wildcards "*" and "?",
// found line by line anywhere in the files; each hit line a record of
// set 3, as the identifier search writes them.
#pragma once

// Runs startup_guard itself, then the job: options "CTW", the text list
// and the file arguments (no include following). Returns 0; ends the
// program itself on errors (1) and on interruption (0).
int text_search(int argc, char** argv);

// The per-file scan of the text search (see ScanFileFn); `include` is
// ignored.
struct SearchJob;
int text_scan_file(SearchJob* job, bool include, const char* name);
