// The work files of a directory held by one program at a time. A job that
// rewrites sources copies each one through a work file of the current
// directory first (the replace phase's ZAV.RPL, the documentation job's
// ZAV.HDR), deleting and making it anew: two such jobs in one directory
// (with two databases) would delete each other's copy and put one file's
// text into another. Holding the work files is an exclusive OS lock on the
// directory itself, so the user's tree gets no lock file of its own.
#pragma once
#include <string>

// Holds the work files of the DOS directory `dir` ("" the current one) for
// the rest of this program's run (the lock is not handed to the programs it
// starts). 0 held, also when this program holds them already and where the
// host cannot lock a directory (some network file systems: the job then
// goes on unguarded, as it always did); -1 with 32 (sharing violation)
// when another program holds them, with 3 or 15 when `dir` cannot be
// resolved.
int dos_hold_work_files(const char* dir);

// Whether a program holds the work files of the host directory `host_dir`
// now (for a program that starts such jobs and holds none itself: to say
// why it will not start one, and to leave another job's work files alone).
bool host_work_files_held(const std::string& host_dir);
