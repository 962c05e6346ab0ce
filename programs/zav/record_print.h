// Printing the records of the database: the output lines of a search as
// FILE:LINE:TEXT lines, and any set field by field for inspection.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "programs/zav/result_merge.h"

// Which records of a result set belong to one run: set 3 holds the runs of
// many searches, told apart by their result tag; set 8 holds only the last
// search and replace.
struct HitSelection {
    int set_number = 3;
    bool by_tag = true;
    int32_t result_tag = 0;
};

// The host path of a file named by a DOS path (through the drive map, as
// the module opened it), relative to the working directory when it lies in
// it; `fallback` when it cannot be resolved.
std::string zav_host_name(const std::string& dos_path, const std::string& fallback);
// A host path as zav shows it: relative to the working directory when it
// lies in it.
std::string zav_shown_path(const std::string& host);

// REQUIRES: the database is open. Prints the selected output lines in
// output order: every hit as FILE:LINE:TEXT (FILE as a host path, relative
// to the working directory when it lies below it), then the summary lines
// that follow the last hit; file headers and blank lines are left out. With
// `colour` the matched characters (cell attribute 30) are highlighted with
// ANSI sequences. A signal noted meanwhile (zav_signal_noted) stops the
// printing after the line under way. `stopped_by`: the message that
// stopped the run (a file it could not open...), "" when none; the
// module's "** SCAN WAS INTERRUPTED **" is then printed as "** SCAN
// STOPPED: message **" (the records keep the notice).
struct HitsPrinted {
    long hits = 0;
    long summary_lines = 0;
    bool interrupted = false;   // the summary says the scan was interrupted
    bool cut_short = false;     // a signal stopped the printing
};
HitsPrinted zav_print_hits(const HitSelection& selection, bool colour, FILE* out, const std::string& stopped_by = "");

// Printing the hits of a search while srcfind writes them: each record is
// handed over as it is read (in output order, run after run), each hit
// printed at once as zav_print_hits prints it, and at the end the summary
// of the search as the set holds it then. A search that srcfind ran again
// for a file it stopped in (from a copy of it, programs/zav/search_runs.h)
// gets the copy's records renamed as the merge renames them, and the hits
// of that file printed in the run before are not printed again.
struct HitStream;
HitStream* zav_hit_stream_new(int set_number, bool colour, FILE* out);
void zav_hit_stream_free(HitStream* s);
// Takes the record: prints it when it is a hit. false once the output
// takes no more (a write failed: a closed pipe); nothing is printed then.
bool zav_hit_stream_take(HitStream* s, const uint8_t* record, const std::vector<RecordRename>& renames);
// Whether a line printed now goes out without waiting for the reader (a
// pipe with room, or any output that is not a pipe).
bool zav_hit_stream_ready(HitStream* s);
// Writes out what was printed (for a reader at the other end of a pipe).
// false as zav_hit_stream_take.
bool zav_hit_stream_flush(HitStream* s);
// The run ends: the hits printed of its last file are remembered for the
// next run, which may search that file again.
void zav_hit_stream_run_ends(HitStream* s);
// REQUIRES: the database open. Prints the hits of the selected search
// after output line `printed_to` (those not printed yet, 0: all), then its
// summary lines (the lines after its last hit, as zav_print_hits does),
// and returns what was printed in all.
HitsPrinted zav_hit_stream_finish(HitStream* s, const HitSelection& selection, uint32_t printed_to,
                                  const std::string& stopped_by);
// What was printed so far.
HitsPrinted zav_hit_stream_printed(const HitStream* s);

// The same from the set's data file alone, for a database that needs a
// repair it cannot have yet (no room on a full disk): the live records of
// the run read slot by slot, put in output order, nothing written and no
// index read. REQUIRES: the database is open as found, the set not open.
// Hits at or before output line `printed_to` are left out (printed while
// srcfind ran, zav_hit_stream_take), but counted when `already` says how
// many there were.
HitsPrinted zav_print_stored_hits(const HitSelection& selection, bool colour, FILE* out,
                                  const std::string& stopped_by = "", uint32_t printed_to = 0, long already = 0);

// REQUIRES: the database is open. Prints set `set_number`: set 0 as one
// "name = value" line per field, every other set as one line of
// name=value pairs per record, in the order of the set's first key (file
// order without keys). The cells of the result sets are left out. A
// signal noted meanwhile stops the printing. Returns the number of records
// printed.
long zav_print_set(int set_number, FILE* out);
