// The replace phase: every source file with hit records in set 8 is copied
// line by line into ZAV.RPL with the identifier replaced at the recorded
// columns, saved under its backup name with COPY and replaced by ZAV.RPL
// with a second COPY, both through the child runner.
//
// Besides the rewrite as it always worked, a source is never left
// damaged: a write to ZAV.RPL that fails stops the job before anything is
// copied over the source; a source that ends before a recorded hit line
// stops it the same way; a COPY command that would not fit the command
// tail is not run cut short; and when the backup copy failed, the source
// is not replaced. ZAV.RPL is the job's alone: before the first file it
// holds the work files of the current directory (dos_hold_work_files),
// and another job that holds them stops it with its message. COPY itself replaces a file in one step. A file is
// rewritten once in a run, whatever names it was searched under, and the
// backups of one run never overwrite each other (run_backup_names).
#include "search/job_replace.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/db.h"
#include "db/db_bytes.h"
#include "platform/dos_error.h"
#include "platform/dos_files.h"
#include "platform/work_files.h"
#include "runner/child_command.h"
#include "runner/command_text.h"
#include "runner/runner.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/text_util.h"
#include "screen/value.h"
#include "screen/window.h"
#include "search/source_rewrite.h"
#include "shell/backup_names.h"
#include "shell/error_box.h"
#include "shell/program_launch.h"
#include "shell/suite_files.h"

