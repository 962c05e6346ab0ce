// One module of the documentation job.
#include "docjobs/doc_module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "docjobs/line_sync.h"
#include "platform/dos_files.h"
#include "platform/work_files.h"
#include "runner/child_command.h"
#include "runner/command_text.h"
#include "runner/runner.h"
#include "screen/text_util.h"
#include "shell/backup_names.h"
#include "shell/error_box.h"
#include "shell/program_launch.h"
#include "shell/suite_files.h"

namespace {

const char kTempName[] = "ZAV.HDR";
constexpr size_t kWriteBlock = 64 * 1024;

// Whether ZAV.HDR is the job's own, to be removed on the way out.
bool temp_made = false;

void remove_temp() {
    if (!temp_made) return;
    dos_delete(kTempName);
    temp_made = false;
}

void flush_pending(DocJob* job) {
    if (job->pending.empty() || job->temp < 0) return;
    int32_t n = dos_write(job->temp, job->pending.data(), static_cast<uint32_t>(job->pending.size()));
    if (n < 0 || static_cast<size_t>(n) != job->pending.size()) job->write_failed = true;
    job->pending.clear();
}

void close_files(DocJob* job) {
    flush_pending(job);
    if (job->temp >= 0 && dos_close(job->temp) != 0) job->write_failed = true;
    job->temp = -1;
    text_file_close(&job->in);
}

// The outcome of one COPY through the command interpreter.
struct CopyRun {
    std::string command;
    int runner_rc = 0;     // run_child's result
    bool done = false;     // the interpreter reported the copy as made
    std::string said;      // the interpreter's message, when it wrote one
    bool interrupted = false;   // a signal passed on to the interpreter ended it
};

std::string copy_command(const std::string& from, const std::string& to) {
    return "COPY " + command_quote(from) + " " + command_quote(to) + " > NUL";
}

// Runs "COPY from to > NUL" through the command interpreter. Nothing is
// shown yet: the caller reports the outcome once its data is in step.
CopyRun run_copy(const std::string& from, const std::string& to) {
    CopyRun c;
    c.command = copy_command(from, to);
    c.runner_rc = run_child(runner_settings(), 0, c.command.c_str());
    c.done = c.runner_rc == 0 && runner_shell_code() == 0;
    c.said = runner_child_output();
    c.interrupted = runner_passed_signal() != 0;
    return c;
}

// Shows the outcome of a copy: a failure of the runner on the message
// line, one of the copy itself in the error box naming `kept`, the file
// left as it was, over the interpreter's message (or the command when it
// said nothing). Nothing for a copy that was made, nor for one whose
// interpreter a signal ended: that was an interruption, which ends the job.
void report_copy(const CopyRun& c, bool made, const std::string& kept) {
    report_child_result(c.runner_rc);
    if (made || c.runner_rc != 0 || c.interrupted) return;
    error_set(c.said.empty() ? c.command.c_str() : c.said.c_str(), "The copy failed; %s is left as it was.",
              kept.c_str());
    error_box();
}

}  // namespace

std::string module_source(const uint8_t* def) {
    char dir[ANALYSIS_DIRECTORY_SIZE + 1] = {};
    memcpy(dir, def + DEF_DIRECTORY, ANALYSIS_DIRECTORY_SIZE);
    char path[DOC_PATH_SIZE] = {};
    snprintf(path, sizeof path, "%s%.12s", text_trim(dir), reinterpret_cast<const char*>(def + DEF_MODULE));
    return path;
}

void module_job_start(DocJob* job) {
    static bool registered = false;
    if (!registered) std::atexit(remove_temp);
    registered = true;
    shift_table_clear(&job->table);
}

int module_begin(DocJob* job, const uint8_t* def) {
    // ZAV.HDR is this job's alone for the run: another job rewriting files
    // in this directory would delete it under us.
    if (dos_hold_work_files("") != 0) {
        error_set("another job rewrites files in this directory", "Can't open temporary file %s", kTempName);
        error_box();
        return 1;
    }
    job->temp = dos_create_private(kTempName);
    if (job->temp < 0) {
        error_set("", "Can't open temporary file %s", kTempName);
        error_box();
        return 1;
    }
    temp_made = true;
    snprintf(job->source, sizeof job->source, "%s", module_source(def).c_str());
    if (!text_file_open(&job->in, job->source)) {
        close_files(job);
        remove_temp();
        error_set("", "Can't open source module %s", job->source);
        error_box();
        return 1;
    }
    // The module is copied whole: a Ctrl-Z, which ends a text file for the
    // analysis, is one more byte of the source here.
    job->in.keep_ctrl_z = true;
    memset(job->module, 0, sizeof job->module);
    memcpy(job->module, def + DEF_MODULE, ANALYSIS_MODULE_SIZE);
    job->next_line = 1;
    job->crlf = text_file_crlf_ahead(&job->in);
    job->in_old_block = false;
    job->held.clear();
    job->write_failed = false;
    return 0;
}

