// The analysis, documentation, file-time, drive and set-up commands.
#include "programs/zav/doc_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "db/db.h"
#include "db/db_bytes.h"
#include "docjobs/analysis_records.h"
#include "platform/dos_files.h"
#include "platform/dos_search.h"
#include "platform/message_log.h"
#include "platform/host_fs.h"
#include "platform/work_files.h"
#include "platform/host_read.h"
#include "programs/zav/alias_backups.h"
#include "programs/zav/child_run.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/db_errors.h"
#include "programs/zav/drive_map.h"
#include "programs/zav/drive_notes.h"
#include "programs/zav/file_plan.h"
#include "programs/zav/run_scratch.h"
#include "programs/zav/module_advice.h"
#include "programs/zav/module_end.h"
#include "programs/zav/module_leave.h"
#include "programs/zav/module_run.h"
#include "programs/zav/places.h"
#include "programs/zav/record_print.h"
#include "programs/zav/signals.h"
#include "programs/zav/zav_say.h"
#include "screen/value.h"
#include "setup/drive_display.h"
#include "shell/suite_records.h"

namespace {

enum {
    FORM_LIST_MAX = 80,          // characters of the file-time form's list
    LIST_LINE_MAX = 78,          // characters of a list file's line
    COUNT_WIDTH = 13,            // a thousands-separated count of int32
};

const char kSuiteMarker[] = "*ZAV*";

const char kTempName[] = "ZAV.HDR";   // the documentation job's temporary file

std::string working_dir() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

// The mark of a documentation run under way: the data directory's file
// naming the working directory the run writes its ZAV.HDR in.
int write_marker(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return 0;
    std::fprintf(f, "%s\n", working_dir().c_str());
    return std::fclose(f) == 0;
}

}  // namespace

// After a new analysis: the mark of a cut-off run goes, and with it the
// ZAV.HDR the run left (made after the mark), which would stop every later
// run ("Can't open temporary file").
void zav_forget_cut_off_run(const std::string& marker) {
    std::FILE* f = nullptr;
    std::string d;
    if (host_open_regular(marker, &f) == HOST_READ_OK) {
        // A longer first line names no directory that was written there.
        if (host_read_line(f, 4096, &d) != 1) d.clear();
        std::fclose(f);
    }
    std::string found;
    struct stat mark = {}, temp = {};
    // A job at work there now holds its ZAV.HDR: that one stays.
    if (!d.empty() && !host_work_files_held(d) && host_lookup(d, kTempName, &found) && stat(marker.c_str(), &mark) == 0 &&
        stat(host_join(d, found).c_str(), &temp) == 0 && temp.st_mtime >= mark.st_mtime &&
        unlink(host_join(d, found).c_str()) == 0)
        std::fprintf(stderr, "zav: removed the %s that the cut-off documentation run left in %s\n", kTempName,
                     d.c_str());
    unlink(marker.c_str());
}

