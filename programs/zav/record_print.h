// Printing the records of the database: the output lines of a search as
// FILE:LINE:TEXT lines, and any set field by field for inspection.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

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

// The same from the set's data file alone, for a database that needs a
// repair it cannot have yet (no room on a full disk): the live records of
// the run read slot by slot, put in output order, nothing written and no
// index read. REQUIRES: the database is open as found, the set not open.
HitsPrinted zav_print_stored_hits(const HitSelection& selection, bool colour, FILE* out,
                                  const std::string& stopped_by = "");

// REQUIRES: the database is open. Prints set `set_number`: set 0 as one
// "name = value" line per field, every other set as one line of
// name=value pairs per record, in the order of the set's first key (file
// order without keys). The cells of the result sets are left out. A
// signal noted meanwhile stops the printing. Returns the number of records
// printed.
long zav_print_set(int set_number, FILE* out);
