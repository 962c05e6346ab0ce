// zav replace: the checks, the exclusions and the texts in the database,
// then srcfind's replace phase, and the files it rewrote.
#include "programs/zav/replace_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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
#include "platform/work_files.h"
#include "programs/zav/child_run.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/drive_notes.h"
#include "programs/zav/module_end.h"
#include "programs/zav/module_leave.h"
#include "programs/zav/module_run.h"
#include "programs/zav/places.h"
#include "programs/zav/record_print.h"
#include "programs/zav/signals.h"
#include "programs/zav/zav_say.h"
#include "search/summary_texts.h"
#include "shell/backup_names.h"
#include "shell/suite_files.h"

namespace {

enum { TEXT_MAX = 80, EXTENSION_SIZE = 3, KEY_WAITS_SPARE = 8 };

// The file the phase copies a source into before it replaces it.
const char kReplaceCopyName[] = "ZAV.RPL";

// One hit of set 8.
struct Hit {
    uint32_t position = 0;
    std::string dos_name;
    std::string host_name;
    uint32_t line = 0;
    std::string text;
    std::vector<uint16_t> columns;
    bool excluded = false;
};

int fail(const std::string& message) { return zav_fail("replace: " + message); }

std::string field(const uint8_t* rec, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(rec + offset);
    return std::string(p, strnlen(p, static_cast<size_t>(width)));
}

// The hits of set 8 in output order. REQUIRES: database open.
std::vector<Hit> read_hits() {
    std::vector<Hit> hits;
    uint8_t* rec = set_open(SET_REPLACE_HITS);
    if (!rec) return hits;
    for (int ok = rec_first(SET_REPLACE_HITS); ok; ok = rec_next(SET_REPLACE_HITS)) {
        Hit h;
        h.line = le32(rec + kReplaceLayout.line_number);
        h.dos_name = field(rec, kReplaceLayout.file_name, kReplaceLayout.file_name_size);
        if (h.line == 0 || h.dos_name.empty()) continue;
        h.position = rec_position(SET_REPLACE_HITS);
        h.host_name = zav_host_name(h.dos_name, h.dos_name);
        h.text = field(rec, kReplaceLayout.text, OUTPUT_TEXT_SIZE);
        h.excluded = le16(rec + kReplaceLayout.excluded) != 0;
        for (int i = 0; i < OUTPUT_COLUMN_COUNT; ++i) {
            uint16_t c = le16(rec + kReplaceLayout.columns + 2 * i);
            if (c == 0) break;
            h.columns.push_back(c);
        }
        hits.push_back(h);
    }
    set_close(SET_REPLACE_HITS);
    return hits;
}

// Whether the search phase that filled set 8 ran to its end: its last
// output line is the total of an identifier, and no line says that the
// scan was interrupted (Esc, a signal, a file it could not open). A phase
// killed on the way, or stopped by an error, ends without its totals.
// REQUIRES: database open.
bool search_finished() {
    uint8_t* rec = set_open(SET_REPLACE_HITS);
    if (!rec) return false;
    bool interrupted = false, totals_last = false;
    for (int ok = rec_first(SET_REPLACE_HITS); ok; ok = rec_next(SET_REPLACE_HITS)) {
        std::string text = field(rec, kReplaceLayout.text, OUTPUT_TEXT_SIZE);
        bool summary = le32(rec + kReplaceLayout.line_number) == 0;
        interrupted = interrupted || (summary && text == SUMMARY_INTERRUPTED);
        totals_last = summary && text.find(SUMMARY_OCCURRENCES_MARK) != std::string::npos;
    }
    set_close(SET_REPLACE_HITS);
    return totals_last && !interrupted;
}

// Marks the hits named FILE:LINE, beside those left out already (the
// review's). 0, or 64 with a message for one that names no hit.
int mark_exclusions(const std::vector<std::string>& specs, std::vector<Hit>* hits) {
    for (const std::string& spec : specs) {
        size_t colon = spec.rfind(':');
        char* end = nullptr;
        unsigned long line = colon == std::string::npos ? 0 : std::strtoul(spec.c_str() + colon + 1, &end, 10);
        bool found = false;
        if (line > 0 && end && *end == 0) {
            std::string file = spec.substr(0, colon);
            for (Hit& h : *hits)
                if (h.line == line && (h.host_name == file || strcasecmp(h.dos_name.c_str(), file.c_str()) == 0))
                    h.excluded = found = true;
        }
        if (!found) {
            std::fprintf(stderr, "zav: replace: %s is not a hit of the last replace-search (FILE:LINE as it printed)\n",
                         spec.c_str());
            return ZAV_EXIT_USAGE;
        }
    }
    return 0;
}

// The contents of a regular host file; false when it is none or cannot be
// read whole (a directory in its place, a read error).
bool file_text(const std::string& path, std::string* out) {
    out->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buf[65536];
    ssize_t n = 0;
    while (ok && (n = read(fd, buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        else out->append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

// The lines of a host file without their line ends; false when it cannot
// be read.
bool file_lines(const std::string& path, std::vector<std::string>* out) {
    std::string text;
    if (!file_text(path, &text)) return false;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        size_t end = nl == std::string::npos ? text.size() : nl;
        size_t len = end - at;
        if (len > 0 && text[end - 1] == '\r') --len;
        out->push_back(text.substr(at, len));
        at = end + 1;
    }
    return true;
}

bool word_char(char c, bool qualified) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u > 127) return false;
    return std::isalnum(u) || c == '_' || (qualified && (c == '-' || c == '.' || c == '>'));
}

// Whether the identifier is qualified ("." or "->" in it), as the search
// phase tells it.
bool qualified_identifier(const std::string& identifier) {
    return identifier.find('.') != std::string::npos || identifier.find("->") != std::string::npos;
}

// Whether `text` is a C identifier: a letter or "_", then letters, digits
// and "_" (ASCII). With `qualified`, identifiers joined by "." or "->"
// count too, as a qualified identifier's replacement.
bool c_identifier(const std::string& text, bool qualified) {
    size_t at = 0;
    for (;;) {
        if (at >= text.size() || std::isdigit(static_cast<unsigned char>(text[at])) || !word_char(text[at], false))
            return false;
        while (at < text.size() && word_char(text[at], false)) ++at;
        if (at == text.size()) return true;
        if (!qualified) return false;
        if (text[at] == '.') at += 1;
        else if (text.compare(at, 2, "->") == 0) at += 2;
        else return false;
    }
}

// The whole-word occurrences of `pattern` on `line`, counted as the search
// phase counts them: the line searched from its start, each occurrence
// counted when neither the character before nor the one after is a word
// character, and the search going on after it whether it counted or not.
size_t word_occurrences(const std::string& line, const std::string& pattern, bool qualified) {
    size_t count = 0;
    if (pattern.empty()) return 0;
    for (size_t at = line.find(pattern); at != std::string::npos; at = line.find(pattern, at + pattern.size())) {
        bool before = at > 0 && word_char(line[at - 1], qualified);
        size_t end = at + pattern.size();
        bool after = end < line.size() && word_char(line[end], qualified);
        if (!before && !after) ++count;
    }
    return count;
}

// The occurrences on a hit line that the search phase gives a column: those
// of the identifier and, for a qualified one, of its other form (the last
// "." written "->", or the last "->" written ".").
size_t column_occurrences(const std::string& line, const std::string& identifier) {
    bool qualified = qualified_identifier(identifier);
    size_t count = word_occurrences(line, identifier, qualified);
    if (!qualified) return count;
    size_t dot = identifier.rfind('.'), arrow = identifier.rfind("->");
    std::string other = identifier;
    if (arrow != std::string::npos && (dot == std::string::npos || arrow > dot)) other.replace(arrow, 2, ".");
    else other.replace(dot, 1, "->");
    return count + word_occurrences(line, other, qualified);
}

// The hits of files that hold a line longer than the replace phase copies
// (253 characters): the phase would stop at that line, with the files
// after it not rewritten, so they are left as they are, each file named.
// Returns the number of such files.
int exclude_unreadable_files(std::vector<Hit>* hits) {
    enum { PHASE_LINE_MAX = 253 };
    std::set<std::string> checked;
    int files = 0;
    for (const Hit& h : *hits) {
        if (h.excluded || !checked.insert(h.host_name).second) continue;
        std::vector<std::string> lines;
        if (!file_lines(h.host_name, &lines)) continue;   // check_hits names it
        size_t at = 0;
        while (at < lines.size() && lines[at].size() <= PHASE_LINE_MAX) ++at;
        if (at == lines.size()) continue;
        std::fprintf(stderr, "zav: replace: %s: line %zu holds more than %d characters, which srcfind's replace "
                             "phase cannot copy: the file is left as it is\n",
                     h.host_name.c_str(), at + 1, PHASE_LINE_MAX);
        for (Hit& other : *hits)
            if (other.host_name == h.host_name) other.excluded = true;
        ++files;
    }
    return files;
}

// Every hit to replace must still be in its file as replace-search found
// it, with the identifier at each of its columns, and with no occurrence
// beyond the columns a record holds (ten): such a line would be renamed in
// part. 0, or 1 with a message (every such line named).
int check_hits(const std::vector<Hit>& hits, const std::string& identifier, const std::string& replacement) {
    std::string loaded;
    std::vector<std::string> lines;
    std::string overfull;   // the first line with more occurrences than columns, FILE:LINE
    bool readable = false;
    for (const Hit& h : hits) {
        if (h.excluded) continue;
        if (h.host_name != loaded) {
            lines.clear();
            readable = file_lines(h.host_name, &lines);
            loaded = h.host_name;
        }
        std::string where = h.host_name + ":" + std::to_string(h.line);
        if (!readable || h.line > lines.size())
            return fail(where + ": the line is gone or the file cannot be read (run zav replace where "
                                "replace-search ran, after a new replace-search if the file changed)");
        if (lines[h.line - 1].compare(0, h.text.size(), h.text) != 0)
            return fail(where + ": the line has changed since replace-search; run replace-search again");
        for (uint16_t c : h.columns)
            if (c - 1u > h.text.size() || h.text.compare(c - 1u, identifier.size(), identifier) != 0)
                return fail(where + ": " + identifier + " does not stand at column " + std::to_string(c) +
                            "; replace-search looked for another identifier");
        size_t found = column_occurrences(lines[h.line - 1], identifier);
        if (found > h.columns.size()) {
            fail(where + ": " + identifier + " occurs " + std::to_string(found) +
                 " times on the line, and replace-search could record the columns of " +
                 std::to_string(h.columns.size()));
            if (overfull.empty()) overfull = where;
        }
    }
    if (overfull.empty()) return 0;
    return fail("nothing was changed, as such a line would be renamed in part: rename it by hand, then leave it "
                "out by naming it (zav replace " + identifier + " " + replacement + " " + overfull + ")");
}

void put_text(uint8_t* rec, int offset, const std::string& text) {
    std::memset(rec + offset, 0, TEXT_MAX);
    std::memcpy(rec + offset, text.data(), text.size());
}

// The exclusion flags, the two texts; the backup extension is returned.
std::string store_settings(const std::vector<Hit>& hits, const std::string& identifier, const std::string& replacement) {
    uint8_t* rec = set_open(SET_REPLACE_HITS);
    if (rec) {
        for (const Hit& h : hits)
            if (rec_goto(SET_REPLACE_HITS, h.position) == 1) {
                put_le16(rec + kReplaceLayout.excluded, h.excluded ? 1 : 0);
                rec_update(SET_REPLACE_HITS);
            }
        set_close(SET_REPLACE_HITS);
    }
    std::string extension;
    uint8_t* config = set_open(SET_CONFIG);
    if (config && rec_first(SET_CONFIG)) {
        put_text(config, CFG_REPLACE_IDENTIFIER, identifier);
        put_text(config, CFG_REPLACEMENT, replacement);
        rec_update(SET_CONFIG);
        extension = field(config, CFG_REPLACE_BACKUP_EXT, EXTENSION_SIZE);
    }
    if (config) set_close(SET_CONFIG);
    return extension;
}

// The key script of a headless replace phase (a file: it is long): every
// message box and the closing screen answered with Enter, the polls
// between them finding no key. A file asks at most two answers (the
// runner's message and a failed copy's box); a few more for the phase's
// own.
std::string headless_keys(const std::vector<Hit>& hits) {
    std::set<std::string> files;
    for (const Hit& h : hits)
        if (!h.excluded) files.insert(h.dos_name);
    size_t answers = 2 * files.size() + KEY_WAITS_SPARE;
    std::string keys;
    for (size_t i = 0; i < answers; ++i) keys += "<idle 999999999><Enter>\n";
    return keys;
}

// Runs "*REPL*". 0 with *out filled, or 1 with a message.
int run_phase(const std::vector<Hit>& hits, ModuleOutcome* out, std::string* message) {
    ModuleRun run;
    run.argv = {zav_places().suite_dir + "srcfind", "*ZAV*", "*REPL*"};
    run.keys = headless_keys(hits);
    run.keys_in_file = true;
    return zav_module_run(run, out, message);
}

// A file to rewrite and the backup (DOS form) the phase will keep its
// original in ("" none: it will be left as it was).
struct Rewrite {
    const Hit* hit = nullptr;
    std::string backup;
};

// The files of the hits to replace, each with its backup as the phase
// will place it (run_backup_names, then backup_choose), taken before the
// phase runs: an earlier original then moves the backup to a numbered name.
std::vector<Rewrite> plan_rewrites(const std::vector<Hit>& hits, const std::string& extension) {
    std::set<std::string> seen;
    std::vector<Rewrite> files;
    std::vector<std::string> sources;
    for (const Hit& h : hits) {
        if (h.excluded || !seen.insert(source_identity(h.dos_name)).second) continue;
        files.push_back(Rewrite{&h, ""});
        sources.push_back(h.dos_name);
    }
    std::vector<std::string> backups = run_backup_names(sources, extension);
    for (size_t i = 0; i < files.size(); ++i) {
        std::string chosen;
        if (!backups[i].empty() && backup_choose(sources[i], backups[i], &chosen) != BACKUP_REFUSED)
            files[i].backup = chosen;
    }
    return files;
}

// The files whose backup now exists and differs from them: the ones the
// phase rewrote.
void print_rewritten(const std::vector<Rewrite>& files) {
    for (const Rewrite& f : files) {
        std::string backup = f.backup.empty() ? "" : zav_host_name(f.backup, "");
        if (backup.empty()) continue;
        std::string now, old;
        if (!file_text(backup, &old)) continue;
        if (!file_text(f.hit->host_name, &now) || now != old)
            std::printf("%s (original kept in %s)\n", f.hit->host_name.c_str(), backup.c_str());
    }
}

// The phase's copy of the file it was rewriting, left when the phase was
// interrupted or ended: it holds nothing the sources do not. A file of
// that name older than the phase is not the phase's and stays.
void remove_leftover_copy(time_t started) {
    std::string rpl = zav_host_name(kReplaceCopyName, "");
    struct stat st;
    // One that a job at work in this directory now holds is that job's.
    char cwd[4096] = {};
    bool held = getcwd(cwd, sizeof cwd) && host_work_files_held(cwd);
    if (!rpl.empty() && !held && stat(rpl.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime >= started)
        unlink(rpl.c_str());
}

// What a phase that did not run to its end left: every source either
// rewritten (listed, with its backup) or as it was.
void report_unfinished(const ProcessEnd& end, const ModuleEnd& told, int status) {
    const char* how = nullptr;
    std::string killed;
    if (status == ZAV_EXIT_INTERRUPTED) {
        // By what: a signal zav passed on, or what srcfind was handed as Esc.
        int sig = end.passed_on ? end.passed_on : zav_signal_noted();
        std::string by = sig == SIGINT ? "Ctrl-C (SIGINT)" : sig ? zav_signal_name(sig) : zav_stop_text(told);
        killed = "interrupted by " + (by.empty() ? std::string("Esc") : by);
        how = killed.c_str();
    } else if (end.signal) {
        killed = zav_module_signal_text(end, "srcfind");
        how = killed.c_str();
    }
    if (!how) return;
    std::fprintf(stderr,
                 "zav: replace: %s: the files listed were rewritten, every other source is as it was; "
                 "run replace-search again for the hits that are left\n",
                 how);
}

// The identifier and the replacement that a review stored in the
// configuration record. 0, or 1 with a message when there is none.
int stored_texts(std::string* identifier, std::string* replacement, std::string* message) {
    uint8_t* config = set_open(SET_CONFIG);
    bool read = config && rec_first(SET_CONFIG);
    if (read) {
        *identifier = field(config, CFG_REPLACE_IDENTIFIER, TEXT_MAX);
        *replacement = field(config, CFG_REPLACEMENT, TEXT_MAX);
    }
    if (config) set_close(SET_CONFIG);
    if (!read) *message = "the configuration record cannot be read";
    else if (identifier->empty() || replacement->empty())
        *message = "no replacement is stored (the menu's review of the replace-search sets it, or give "
                   "IDENTIFIER REPLACEMENT)";
    return read && !identifier->empty() && !replacement->empty() ? 0 : 1;
}

}  // namespace

int zav_run_replace(const ZavArgs& args) {
    if (args.operands.size() == 1) {
        std::fprintf(stderr, "zav: replace needs the identifier and its replacement, or no operand to apply the "
                             "review of the replace-search\n");
        return ZAV_EXIT_USAGE;
    }
    std::string identifier, replacement;
    if (!args.operands.empty()) {
        identifier = args.operands[0];
        replacement = args.operands[1];
    } else {
        std::string message;
        if (zav_db_open(zav_places().data_dir, &message)) return fail(message);
        int rc = stored_texts(&identifier, &replacement, &message);
        zav_db_close();
        if (rc) {
            fail(message);
            return ZAV_EXIT_USAGE;
        }
    }
    if (identifier.empty() || identifier.size() > TEXT_MAX || replacement.size() > TEXT_MAX) {
        std::fprintf(stderr, "zav: replace: the identifier (not empty) and its replacement take at most %d "
                             "characters each\n", TEXT_MAX);
        return ZAV_EXIT_USAGE;
    }
    bool any_text = args.options.find('A') != std::string::npos;
    if (!any_text && !c_identifier(replacement, qualified_identifier(identifier))) {
        if (replacement.empty())
            std::fprintf(stderr, "zav: replace: the replacement is empty, which would delete %s wherever it was "
                                 "found; -a does that\n", identifier.c_str());
        else
            std::fprintf(stderr, "zav: replace: '%s' is not a C identifier (a letter or _, then letters, digits "
                                 "and _); -a replaces with it all the same\n", replacement.c_str());
        return ZAV_EXIT_USAGE;
    }
    const ZavPlaces& places = zav_places();
    std::string message;
    if (zav_check_working_dir(places.data_dir, &message)) return fail(message);
    char cwd[4096] = {};
    if (getcwd(cwd, sizeof cwd) && host_work_files_held(cwd))
        return fail(std::string("another zav replace or zav document is rewriting files in ") + cwd +
                    " now (its work files there are in use): run this one when it has finished");
    // Set 8 names its files through the drive letters replace-search gave
    // them.
    if (zav_drive_note_use(ZavDriveNote::replace_hits, 0, &message)) return fail(message);
    if (zav_db_open(places.data_dir, &message)) return fail(message);
    std::vector<Hit> hits = read_hits();
    // Hits of a search that did not search every file would rename the
    // identifier in a part of the project only.
    if (!hits.empty() && !search_finished()) {
        zav_db_close();
        return fail("the last replace-search did not finish (interrupted, stopped by an error, or killed), so set 8 "
                    "may lack hits: run zav replace-search again first");
    }
    if (hits.empty()) {
        zav_db_close();
        fail("set 8 holds no hits: run zav replace-search first");
        return ZAV_EXIT_NOTHING;
    }
    std::vector<std::string> specs;
    if (args.operands.size() > 2) specs.assign(args.operands.begin() + 2, args.operands.end());
    int rc = mark_exclusions(specs, &hits);
    int left_as_they_are = rc ? 0 : exclude_unreadable_files(&hits);
    if (!rc) rc = check_hits(hits, identifier, replacement);
    std::string extension;
    if (!rc) extension = store_settings(hits, identifier, replacement);
    zav_db_close();
    if (rc) return rc;
    if (zav_signal_noted()) return ZAV_EXIT_INTERRUPTED;

    time_t started = time(nullptr);
    std::vector<Rewrite> rewrites = plan_rewrites(hits, extension);
    ModuleOutcome phase;
    if (run_phase(hits, &phase, &message)) return fail(message);
    const ProcessEnd& end = phase.end;
    const std::vector<std::string>& messages = phase.messages;
    remove_leftover_copy(started);
    print_rewritten(rewrites);
    std::fflush(stdout);
    for (const std::string& line : messages) std::fprintf(stderr, "zav: srcfind: %s\n", line.c_str());
    if (args.verbose) std::fprintf(stderr, "zav: srcfind ended with status %d\n", end.status);
    int status = ZAV_EXIT_ERROR;
    bool own = zav_module_ended(phase) == MODULE_ENDED_BY_ITSELF;
    // srcfind's status after Esc is that of a job stopped.
    bool interrupted = end.passed_on || zav_signal_noted() || (own && end.status == MODULE_EXIT_STOPPED);
    if (messages.empty() && interrupted) status = ZAV_EXIT_INTERRUPTED;
    bool done = own && end.status == MODULE_EXIT_DONE;
    if (messages.empty() && !interrupted && (done || zav_user_left(phase, "srcfind"))) status = ZAV_EXIT_OK;
    report_unfinished(end, phase.told, status);
    if (status == ZAV_EXIT_OK && left_as_they_are > 0) status = ZAV_EXIT_ERROR;
    return status;
}