namespace {

// One run of a program of the suite and what it left.
struct Run {
    ModuleRun module;
    bool db_opened = false;  // the command opened the database already (it is made): no session for that
    ModuleOutcome out;       // filled by run()
};

// Runs r.module over the data directory's database. 0, or 1 with a message.
int run(Run* r, std::string* message) {
    const ZavPlaces& places = zav_places();
    if (zav_check_working_dir(places.data_dir, message) || zav_module_check(r->module, message)) return 1;
    if (!r->db_opened) {
        if (zav_db_open(places.data_dir, message)) return 1;   // made when missing
        zav_db_close();
    }
    return zav_module_run(r->module, &r->out, message);
}

// Whether srcdoc's status from its exit note (a run whose zav was killed)
// is that of its job's end: done (0), stopped at an error box or by Esc
// (1), the form left (255), or the user leaving (9, 10) with nothing
// said. Any other status is a database or screen error that ended the
// program on the way (their codes include 9 and 10: a fatal error always
// writes its message), or a signal.
bool job_end_status(int s, bool said) {
    return s == MODULE_EXIT_DONE || s == MODULE_EXIT_STOPPED || s == MODULE_EXIT_FORM_LEFT ||
           ((s == MODULE_EXIT_LEFT_SUITE || s == MODULE_EXIT_TO_MENU) && !said);
}

// Whether srcdoc's run ended as its job ends (job_end_status), from the
// facts of the run.
bool job_ended(const Run& r) {
    ModuleEndKind how = zav_module_ended(r.out);
    int s = r.out.end.status;
    if (how == MODULE_ENDED_LEFT) return r.out.messages.empty();
    return how == MODULE_ENDED_BY_ITSELF &&
           (s == MODULE_EXIT_DONE || s == MODULE_EXIT_STOPPED || s == MODULE_EXIT_FORM_LEFT);
}

// What interrupted a module: the signal zav passed on to it or noted
// itself, or the module's own.
std::string interruption(const Run& r) {
    int sig = r.out.end.passed_on ? r.out.end.passed_on : zav_signal_noted();
    if (!sig) sig = zav_module_own_signal(r.out);
    if (sig == SIGINT) return "Ctrl-C (SIGINT)";
    return sig ? zav_signal_name(sig) : "a signal";
}

// zav's status after a run of srcdoc or srcfunc, its messages shown.
int finish(const Run& r, const char* program) {
    std::fflush(stdout);
    zav_tell_module_messages(program, r.out.messages, r.out.facts, r.module.operands);
    ModuleEndKind how = zav_module_ended(r.out);
    bool own = how == MODULE_ENDED_BY_ITSELF;
    int s = r.out.end.status;
    // A job that ran to its end before a signal was acted on is done;
    // srcfunc's run with files left out (each named) is an error to a
    // script, as a file grep could not read.
    if (own && s == MODULE_EXIT_DONE) return ZAV_EXIT_OK;
    if (own && s == MODULE_EXIT_LEFT_OUT && std::strcmp(program, "srcfunc") == 0) return ZAV_EXIT_ERROR;
    if (r.out.end.passed_on || zav_signal_noted() || how == MODULE_ENDED_OWN_SIGNAL) {
        std::fprintf(stderr, "zav: %s was interrupted by %s\n", program, interruption(r).c_str());
        return ZAV_EXIT_INTERRUPTED;
    }
    // Left after a message: the job stopped on what it said.
    if (r.out.messages.empty() && zav_user_left(r.out, program)) return ZAV_EXIT_OK;
    if (own && s == MODULE_EXIT_STOPPED && r.out.messages.empty()) {
        // What the module was handed as Esc: the key, a Ctrl-C typed at
        // it, or a signal sent to it alone.
        std::string stop = zav_stop_text(r.out.told);
        std::fprintf(stderr, "zav: %s: stopped by %s\n", program, stop.empty() ? "Esc" : stop.c_str());
        return ZAV_EXIT_INTERRUPTED;
    }
    if (own && s == MODULE_EXIT_FORM_LEFT) {
        std::fprintf(stderr, "zav: %s: the form was left with Esc; nothing changed\n", program);
        return ZAV_EXIT_INTERRUPTED;
    }
    std::string killed = zav_module_signal_text(r.out.end, program);
    if (!killed.empty()) zav_say(killed);
    else if (r.out.messages.empty()) std::fprintf(stderr, "zav: %s ended with status %d\n", program, s);
    return ZAV_EXIT_ERROR;
}

std::vector<std::string> srcdoc_argv(const char* job) {
    std::vector<std::string> argv{zav_places().suite_dir + "srcdoc", kSuiteMarker};
    if (job) argv.push_back(job);
    return argv;
}

// A text typed into a form by the key script.
std::string typed(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '<' ? std::string("<<") : std::string(1, c);
    return out;
}

// A count as the module's summary shows it: thousands separated.
std::string shown_count(long n) {
    int32_t v = static_cast<int32_t>(n);
    char text[32] = {};
    value_format(text, &v, make_type_word(VT_INT32, NUM_THOUSANDS), COUNT_WIDTH, nullptr);
    const char* digits = text;
    while (*digits == ' ') ++digits;
    return digits;
}

// Functions and modules of the current analysis run in set 7, and the
// run's number (*run_number: negative while srcfunc writes the run, and
// after it was cut off doing so); false when the database could not be
// opened.
bool count_documented(long* functions, size_t* modules, int32_t* run_number) {
    *functions = 0;
    *modules = 0;
    std::set<std::string> names;
    std::string message;
    if (zav_db_open(zav_places().data_dir, &message)) return false;
    uint8_t* config = set_open(SET_CONFIG);
    int32_t run = config && rec_first(SET_CONFIG) ? static_cast<int32_t>(le32(config + CFG_ANALYSIS_NUMBER)) : 0;
    if (config) set_close(SET_CONFIG);
    *run_number = run;
    if (uint8_t* d = set_open(SET_DEFINITIONS)) {
        for (int ok = rec_first(SET_DEFINITIONS); ok; ok = rec_next(SET_DEFINITIONS)) {
            if (static_cast<int32_t>(le32(d + REC_ANALYSIS)) != run) continue;
            ++*functions;
            names.insert(std::string(reinterpret_cast<const char*>(d + DEF_MODULE),
                                     strnlen(reinterpret_cast<const char*>(d + DEF_MODULE), ANALYSIS_MODULE_SIZE)));
        }
        set_close(SET_DEFINITIONS);
    }
    zav_db_close();
    *modules = names.size();
    return true;
}

// The analysis number of the database: the current analysis, negated
// while a run writes its records; 0 when there is none or it cannot be
// read. *opened: whether the database could be opened (it is made then).
int32_t current_analysis(bool* opened) {
    std::string message;
    *opened = zav_db_open(zav_places().data_dir, &message) == 0;
    if (!*opened) return 0;
    uint8_t* config = set_open(SET_CONFIG);
    int32_t run = config && rec_first(SET_CONFIG) ? static_cast<int32_t>(le32(config + CFG_ANALYSIS_NUMBER)) : 0;
    if (config) set_close(SET_CONFIG);
    zav_db_close();
    return run;
}

// The number srcfunc gives its next run when the database holds `run`.
int32_t next_analysis(int32_t run) {
    if (run < 0) run = run == INT32_MIN ? 0 : -run;
    return run == INT32_MAX ? 1 : run + 1;
}

// Names the backups that go by an alias, whose names a user would not
// tell for the file's own.
void tell_alias_backups(const struct timespec& since) {
    std::string message;
    if (zav_db_open(zav_places().data_dir, &message)) return;
    std::vector<AliasBackup> backups = zav_alias_backups(since);
    zav_db_close();
    for (const AliasBackup& b : backups)
        std::printf("zav: the original of %s, whose name no DOS name carries, is kept as %s\n",
                    zav_visible(b.source).c_str(), zav_visible(b.backup).c_str());
}

// The style byte of the documentation job for its name.
int style_code(const std::string& name) {
    if (name == "lines") return 3;
    if (name == "block") return 2;
    if (name == "remove") return 1;
    return 0;
}

}  // namespace