bool module_read_line(DocJob* job, std::string_view* line) {
    const char* text = read_line(job->line, sizeof job->line, &job->in);
    if (!text) return false;
    *line = std::string_view(text, static_cast<size_t>(job->in.line_length));
    job->next_line++;
    job->lines_read++;
    job->crlf = job->in.line_crlf;
    return true;
}

void module_write(DocJob* job, std::string_view text) {
    size_t n = text.size();
    if (job->crlf && n > 0 && text[n - 1] == '\n') {
        job->pending.append(text.data(), n - 1);
        job->pending += "\r\n";
    } else {
        job->pending.append(text);
    }
    if (job->pending.size() >= kWriteBlock) flush_pending(job);
}

void module_copy_rest(DocJob* job) {
    std::string_view text;
    while (module_read_line(job, &text)) module_write(job, text);
}

int module_finish(DocJob* job) {
    module_copy_rest(job);
    bool read_failed = job->in.read_failed;
    close_files(job);
    if (read_failed) {
        // The copy ends where the read failed: it is no copy of the source.
        remove_temp();
        error_set(job->source, "Can't read source module %s", job->source);
        error_box();
        return 1;
    }
    if (job->write_failed) {
        remove_temp();
        error_set(job->source, "Can't write temporary file %s", kTempName);
        error_box();
        return 1;
    }
    // A module that comes out as it was (a second run, boxes already in
    // step) is left alone: no backup over the original kept before, no new
    // time for the source. Its stored lines still follow the job's count,
    // which the unchanged text then agrees with.
    if (same_file_content(kTempName, job->source)) {
        remove_temp();
        bool moved = false;
        for (const LineShift& e : job->table.entries) moved = moved || e.count != 0;
        if (moved) synchronise_module(job->module, SyncJob{&job->table, job->analysis, job->modules_begun});
        shift_table_clear(&job->table);
        return 0;
    }
    // The source is replaced only once its backup stands, and only with a
    // backup of its own: one shared with another module of the run would
    // overwrite that module's original.
    auto planned = job->backups.find(job->source);
    std::string backup_file =
        planned != job->backups.end() ? planned->second : backup_name(job->source, job->backup_ext);
    if (backup_file.empty()) {
        remove_temp();
        error_set(job->source, "No backup name of its own for this source: it is left as it was.");
        error_box();
        shift_table_clear(&job->table);
        return 0;
    }
    // The backup goes where backup_choose says: never over an earlier
    // original of other bytes, nor through a link; none is made when one
    // holding the source's bytes stands already.
    std::string chosen;
    int choice = backup_choose(job->source, backup_file, &chosen);
    if (choice == BACKUP_REFUSED) {
        remove_temp();
        error_set(("[" + chosen + "]").c_str(), "The backup is a link or no file; %s is left as it was.", job->source);
        error_box();
        shift_table_clear(&job->table);
        return 0;
    }
    // A command cut to the command tail would name other files than these
    // (a backup of a shorter name, its output sent to a file "NU").
    if ((choice == BACKUP_COPY && !runner_command_fits(copy_command(job->source, chosen).c_str())) ||
        !runner_command_fits(copy_command(kTempName, job->source).c_str())) {
        remove_temp();
        error_set(("[" + chosen + "]").c_str(), "Name too long for the COPY command; %s is left as it was.",
                  job->source);
        error_box();
        shift_table_clear(&job->table);
        return 0;
    }
    CopyRun backup = choice == BACKUP_STANDS ? CopyRun{} : run_copy(job->source, chosen);
    if (choice == BACKUP_COPY && !backup.done) {
        remove_temp();
        report_copy(backup, false, job->source);
        shift_table_clear(&job->table);
        return 0;
    }
    // The stored lines must follow the source whenever it was replaced:
    // also when the interpreter or the runner did not report the copy as
    // made (a signal ended the interpreter once the copy was done), which
    // the source then shows by holding ZAV.HDR's bytes.
    CopyRun over = run_copy(kTempName, job->source);
    bool replaced = over.done || same_file_content(kTempName, job->source);
    remove_temp();
    if (replaced) synchronise_module(job->module, SyncJob{&job->table, job->analysis, job->modules_begun});
    report_copy(over, replaced, job->source);
    shift_table_clear(&job->table);
    return 0;
}
