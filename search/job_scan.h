// The per-file scans of the search jobs (word by word for identifiers,
// line by line for texts) and the walk over file arguments and the include
// queue that all three jobs share.
#pragma once

#include "search/search_job.h"

// Opens a source for a scan: 1 opened with its first line read, 0 an empty
// file (closed), -1 not found or not openable (message shown, progress
// screen removed). A first line that is too long ends the program.
int job_open_source(SearchJob* job, bool include, const char* name);

// Scans every file a file argument names ("@LIST", a wildcard or a name),
// in order. Returns 1 as soon as a scan must stop (the caller writes the
// interrupted summary), else 0. List file errors end the program with exit
// code 1.
int job_scan_argument(SearchJob* job, const char* argument, ScanFileFn scan);

// Scans the include queue in order, names queued meanwhile included.
// Returns 1 as soon as a scan must stop, else 0.
int job_scan_includes(SearchJob* job, ScanFileFn scan);

// The identifier scanners' per-file scan: word by word outside comments
// and literals; every line on which an identifier of job->ident_table
// counts is written as a hit once the scanner has moved past it. Include
// lines queue their file with job->follow_includes; for search and replace
// the columns of the occurrences go into the column list of each hit.
int ident_scan_file(SearchJob* job, bool include, const char* name);

// The text search's per-file scan: line by line, every line on which a
// text of job->text_table occurs written as a hit once the next line has
// been read; `include` is ignored.
int text_scan_file(SearchJob* job, bool include, const char* name);