int zav_run_analyse(const ZavArgs& args) {
    Run r;
    r.module.argv.push_back(zav_places().suite_dir + "srcfunc");
    r.module.operands = args.operands;
    FilePlan plan;
    if (!zav_plan_files(args.operands, args, false, false, ZavPathUse::documented, &plan)) {
        std::fprintf(stderr, "zav: interrupted before srcfunc started; nothing was analysed\n");
        return ZAV_EXIT_INTERRUPTED;
    }
    if (plan.files.empty()) return ZAV_EXIT_ERROR;
    std::vector<std::string> lines;
    for (const ZavFile& f : plan.files) lines.push_back(f.dos);
    std::string message;
    // The analysis names its files through the drive letters of the plan;
    // zav document sets them up again by this note. The note of the
    // analysis stored now stays until the new one is.
    int32_t now = current_analysis(&r.db_opened);
    if (zav_drive_note_write(ZavDriveNote::analysis, next_analysis(now), now, &message)) return zav_fail(message);
    std::string list = zav_run_scratch_list("files.lst", lines, &message);
    if (list.empty()) return zav_fail(message);
    r.module.argv.push_back("@" + list);
    // srcfunc's summary line comes back to zav and goes out on zav's own
    // standard output: the menu gathers that one and shows it, where the
    // module's would be the terminal behind the menu.
    r.module.keep_output = true;
    int rc = run(&r, &message);
    zav_run_scratch_clear();
    if (rc) return zav_fail(message);
    std::fwrite(r.out.output.data(), 1, r.out.output.size(), stdout);
    // A new analysis stands in for the lines of one that a cut-off
    // documentation run may have left behind.
    if (zav_module_ended(r.out) == MODULE_ENDED_BY_ITSELF &&
        (r.out.end.status == MODULE_EXIT_DONE || r.out.end.status == MODULE_EXIT_LEFT_OUT))
        zav_forget_cut_off_run(zav_places().data_dir + "/" + kDocumentMarker);
    int status = finish(r, "srcfunc");
    if (status == ZAV_EXIT_OK && plan.problems > 0) status = ZAV_EXIT_ERROR;
    return status;
}

