// Scanning ahead: the files a search job is about to open are scanned by
// read-ahead workers (platform/read_ahead.h) while the job works on the
// files before them, and the job then carries out what each scan did.
//
// A worker scans a file exactly as the job would (the same code,
// search/file_scan.h) on a job of its own, set up from a snapshot of the
// job's settings: the kind of job, the reader's switches and watched forms,
// the table of identifiers or texts, whether includes are followed. What
// the scan would have done to the job it records in order instead: each
// look at the keyboard with the line counter as it then stood, each
// redraw of the progress counters, each hit written with its line, marks
// and columns, each count added to the table, each include queued, a
// failure. Nothing of this depends on anything but the file's bytes and
// the snapshot. The job thread takes the record of each file in the order
// of its own opens and carries it out (scan_ahead_replay): the same looks
// at the keyboard (so Esc and signals stop it at the same places, within
// every 64 KB of input), the same records through the one writer, the
// same screens and counts, the same messages. A file whose record is
// missing, or was made with settings the job no longer has, is scanned
// by the job itself.
#pragma once

#include "search/search_job.h"

struct ScanLog;

// True when the job may scan ahead: more than one thread.
bool scan_ahead_on();

// The context to hint a file with: a snapshot of the job's settings as
// they stand now, kept (and given again while they stay) until
// scan_ahead_end.
const void* scan_ahead_context(SearchJob* job);

// The record of a file opened with `digest` and `context` (open_source's
// SourceAhead) when it was made with the job's settings as they stand;
// else it is released and nullptr returned.
ScanLog* scan_ahead_usable(SearchJob* job, void* digest, const void* context);

// How the recorded file began: its first line read (SCAN_AHEAD_LINE), no
// line at all (SCAN_AHEAD_EMPTY), or a failure reading the first line
// (SCAN_AHEAD_FAILED, with `status` as open_source would have given it
// for the job's file).
enum { SCAN_AHEAD_LINE, SCAN_AHEAD_EMPTY, SCAN_AHEAD_FAILED };
int scan_ahead_start(const SearchJob* job, const ScanLog* log, SearchStatus* status);

// Carries out the scan of the job's file recorded in `log` (which starts
// with its first line; released here). Returns SCAN_DONE or SCAN_STOP (Esc,
// the counters as far as the scan had come); a failure ends the program
// as the job's own scan would.
int scan_ahead_replay(SearchJob* job, ScanLog* log);

void scan_ahead_release(ScanLog* log);

// Drops the hints still out, stops the workers and frees the snapshots.
void scan_ahead_end();
