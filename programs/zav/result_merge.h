// One search kept as one in its result set although srcfind ran several
// times for it (it stopped at a file and went on with the files after
// it): every run's file headers and hits become the next output lines of
// the search, under its result tag (set 3), and one summary of the whole
// search closes it. A run's own summary, and the lines of a file that is
// searched again in a later run, are taken out.
//
// Set 3 keeps many searches: a run writes under a result tag of its own,
// and its records are moved under the search's tag in place. Set 8 holds
// one run only (every search and replace creates it afresh): the records
// kept are gathered in a scratch file and the set is written anew at the
// end. Every function here REQUIRES the database open.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/suite_records.h"

// One record of a run, as far as merging needs it.
struct RunRecord {
    uint32_t position = 0;
    uint32_t line = 0;         // line number of a hit; 0 for every other output line
    std::string file_name;     // the file name field (hits: the file of the hit)
    std::string text;          // the text of the output line (headers, summary lines)
};

// A file searched from a copy of its first lines (a file srcfind stopped
// in, searched again up to the stop): its lines are kept as those of the
// file itself.
struct RecordRename {
    std::string copy_name;     // the copy's name as srcfind opened it
    std::string name;          // the file's name as srcfind opens it
    std::string directory;     // its directory, ending in '\'
};

struct SearchMerge {
    const OutputLayout* layout = &kHitLayout;
    int32_t tag = 0;           // set 3: the search's result tag
    uint32_t next_line = 1;    // the merged search's next output line
    bool any_header = false;   // a file header is among the lines kept
    std::string saved_path;    // set 8: the records kept so far
    std::FILE* saved = nullptr;
    bool merged = false;       // more than one run, or lines taken out: the summary is zav's
};

// The records of one run in output order: set 3 those of `run_tag`, set 8
// all of them.
std::vector<RunRecord> zav_run_records(const OutputLayout& L, int32_t run_tag);

// The records of the run from the first one after the last hit on: the
// summary a run writes (all of them when the run found nothing).
size_t zav_summary_start(const std::vector<RunRecord>& records);

// Where the lines of the file named `file_name` begin among the run's
// records (the blank line before its header included), records.size() when
// the run wrote none.
size_t zav_file_lines_start(const std::vector<RunRecord>& records, const std::string& file_name);

// Keeps the run's records [0, keep) as the next lines of the search
// (renamed as `renames` say; a blank line before the run's first header
// when one came before) and takes out the others. `run_tag` is the run's
// result tag (set 3). 0, or 1 with a message (a scratch file that cannot
// be written).
int zav_merge_keep(SearchMerge* m, const std::vector<RunRecord>& records, size_t keep, int32_t run_tag,
                   const std::vector<RecordRename>& renames, std::string* message);

// Closes the search with its summary: `lines` in order, "" for a blank
// line, each with attribute ATTR_HEADER; set 8 is written anew first with
// the records kept. `clear_before` is the index of the line before which
// the record buffer is cleared (as srcfind clears it), -1 for none.
// 0, or 1 with a message.
int zav_merge_finish(SearchMerge* m, const std::vector<std::string>& lines, int clear_before, std::string* message);

// Drops the scratch file of set 8, if any (after zav_merge_finish, or
// instead of it).
void zav_merge_end(SearchMerge* m);

// Gives a record of a copy (a file searched again from a copy) the name
// and directory of the file itself, as the merge keeps it; its file header
// names the file too.
void zav_merge_rename(uint8_t* r, const OutputLayout& L, const std::vector<RecordRename>& renames);