int zav_run_document(const ZavArgs& args) {
    std::string style = args.operands.empty() ? "lines" : args.operands[0];
    int code = style_code(style);
    if (code == 0) {
        std::fprintf(stderr, "zav: document: the style is lines, block or remove, not '%s' (zav --help lists the "
                             "commands)\n", style.c_str());
        return ZAV_EXIT_USAGE;
    }
    std::string marker = zav_places().data_dir + "/" + kDocumentMarker;
    if (access(marker.c_str(), F_OK) == 0) {
        // srcdoc tells its end into the mark: a run whose zav was killed
        // while srcdoc went on (it holds the data directory's lock, so it
        // has ended by now) is known finished or cut off.
        ModuleEnd last = zav_module_end(marker);
        if (!last.told || !job_end_status(last.status, last.messages > 0))
            return zav_fail("the last zav document was cut off while it rewrote the files, so the stored line numbers "
                        "may not match them any more: run zav analyse again first");
        std::fprintf(stderr, "zav: the last zav document ended before srcdoc did; srcdoc ran to the end of its job "
                             "(status %d)\n", last.status);
        unlink(marker.c_str());
    }
    std::string found;
    if (host_work_files_held(working_dir()))
        return zav_fail("another zav replace or zav document is rewriting files in " + working_dir() +
                    " now (its work files there are in use): run this one when it has finished");
    if (host_lookup(working_dir(), kTempName, &found))
        return zav_fail(found + " in " + working_dir() + " is in the way of the documentation job, which writes each "
                    "file there first and never over a file of that name: remove it if it is not yours");
    long functions = 0;
    size_t modules = 0;
    int32_t run_number = 0;
    // Without an analysis the job has nothing to do (a first run, or one
    // that failed and was taken out whole); a database that cannot be
    // opened is srcdoc's to report. An analysis that did not finish holds
    // a part of the project only: its boxes would miss callers.
    bool counted = count_documented(&functions, &modules, &run_number);
    if (counted && run_number < 0)
        return zav_fail("the last zav analyse did not finish (a write failed, or srcfunc was killed), so the analysis "
                    "may lack files and calls: run zav analyse FILE... again first");
    if (counted && modules == 0) {
        zav_fail("there is no analysis to document: run zav analyse FILE... in this directory first");
        return ZAV_EXIT_NOTHING;
    }
    // The analysis names its files through the drive letters zav analyse
    // gave them.
    std::string message;
    if (zav_drive_note_use(ZavDriveNote::analysis, run_number, &message)) return zav_fail(message);
    Run r;
    r.db_opened = counted;
    r.module.argv = srcdoc_argv("*FNCHDRS*");
    r.module.argv.push_back(std::string(1, static_cast<char>(code)));
    // Headless, every module may show one message box (a copy that
    // failed), and the summary waits for a key: each answer comes only
    // after the polls for Esc meanwhile have found nothing.
    for (size_t i = 0; i < modules + 1; ++i) r.module.keys += "<idle 999999999><Enter>";
    // The marker stays when srcdoc does not end as its job ends (killed,
    // ended at once by a second signal, or by a database error on the
    // way): a module may then have been replaced without its stored lines
    // moved.
    if (!write_marker(marker)) return zav_fail("cannot write " + marker + ": " + std::strerror(errno));
    r.module.note_file = marker;
    struct timespec started = {};
    clock_gettime(CLOCK_REALTIME, &started);
    started.tv_sec -= 1;  // file times come from a coarser clock
    int rc = run(&r, &message);
    bool job_end = job_ended(r);
    if (rc || job_end) unlink(marker.c_str());
    if (rc) return zav_fail(message);
    int status = finish(r, "srcdoc");
    if (!job_end && (r.out.end.signal || r.out.messages.empty()))
        std::fprintf(stderr, "zav: srcdoc did not end by itself (status %d): run zav analyse again before the next "
                             "zav document\n", r.out.end.status);
    else if (!job_end)
        std::fprintf(stderr, "zav: srcdoc stopped on the error above while it rewrote the files, so the stored line "
                             "numbers may not match them: run zav analyse again before the next zav document\n");
    if (status != ZAV_EXIT_OK) return status;
    if (!r.out.messages.empty()) {
        std::fprintf(stderr, "zav: not every file was rewritten: the files named above are as they were\n");
        return ZAV_EXIT_ERROR;
    }
    if (code == 1) std::printf("zav: comment boxes taken out of %zu files\n", modules);
    else std::printf("zav: comment boxes for %ld functions in %zu files; the originals are kept as .BAK files\n",
                     functions, modules);
    tell_alias_backups(started);
    return ZAV_EXIT_OK;
}