namespace {

enum {
    SCREEN_UPDATING = 56,
    SCREEN_COPYING = 64,
    SCREEN_FINISHED = 66,
    AREA_UPDATE_TEXT = 0,
    AREA_UPDATE_LINE = 1,
    AREA_EXTENSION = 4,
    REPLACE_TEXT_SIZE = 80,
    EXTENSION_SIZE = 3,
    UPDATE_WIDTH = 67,
    KEY_REPLACE_ORDER = 2,
};

const char kTempName[] = "ZAV.RPL";

struct ReplaceJob {
    std::string old_text;
    std::string new_text;
    char extension[EXTENSION_SIZE + 1] = {};
    char current[kReplaceLayout.file_name_size] = {};   // the record's file name, as stored
    std::string source;                                  // the source path, trimmed
    std::string backup;                                  // its backup name; "" none possible
    std::map<std::string, std::string> backups;          // source identity -> backup name
    std::set<std::string> started;                       // identities of the files begun
    bool skipping = false;                               // the file was rewritten under another name
    int files = 0;
    bool open = false;
    SourceCopy copy;
    char update_text[UPDATE_WIDTH + 1] = {};
    int32_t update_line = 0;
};

ReplaceJob g_job;

std::string config_text(const uint8_t* record, int offset, int width) {
    char buf[REPLACE_TEXT_SIZE + 1] = {};
    std::memcpy(buf, record + offset, static_cast<size_t>(width));
    return text_trim(buf);
}

void read_settings(ReplaceJob* job) {
    uint8_t* r = set_open(SET_CONFIG);
    if (r && rec_first(SET_CONFIG)) {
        job->old_text = config_text(r, CFG_REPLACE_IDENTIFIER, REPLACE_TEXT_SIZE);
        job->new_text = config_text(r, CFG_REPLACEMENT, REPLACE_TEXT_SIZE);
        std::snprintf(job->extension, sizeof job->extension, "%s",
                      config_text(r, CFG_REPLACE_BACKUP_EXT, EXTENSION_SIZE).c_str());
    }
    if (r) set_close(SET_CONFIG);
}

// The source path of a record: its file name, trimmed.
std::string record_source(const uint8_t* rec) {
    char name[kReplaceLayout.file_name_size + 1] = {};
    std::memcpy(name, rec + kReplaceLayout.file_name, kReplaceLayout.file_name_size);
    return text_trim(name);
}

bool applicable(const uint8_t* rec) {
    return rec[kReplaceLayout.file_name] != 0 && le32(rec + kReplaceLayout.line_number) != 0 &&
           le16(rec + kReplaceLayout.excluded) == 0;
}

// Shows a stop message (the error box); the job then ends, what was
// finished stays replaced and the source being rewritten is left as it
// was. Returns false, for the callers to pass on.
bool stop_with(const std::string& detail, const char* format, const std::string& name) {
    error_set(detail.c_str(), format, name.c_str());
    error_box();
    return false;
}

// The same for a message without a name in it.
bool stop_message(const std::string& detail, const char* message) { return stop_with(detail, "%s", message); }

// Reads the next line of the source into *text and *end: 1, 0 at the end
// of the file, -1 after a stop message (a read error). A line too long
// ends the program with its message.
int next_line(ReplaceJob* job, std::string* text, std::string* end) {
    int rc = copy_read_line(&job->copy, text, end);
    if (rc == -2) {
        error_set(text->c_str(), "Can't process line with more than %d characters.", REWRITE_LINE_SIZE);
        error_box_exit();
    }
    if (rc == -1) stop_with(job->source, "Can't read source module %s", job->source);
    return rc;
}

bool write_out(ReplaceJob* job, const std::string& bytes) {
    if (copy_write(&job->copy, bytes)) return true;
    return stop_with(job->source, "Can't write temporary file %s", kTempName);
}

// Runs one COPY command; true when it ran and the interpreter copied. A
// run that failed is reported by its result; a COPY that failed in the
// interpreter (it ran, and copied nothing) gets the error box with
// `failure` over the interpreter's message (or `name` when it said
// nothing). An interpreter ended by a signal passed on to it was
// interrupted, not refused: no box, and the job's Esc check that follows
// ends the job.
bool run_copy(const std::string& from, const std::string& to, const char* failure, const std::string& name) {
    std::string command = "COPY " + command_quote(from) + " " + command_quote(to) + " > NUL";
    int rc = run_child(runner_settings(), 0, command.c_str());
    report_child_result(rc);
    if (rc != 0) return false;
    if (runner_shell_code() == 0) return true;
    if (runner_passed_signal()) return false;
    std::string said = runner_child_output();
    return stop_message(said.empty() ? name : said, failure);
}

// The backup copy, then ZAV.RPL over the source (finishing a file, step
// 3). A failure is shown and the job goes on. The backup goes where
// backup_choose says: never over an earlier original of other bytes, nor
// through a link; none is made when one holding the source's bytes
// stands already.
void replace_source(ReplaceJob* job) {
    if (job->backup.empty()) {
        stop_message(job->source, "No backup name of its own for this source: it is left unchanged.");
        return;
    }
    std::string backup;
    int choice = backup_choose(job->source, job->backup, &backup);
    if (choice == BACKUP_REFUSED) {
        stop_message("[" + backup + "]", "The backup is a link or no file: source module left unchanged.");
        return;
    }
    std::string first = "COPY " + command_quote(job->source) + " " + command_quote(backup) + " > NUL";
    std::string second = "COPY " + command_quote(kTempName) + " " + command_quote(job->source) + " > NUL";
    if (!runner_command_fits(first.c_str()) || !runner_command_fits(second.c_str())) {
        stop_message(job->source, "Name too long for the COPY command: source module left unchanged.");
        return;
    }
    screen_open(SCREEN_COPYING);
    form_show(SCREEN_COPYING);
    if (choice == BACKUP_STANDS ||
        run_copy(job->source, backup, "Can't make the backup copy: the source module is left unchanged.", backup))
        run_copy(kTempName, job->source, "Can't copy ZAV.RPL over the source module: it is left unchanged.",
                 job->source);
    screen_close(SCREEN_COPYING);
}

// Copies the rest of the source into ZAV.RPL and closes both (finishing a
// file, steps 1 and 2). false after a stop message.
bool finish_copy(ReplaceJob* job) {
    std::string text, end;
    int rc;
    while ((rc = next_line(job, &text, &end)) == 1)
        if (!write_out(job, text + end)) return false;
    if (rc < 0) return false;
    bool written = copy_flush(&job->copy);
    if (dos_close(job->copy.temp) != 0) written = false;
    job->copy.temp = -1;
    dos_close(job->copy.source);
    job->copy.source = -1;
    job->open = false;
    if (!written) return stop_with(job->source, "Can't write temporary file %s", kTempName);
    return true;
}

// Starts the file of the record: the one before finished, ZAV.RPL made
// afresh (after the old one is deleted, and only as a new file), the
// source opened. false after a stop message.
bool start_file(ReplaceJob* job, const uint8_t* rec) {
    if (job->open) {
        if (!finish_copy(job)) return false;
        replace_source(job);
    }
    std::memcpy(job->current, rec + kReplaceLayout.file_name, sizeof job->current);
    job->source = record_source(rec);
    std::string identity = source_identity(job->source);
    job->skipping = !job->started.insert(identity).second;
    if (job->skipping) return true;
    job->backup = job->backups[identity];
    job->files++;
    // ZAV.RPL is this job's alone for the run: another job rewriting files
    // in this directory would delete it under us.
    if (dos_hold_work_files("") != 0)
        return stop_with("another job rewrites files in this directory", "Can't open temporary file %s", kTempName);
    dos_delete(kTempName);
    job->copy = SourceCopy{};
    job->copy.temp = dos_create_private(kTempName);
    if (job->copy.temp < 0) return stop_with("", "Can't open temporary file %s", kTempName);
    job->copy.source = dos_open(job->source.c_str(), DOS_READ);
    if (job->copy.source < 0) return stop_with(job->source, "Can't open source module %s", job->source);
    job->open = true;
    return true;
}

// The Esc check and the progress of screen 56. Esc closes the database and
// ends the program with exit code 1; the source stays as it was.
void show_update(ReplaceJob* job, const uint8_t* rec) {
    if (raw_key_poll() == RAW_KEY_ESC) {
        copy_flush(&job->copy);
        job_exit_error();
    }
    value_area_set(AREA_UPDATE_TEXT, job->update_text, sizeof job->update_text);
    value_area_set(AREA_UPDATE_LINE, &job->update_line, sizeof job->update_line);
    char name[kReplaceLayout.file_name_size + 1] = {};
    std::memcpy(name, rec + kReplaceLayout.file_name, kReplaceLayout.file_name_size);
    std::snprintf(job->update_text, sizeof job->update_text, "Updating %s (#%d)", name, job->files);
    text_centre(job->update_text, UPDATE_WIDTH);
    job->update_line = static_cast<int32_t>(le32(rec + kReplaceLayout.line_number));
    form_show(SCREEN_UPDATING);
}

// One hit record: the lines before it copied, the hit line replaced. A
// record of a line already rewritten (a file searched twice) is passed
// over. false after a stop message.
bool replace_hit(ReplaceJob* job, const uint8_t* rec) {
    int32_t line = static_cast<int32_t>(le32(rec + kReplaceLayout.line_number));
    if (line < job->copy.next_line) return true;
    std::string text, end;
    int rc = 1;
    while (job->copy.next_line < line && (rc = next_line(job, &text, &end)) == 1)
        if (!write_out(job, text + end)) return false;
    if (rc == 1) rc = next_line(job, &text, &end);
    if (rc < 0) return false;
    if (rc == 0)
        return stop_message(job->source, "Source module shorter than the search found: left unchanged.");
    uint16_t columns[REWRITE_COLUMNS];
    for (int i = 0; i < REWRITE_COLUMNS; ++i) columns[i] = le16(rec + kReplaceLayout.columns + 2 * i);
    replace_columns(&text, columns, job->old_text.size(), job->new_text);
    if (!write_out(job, text + end)) return false;
    show_update(job, rec);
    return true;
}

// The backup of every file of the run, from one walk of set 8 in key 2
// order before anything is written.
void plan_backups(ReplaceJob* job, const uint8_t* rec) {
    std::vector<std::string> sources, identities;
    std::set<std::string> seen;
    for (int ok = rec_first(SET_REPLACE_HITS); ok; ok = rec_next(SET_REPLACE_HITS)) {
        if (!applicable(rec)) continue;
        std::string source = record_source(rec);
        if (!sources.empty() && source == sources.back()) continue;
        std::string identity = source_identity(source);
        if (!seen.insert(identity).second) continue;
        sources.push_back(source);
        identities.push_back(identity);
    }
    std::vector<std::string> names = run_backup_names(sources, job->extension);
    for (size_t i = 0; i < names.size(); ++i) job->backups[identities[i]] = names[i];
}

// Walks set 8 in key 2 order. false when the job stopped with a message.
bool rewrite_all(ReplaceJob* job, const uint8_t* rec) {
    for (int ok = rec_first(SET_REPLACE_HITS); ok; ok = rec_next(SET_REPLACE_HITS)) {
        if (!applicable(rec)) continue;
        if (std::memcmp(rec + kReplaceLayout.file_name, job->current, sizeof job->current) != 0 &&
            !start_file(job, rec))
            return false;
        if (job->skipping) continue;
        if (!replace_hit(job, rec)) return false;
    }
    return true;
}


}  // namespace

int replace_sources(int, char**) {
    ReplaceJob* job = &g_job;
    *job = ReplaceJob{};
    value_area_set(AREA_EXTENSION, job->extension, sizeof job->extension);
    read_settings(job);
    uint8_t* rec = set_open(SET_REPLACE_HITS);
    if (!rec) job_exit_error();
    set_select_key(SET_REPLACE_HITS, KEY_REPLACE_ORDER);
    plan_backups(job, rec);
    screen_open(SCREEN_UPDATING);
    bool done = rewrite_all(job, rec);
    if (done && job->open) {
        done = finish_copy(job);
        screen_close(SCREEN_UPDATING);
        if (done) replace_source(job);
    } else {
        screen_close(SCREEN_UPDATING);
    }
    if (!done) {
        // The temporary file stays as far as it was written.
        if (job->copy.temp >= 0) dos_close(job->copy.temp);
        if (job->copy.source >= 0) dos_close(job->copy.source);
        close_suite();
        return 0;
    }
    set_close(SET_REPLACE_HITS);
    dos_delete(kTempName);
    screen_open(SCREEN_FINISHED);
    form_show(SCREEN_FINISHED);
    key_wait(0, 0);
    screen_close(SCREEN_FINISHED);
    close_suite();
    return 0;
}
