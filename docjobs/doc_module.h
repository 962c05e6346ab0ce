// One module of the documentation job: its source read line by line, the
// temporary file ZAV.HDR it is rewritten into, and the finishing step that
// puts the rewritten module in place of the source and corrects the stored
// line numbers.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "docjobs/analysis_records.h"
#include "docjobs/line_shift.h"
#include "shell/text_file.h"

enum {
    DOC_LINE_SIZE = 255,           // a source line: 253 characters and its newline
    DOC_PATH_SIZE = ANALYSIS_DIRECTORY_SIZE + ANALYSIS_MODULE_SIZE + 1,
};

// The state of the job, shared by the walk and the module steps.
struct DocJob {
    int style = 0;
    char backup_ext[4] = {};       // value area 4 of the summary screen
    int modules_begun = 0;
    int32_t next_line = 1;         // of the current source, from 1
    int32_t lines_read = 0;        // in the whole job (value area 2)
    int32_t analysis = 0;          // the current run
    // The module being rewritten: its 12-character name ("" none), the
    // source's path, the source and the temporary file.
    char module[ANALYSIS_MODULE_SIZE + 1] = {};
    char source[DOC_PATH_SIZE] = {};
    // The backup of every module of the run (run_backup_names), by source
    // path: "" when the source has no backup of its own.
    std::map<std::string, std::string> backups;
    TextFile in;
    int temp = -1;
    std::string pending;           // lines not yet written to the temporary file
    bool write_failed = false;
    bool in_old_block = false;
    // The lines of an old block read so far, each with its CR LF flag:
    // dropped once its end marker comes, written back when the function's
    // line (or the next begin marker) comes first: then they were no box.
    std::vector<std::pair<std::string, bool>> held;
    bool crlf = false;             // the source line read last ended in CR LF
    bool progress_open = false;    // screen 41 shows the progress
    LineShiftTable table;
    char line[DOC_LINE_SIZE] = {};
};

// Prepares the job's way out: ZAV.HDR, when the job made it, is removed
// however the program ends.
void module_job_start(DocJob* job);

// The source path of the set 7 record `def`: its directory without the
// blanks around it, then its module.
std::string module_source(const uint8_t* def);

// Begins the module of the set 7 record `def`: holds the work files of the
// current directory for the run (dos_hold_work_files), creates ZAV.HDR (it
// must not exist yet) and opens the source (module_source). 0, or 1 after
// the error box ("Can't open temporary file ZAV.HDR", also when another
// job holds the directory's work files; "Can't open source module %s").
int module_begin(DocJob* job, const uint8_t* def);

// Reads the next source line into *line (its newline kept, and every byte
// of it, a zero byte or a Ctrl-Z among them), counted; false at the end,
// and after a failed read (job->in.read_failed: module_finish then leaves
// the source as it was). A line of more than 253 characters ends the
// program (exit code 1).
bool module_read_line(DocJob* job, std::string_view* line);

// Writes a line to ZAV.HDR, its newline as CR LF when the source line
// read last ended so: copied lines keep their own line ends, and a box
// takes those of the line before it.
void module_write(DocJob* job, std::string_view text);

// Copies the rest of the source unchanged.
void module_copy_rest(DocJob* job);

// Copies the rest of the source, closes both files, copies the source to
// its backup (job->backups, placed by backup_choose: an earlier original
// of other bytes is kept and the backup goes to a numbered name beside
// it, a link or non-file there leaves the source as it was, named in the
// error box, as does a source without a backup of its own) and ZAV.HDR
// over the source, removes ZAV.HDR and corrects the module's line
// numbers. A module whose new text is its old one is neither backed up
// nor copied over. A failed copy leaves source and line numbers as
// they were (its result is reported and the job goes on). Whether the
// source was replaced is judged by its bytes when the copy over it was not
// reported as made: its lines are corrected whenever it holds the new text. Empties the
// line-shift table. 0, or 1 after the error box when the source could not
// be read to its end or ZAV.HDR could not be written in full (the source
// is then left as it was).
int module_finish(DocJob* job);