// Names the files of the plan that the job passes over without a word: a
// name found nowhere, a read-only file. True when there was one.
bool unchanged_files(const FilePlan& plan) {
    bool told = false;
    for (const ZavFile& f : plan.files) {
        if (f.host.empty()) {
            std::fprintf(stderr, "zav: file-times: no file named %s\n", f.given.c_str());
        } else if (dos_get_attr(f.dos.c_str()) & DOS_ATTR_READONLY) {
            std::fprintf(stderr, "zav: file-times: %s is read-only: its date and time stay as they were\n",
                         zav_shown_path(f.host).c_str());
        } else {
            continue;
        }
        told = true;
    }
    return told;
}

int zav_run_file_times(const ZavArgs& args) {
    Run r;
    r.module.argv = srcdoc_argv("*SETFTIME*");
    r.module.screens = true;
    FilePlan plan;
    if (args.operands.empty()) {
        r.module.needs_terminal = true;
    } else {
        if (!zav_plan_files(args.operands, args, false, false, ZavPathUse::opened, &plan)) {
            std::fprintf(stderr, "zav: interrupted before srcdoc started; no file was given the time\n");
            return ZAV_EXIT_INTERRUPTED;
        }
        if (plan.files.empty()) return ZAV_EXIT_ERROR;
        // The files go to the form as one list file of zav's own: the
        // form's list holds 80 characters and splits at blanks.
        std::vector<std::string> lines;
        for (const ZavFile& f : plan.files) lines.push_back(f.dos);
        std::string message;
        std::string list = zav_run_scratch_list("files.lst", lines, &message);
        if (list.empty()) return zav_fail(message);
        if (list.size() + 1 > FORM_LIST_MAX || list.find(' ') != std::string::npos) {
            zav_run_scratch_clear();
            return zav_fail("the data directory's DOS path " + list + " does not fit the file-time form");
        }
        // The list, then the date and time the form starts with: now; then
        // an answer for each message box the job may show (one a line of
        // the list at most, one for the list) and for its summary.
        r.module.keys = typed("@" + list) + "<Enter><Enter><Enter>";
        for (size_t i = 0; i < plan.files.size() + 2; ++i) r.module.keys += "<idle 999999999><Enter>";
    }
    std::string message;
    int rc = run(&r, &message);
    zav_run_scratch_clear();
    if (rc) return zav_fail(message);
    int status = finish(r, "srcdoc");
    const ModuleFact* timed = zav_module_fact(r.out, FACT_FILES_TIMED);
    if (status == ZAV_EXIT_OK && r.out.headless && timed)
        std::printf("zav: %s files given the date and time\n", shown_count(timed->number).c_str());
    // A name the job refused with a message was given no time.
    if (status == ZAV_EXIT_OK && !r.out.messages.empty()) status = ZAV_EXIT_ERROR;
    bool unchanged = !args.operands.empty() && unchanged_files(plan);
    if (status == ZAV_EXIT_OK && (unchanged || plan.problems > 0)) status = ZAV_EXIT_ERROR;
    if (status == ZAV_EXIT_OK && r.out.headless && timed && timed->number == 0) {
        std::fprintf(stderr, "zav: file-times: no file was given the date and time\n");
        status = ZAV_EXIT_NOTHING;
    }
    return status;
}

int zav_run_drives(const ZavArgs&) {
    Run r;
    r.module.argv = srcdoc_argv("*DRIVES*");
    // Both layouts of the table go by; the one in bytes is printed.
    r.module.keys = "<idle 100000><F2><idle 100000><Esc>";
    r.module.screens = true;
    std::string message;
    if (run(&r, &message)) return zav_fail(message);
    for (const std::vector<std::string>& rows : r.out.screens) {
        bool bytes = false;
        for (const std::string& row : rows) bytes = bytes || row.find(DRIVES_BYTES_HEADING) != std::string::npos;
        if (!bytes || !r.out.headless) continue;
        for (const std::string& row : rows)
            if (!row.empty() && row.find("F2 ") != 0) std::printf("%s\n", row.c_str());
        break;
    }
    return finish(r, "srcdoc");
}

int zav_run_setup(const ZavArgs&) {
    Run r;
    r.module.argv = srcdoc_argv(nullptr);
    r.module.needs_terminal = true;
    std::string message;
    if (run(&r, &message)) return zav_fail(message);
    return finish(r, "srcdoc");
}
