// One search over every file given, however many files srcfind cannot
// take: srcfind stops a search at the first such file (a line too long, an
// #include of a macro, a file it cannot open); zav names that file and why,
// and runs srcfind again on the files after it, under the same result tag,
// until every file has been searched. A file srcfind stopped in is searched
// again up to the line it stopped at, from a copy of its first lines, so
// that every hit before that line is kept. The hits stay one search: one
// run of output lines, and one summary that counts every file and line
// searched across the runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "programs/zav/child_run.h"
#include "programs/zav/file_args.h"
#include "programs/zav/record_print.h"
#include "programs/zav/module_run.h"

struct SearchRunsInput {
    SrcfindJob kind = SrcfindJob::identifiers;
    std::string options;            // srcfind's option letters ("CTW"; I is zav's own)
    std::string list;               // the identifier or text list as srcfind gets it
    std::vector<ZavFile> files;     // in order; a name found nowhere has no host path
    int32_t tag = 0;                // the search's result tag (set 3)
    bool tag_stored = false;        // the configuration record holds `tag` already
    bool verbose = false;           // -v: srcfind's own status after each run
    int kept = -1;                  // searches kept in set 3 before this one (advice)
    // Prints the hits while srcfind writes them (record_print.h), when
    // given: srcfind then shares the database with zav (db_access.h).
    HitStream* stream = nullptr;
};

struct SearchRunsResult {
    int runs = 0;
    int files_stopped = 0;          // files not searched, or not to their end
    bool interrupted = false;       // Esc or a signal
    bool left = false;              // the user left srcfind with its hot keys
    bool failed = false;            // a message that ends the search (told on stderr)
    bool sar_found = false;         // replace-search: its identifier occurred
    std::string stopped_by;         // the message that ended the search ("" none)
    ModuleOutcome last;             // how the last run ended
    bool output_closed = false;     // the hits' output took no more (a closed pipe): srcfind was stopped
    // With in.stream: the search's output lines up to this one were
    // printed while srcfind ran, the later ones are still to be printed
    // (0: none was; UINT32_MAX: every one of a search of several runs).
    uint32_t printed_to = 0;
};

// Runs the search. Stops, stopped files and the messages of srcfind are
// told on standard error as they come. Returns 0, or 1 with a message when
// a run could not be started at all.
int zav_search_runs(const SearchRunsInput& in, SearchRunsResult* out, std::string* message);
