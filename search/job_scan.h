// The per-file scans of the identifier scanners and the walk over file
// arguments and the include queue that all three jobs share.
#pragma once

#include "search/job_output.h"

// A per-file scan: 0 when the file was scanned (or was empty), 1 when the
// job must stop (Esc, or the file could not be found or opened: the
// message has been shown).
using ScanFileFn = int (*)(SearchJob* job, bool include, const char* name);

// Opens a source for a scan: 1 opened with its first line read, 0 an empty
// file (closed), -1 not found or not openable (message shown, progress
// screen removed). A first line that is too long ends the program.
int job_open_source(SearchJob* job, bool include, const char* name);

// Scans every file a file argument names ("@LIST", a wildcard or a name),
// in order; a scan that must stop ends the program with the interrupted
// summary. List file errors end the program with exit code 1.
void job_scan_argument(SearchJob* job, const char* argument, ScanFileFn scan);

// Scans the include queue in order, names queued meanwhile included.
void job_scan_includes(SearchJob* job, ScanFileFn scan);

// The identifier scanners' per-file scan: word by word outside comments
// and literals; every line on which an identifier of job->ident_table
// counts is written as a hit once the scanner has moved past it. Include
// lines queue their file with job->follow_includes; with job->sar the
// columns of the occurrences go into the column list of each hit.
int ident_scan_file(SearchJob* job, bool include, const char* name);

// The module-wide replace switch: non-zero only in the search phase of
// search and replace, where the matcher records the columns it counts.
extern int replace_switch;

// How a job reads its command line.
struct JobArguments {
    const char* letters = "";                  // option letters of the parser
    const char* markers[3] = {};               // arguments skipped (prefix test)
    void (*option)(SearchJob* job, int letter) = nullptr;
    bool (*list_needed)(const SearchJob* job) = nullptr;  // the next argument is the list
    void (*read_list)(SearchJob* job, const char* argument) = nullptr;
    ScanFileFn scan = nullptr;
};

// Reads the arguments in order with the option parser: an unknown option
// ends the program with exit code 1 (the parser wrote its message); markers
// are skipped; while the list is needed an argument is read as the list;
// every later argument is a file argument, scanned at once.
void job_read_arguments(SearchJob* job, int argc, char** argv, const JobArguments& how);
