// The runs of one search: srcfind over the files, again after each file it
// stops at, and the runs' records kept as one search.
#include "programs/zav/search_runs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "db/db.h"
#include "db/db_bytes.h"
#include "platform/ascii_case.h"
#include "platform/dos_drives.h"
#include "platform/dos_clock.h"
#include "platform/message_log.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/db_access.h"
#include "programs/zav/db_errors.h"
#include "programs/zav/drive_map.h"
#include "programs/zav/hit_recount.h"
#include "programs/zav/module_advice.h"
#include "programs/zav/module_leave.h"
#include "programs/zav/module_run.h"
#include "programs/zav/module_stops.h"
#include "programs/zav/places.h"
#include "programs/zav/record_print.h"
#include "programs/zav/repair_command.h"
#include "programs/zav/result_merge.h"
#include "programs/zav/run_scratch.h"
#include "programs/zav/signals.h"
#include "programs/zav/source_replay.h"
#include "programs/zav/summary_lines.h"
#include "programs/zav/zav_say.h"
#include "shell/result_follow.h"
#include "shell/suite_files.h"

namespace {

enum {
    FOLLOW_BATCH = 256,       // records printed between two looks at srcfind's end
    DOS_LINE_MAX = 254,       // characters of a line srcfind reads
    LIST_END = 0x1A,
};

// One file of the search as srcfind gets it.
struct PlanFile {
    std::string host;     // "" for a name found nowhere
    std::string read_from;  // the host file srcfind reads: `host`, or a copy of it
    std::string given;    // as the user gave it
    std::string dos;      // the line of srcfind's list: its DOS path
    RecordRename copy;    // a copy of a stopped file's first lines: whose lines they are
};

bool starts_with(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }

// The directory of a name as srcfind opens it: up to its last '\', with it.
std::string dos_directory(const std::string& name) {
    size_t cut = name.rfind('\\');
    return cut == std::string::npos ? "" : name.substr(0, cut + 1);
}

// A line with the same effect on srcfind's reader as `line`, and no word:
// the characters that change the reader's state (quotes, '/', '*', the
// backslash) as they stand, each run of other characters one ','. Every
// comment and literal opens and closes on it as on the line (characters
// next to each other stay so, characters apart stay apart), a backslash
// hides the same kind of character, and the line end is the same; so the
// lines after it read as they would after the line.
std::string inert_line(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == '"' || c == '\'' || c == '/' || c == '*' || c == '\\') out += c;
        else if (out.empty() || out.back() != ',') out += ',';
    }
    return out;
}

// A source as srcfind reads it (up to a Ctrl-Z), by lines.
struct SourceText {
    std::string text;
    uint32_t lines = 0;
};

bool load_source(const std::string& host, SourceText* src) {
    std::ifstream in(host, std::ios::binary);
    if (!in) return false;
    src->text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    size_t end = src->text.find(static_cast<char>(LIST_END));
    if (end != std::string::npos) src->text.erase(end);
    src->lines = 0;
    for (size_t at = 0; at < src->text.size();) {
        size_t nl = src->text.find('\n', at);
        ++src->lines;
        at = nl == std::string::npos ? src->text.size() : nl + 1;
    }
    return true;
}

// Where line `line` (from 1) lies in the text, its line end left out:
// false when there is no such line.
bool line_span(const std::string& text, uint32_t line, size_t* start, size_t* stop) {
    uint32_t n = 0;
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        if (++n == line) {
            *start = at;
            *stop = nl == std::string::npos ? text.size() : nl;
            if (*stop > *start && text[*stop - 1] == '\r') --*stop;
            return true;
        }
        at = nl == std::string::npos ? text.size() : nl + 1;
    }
    return false;
}

// Line `line` of the text made inert_line of itself, the line's end kept:
// srcfind then reads the text as before but for that line's words. false
// when the inert line still does not fit srcfind's line.
bool make_line_inert(std::string* text, uint32_t line) {
    size_t start = 0, stop = 0;
    if (!line_span(*text, line, &start, &stop)) return false;
    std::string inert = inert_line(text->substr(start, stop - start));
    if (inert.size() > DOS_LINE_MAX) return false;
    text->replace(start, stop - start, inert);
    return true;
}

bool write_text(const std::string& host, const std::string& text) {
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

struct Runner {
    const SearchRunsInput& in;
    SearchRunsResult* out;
    const ZavPlaces& places = zav_places();
    const OutputLayout* layout = nullptr;
    std::vector<PlanFile> plan;
    std::string scratch_host, scratch_dos, list_dos;
    HitRecount* recount = nullptr;
    std::vector<std::string> given;   // the entries, as the user gave them
    SearchMerge merge;
    SummaryCounts totals;
    bool stopped_any = false;
    int copies = 0;
    // Following the run's records while srcfind writes them (in.stream).
    ResultFollower follow;
    std::vector<RecordRename> follow_names;
    bool follow_left = false;   // records of the run followed last wait unprinted
    bool follow_failed = false; // the database could not be read while following

    std::string shown(const PlanFile& f) const { return f.host.empty() ? f.given : zav_shown_path(f.host); }

    void say(const std::string& text) const { zav_say(text); }

    bool write_list(size_t start, std::string* message) {
        std::vector<std::string> lines;
        for (size_t i = start; i < plan.size(); ++i) lines.push_back(plan[i].dos);
        list_dos = zav_run_scratch_list("files.lst", lines, message);
        return !list_dos.empty();
    }

    // The result tag srcfind writes under: the search's own for the first
    // run, one of its own (above every other) for each later one.
    void store_tag(int32_t tag) {
        uint8_t* config = set_open(SET_CONFIG);
        if (!config) return;
        if (rec_first(SET_CONFIG)) {
            put_le32(config + CFG_RESULT_TAG, static_cast<uint32_t>(tag));
            rec_update(SET_CONFIG);
        }
        set_close(SET_CONFIG);
    }

    struct RunEnd {
        ModuleOutcome out;
    };

    // Hands the records the follower finds to the printer: up to `most`
    // of them, waiting up to `wait_ms` for the first (0: those there
    // now). Without `block`, only while a line goes out without waiting
    // for the reader (*left: the reader takes no more now, or the set
    // cannot be read; records may wait unprinted). The follower's
    // writer_user is 0 once every record was handed out. false once the
    // output takes no more.
    bool print_followed(int most, int wait_ms, bool block, bool* left) {
        *left = false;
        for (int n = 0; n < most; ++n) {
            if (!block && !zav_hit_stream_ready(in.stream)) {
                *left = true;
                return true;
            }
            int got = result_follow_next(&follow, n == 0 ? wait_ms : 0);
            if (got == FOLLOW_RECORD) {
                if (!zav_hit_stream_take(in.stream, set_buffer(SET_HITS), follow_names)) return false;
                continue;
            }
            // Caught up: what was printed goes to the reader now, or (not
            // blocking) once the reader has room for it.
            if ((block || zav_hit_stream_ready(in.stream)) && !zav_hit_stream_flush(in.stream)) return false;
            if (got == FOLLOW_ERROR) {
                // The set cannot be read now (srcfind's write failed, on a
                // full disk perhaps): the rest is printed after the run.
                follow.writer_user = 0;
                follow_failed = true;
                *left = true;
            } else if (got == FOLLOW_END) {
                follow.writer_user = 0;
            }
            return true;
        }
        return true;
    }

    // The records of the run followed last that wait unprinted (the
    // reader of the output was slow), printed now however long the reader
    // takes. REQUIRES: the database open.
    void print_rest() {
        if (!follow_left || follow_failed || !set_open(SET_HITS)) return;
        bool left = false, open = true;
        while (open && !follow_failed && follow.writer_user != 0 && !zav_signal_noted())
            open = print_followed(FOLLOW_BATCH, 0, true, &left);
        if (!open) out->output_closed = true;
        follow_left = follow_failed;
        set_close(SET_HITS);
    }

    // A run whose hits are printed as srcfind writes them: zav has the
    // database open shared meanwhile and follows the run's records in set
    // 3, srcfind sharing it with a user number of its own. Lines go out
    // only while the reader takes them at once, so that a slow reader (a
    // paused pager) never holds the search up: the rest waits (follow_left)
    // for print_rest or the final printing. When the output takes no more,
    // srcfind is stopped (what it wrote stays). *followed false: the run
    // cannot be followed (no free user number) and runs as any other.
    int run_followed(size_t start, int32_t run_tag, ModuleRun* run, RunEnd* r, bool* followed, std::string* message) {
        *followed = false;
        if (zav_db_open(places.data_dir, message)) return 1;
        if (layout->result_tag >= 0 && !(in.tag_stored && run_tag == in.tag)) store_tag(run_tag);
        int user = zav_module_user_pick();
        if (user == 0 || !set_open(SET_HITS)) {
            zav_module_user_release(user);
            zav_db_close();
            return 0;
        }
        *followed = true;
        follow_names = renames(start);
        result_follow_begin(&follow, static_cast<uint32_t>(run_tag), static_cast<uint16_t>(user));
        run->db_user = user;
        // A database error met while following ends the following, not zav.
        zav_db_errors_catch(true);
        bool output_open = true, left = false;
        run->while_running = [&] {
            output_open = print_followed(FOLLOW_BATCH, FOLLOW_POLL_MS, false, &left);
            // A reader that takes nothing now: a look again in a while.
            if (output_open && left) clock_sleep_ms(FOLLOW_POLL_MS);
            return output_open;
        };
        int rc = zav_module_run(*run, &r->out, message);
        // The rest of what it wrote, as far as the reader takes it now. A
        // signal from now on comes while the hits are printed: it stops
        // the printing (one while srcfind ran went on to srcfind).
        result_follow_writer_done(&follow);
        left = false;
        while (rc == 0 && output_open && !left && follow.writer_user != 0 && !zav_signal_noted())
            output_open = print_followed(FOLLOW_BATCH, 0, false, &left);
        std::string caught;
        zav_db_errors_caught(&caught);
        zav_db_errors_catch(false);
        if (!output_open) out->output_closed = true;
        follow_left = output_open && (left || follow_failed);
        out->printed_to = static_cast<uint32_t>(follow.last_line);
        zav_module_user_release(user);
        set_close(SET_HITS);
        zav_db_close();
        return rc;
    }

    int run_once(size_t start, int32_t run_tag, RunEnd* r, std::string* message) {
        if (!write_list(start, message)) return 1;
        ModuleRun run;
        run.argv = zav_child_argv(places.suite_dir + "srcfind", in.kind, in.options, in.list, {"@" + list_dos});
        bool followed = false;
        int rc = 0;
        if (in.stream && layout == &kHitLayout) {
            rc = run_followed(start, run_tag, &run, r, &followed, message);
            if (rc) return rc;
        }
        if (!followed) {
            // The first run's tag may be in place: no session for it then.
            if (layout->result_tag >= 0 && !(in.tag_stored && run_tag == in.tag)) {
                if (zav_db_open(places.data_dir, message)) return 1;
                store_tag(run_tag);
                zav_db_close();
            }
            rc = zav_module_run(run, &r->out, message);
        }
        if (in.verbose && !rc) std::fprintf(stderr, "zav: srcfind ended with status %d\n", r->out.end.status);
        return rc;
    }

    // The entry of the plan from `start` on that the message names.
    size_t named_entry(size_t start, const std::string& path) const {
        std::string want = ascii_upper(path);
        for (size_t i = start; i < plan.size(); ++i)
            if (ascii_upper(plan[i].dos) == want) return i;
        // A directory too long for srcfind's record: the first file in it.
        for (size_t i = start; i < plan.size(); ++i)
            if (!want.empty() && starts_with(ascii_upper(plan[i].dos), want)) return i;
        return plan.size();
    }

    // The file srcfind stopped in for a line too long or an include line:
    // the first one at or after the last file with a hit whose reading
    // stops so, looked for first from the one srcfind says it was in.
    size_t stopped_entry(size_t start, const std::vector<RunRecord>& records, const ModuleStop& stop,
                         SourceReplay* replay) const {
        std::unordered_map<std::string, size_t> index;
        for (size_t i = start; i < plan.size(); ++i) index.emplace(ascii_upper(plan[i].dos), i);
        size_t low = start;
        for (size_t i = records.size(); i > 0; --i)
            if (records[i - 1].line != 0) {
                auto at = index.find(records[i - 1].file_name);
                if (at != index.end()) low = at->second;
                break;
            }
        size_t from = low;
        std::string in_file = ascii_upper(stop.file);
        if (!in_file.empty())
            for (size_t i = low; i < plan.size(); ++i)
                if (ascii_upper(plan[i].dos) == in_file) {
                    from = i;
                    break;
                }
        int wanted = stop.kind == STOP_LINE_TOO_LONG ? REPLAY_LINE_TOO_LONG : REPLAY_BAD_INCLUDE;
        bool words = in.kind != SrcfindJob::texts;
        bool qualified = in.list.find_first_of(".>") != std::string::npos && in.list[0] != '@';
        for (int pass = 0; pass < 2; ++pass) {
            size_t first = pass == 0 ? from : low, last = pass == 0 ? plan.size() : from;
            for (size_t i = first; i < last; ++i) {
                if (plan[i].host.empty() && plan[i].copy.copy_name.empty()) continue;
                zav_replay_source(plan[i].dos, words, qualified, replay);
                if (replay->outcome == wanted) return i;
                if (zav_signal_noted()) return plan.size();
            }
        }
        return plan.size();
    }

    // Counts of the files [start, x) of a run that stopped in x without a
    // summary: the files and lines as srcfind's reader counts them (read
    // anew: its progress screen shows the counters as last drawn), the
    // occurrences from the hit records kept.
    SummaryCounts counted_anew(size_t start, size_t x, const std::vector<RunRecord>& records, size_t keep) {
        SummaryCounts c;
        std::vector<std::string> entries = zav_recount_given(recount);
        c.occurrences.assign(entries.size(), 0);
        c.in_files.assign(entries.size(), 0);
        for (size_t i = start; i < x; ++i) {
            SourceReplay r;
            zav_replay_source(plan[i].dos, false, false, &r);
            if (r.outcome == REPLAY_EMPTY) continue;
            ++c.files;
            c.lines += r.lines;
        }
        // The hits kept, file by file.
        uint8_t* r = set_open(layout->set);
        if (!r) return c;
        std::vector<uint32_t> in_file(entries.size(), 0);
        std::string file;
        auto close_file = [&]() {
            for (size_t e = 0; e < entries.size(); ++e) {
                c.occurrences[e] += in_file[e];
                c.in_files[e] += in_file[e] > 0 ? 1 : 0;
                in_file[e] = 0;
            }
        };
        for (size_t i = 0; i < keep; ++i) {
            if (records[i].line == 0) continue;
            if (records[i].file_name != file) {
                close_file();
                file = records[i].file_name;
            }
            if (rec_goto(layout->set, records[i].position) == 1) zav_recount_line(recount, r, *layout, &in_file);
        }
        close_file();
        set_close(layout->set);
        return c;
    }

    // The stopped file x searched again from a copy of the lines before
    // the one srcfind stopped at; false when there are none, or no copy.
    // The stopped file x searched again, in the next run, from a copy in
    // which the line srcfind stopped at, and every later line at which it
    // would stop again (found by reading the copy as srcfind does), has no
    // words left (inert_line): every other line is searched. The lines so
    // made inert into *inert; when one cannot be (the inert line is still
    // too long), the copy ends before it and *cut_at names it. false when
    // there is nothing to search again, or no copy.
    bool copy_stopped(size_t x, const SourceReplay& stop, std::vector<uint32_t>* inert, uint32_t* cut_at,
                      uint32_t* total_lines) {
        inert->clear();
        *cut_at = 0;
        const PlanFile& f = plan[x];
        SourceText src;
        if (!load_source(f.read_from, &src)) return false;
        *total_lines = src.lines;
        std::string name = "S" + std::to_string(++copies) + ".C";
        std::string host_copy = scratch_host + "/" + name;
        std::string dos_copy = scratch_dos + "\\" + name;
        bool words = in.kind != SrcfindJob::texts;
        bool qualified = in.list.find_first_of(".>") != std::string::npos && in.list[0] != '@';
        SourceReplay again = stop;
        for (;;) {
            uint32_t line = again.stop_line;
            if (!make_line_inert(&src.text, line)) {
                size_t start = 0, end = 0;
                if (line_span(src.text, line, &start, &end)) src.text.erase(start);
                *cut_at = line;
                if (!write_text(host_copy, src.text)) return false;
                break;
            }
            inert->push_back(line);
            if (!write_text(host_copy, src.text)) return false;
            zav_replay_source(dos_copy, words, qualified, &again);
            if (again.outcome != REPLAY_LINE_TOO_LONG && again.outcome != REPLAY_BAD_INCLUDE) break;
            if (again.stop_line <= line || zav_signal_noted()) break;
        }
        if (inert->empty() && *cut_at <= 1) return false;
        PlanFile copy = f;
        copy.read_from = host_copy;
        copy.dos = dos_copy;
        copy.copy.copy_name = ascii_upper(copy.dos);
        copy.copy.name = f.copy.copy_name.empty() ? ascii_upper(f.dos) : f.copy.name;
        copy.copy.directory = f.copy.copy_name.empty() ? dos_directory(ascii_upper(zav_dos_path(f.host))) : f.copy.directory;
        plan[x] = copy;
        return true;
    }

    // srcfind's messages as it wrote them, its file names as the user
    // gave them, each with the advice zav has on it.
    void echo(const ModuleOutcome& run) {
        std::vector<std::string> m = run.messages;
        zav_name_arguments_as_given(&m, given);
        zav_tell_module_messages("srcfind", m, run.facts, given, in.kept);
    }

    // The messages of a stop that ends the search.
    void tell_messages(const ModuleOutcome& run) {
        std::vector<std::string> m = run.messages;
        zav_name_arguments_as_given(&m, given);
        if (!m.empty() && out->stopped_by.empty()) out->stopped_by = m[0];
        echo(run);
    }

    // Why srcfind could not open the file f it stopped at, from the stop
    // it handed over.
    std::string not_opened_reason(const ModuleOutcome& run, const PlanFile& f) const {
        for (const ModuleFact& fact : run.facts)
            if (fact.code == FACT_SEARCH_STOP) return zav_not_opened_reason(fact, f.host, shown(f));
        return "srcfind could not open it";
    }

    // The lines of a file that srcfind could not read, and how far the
    // file was searched when one of them could not be passed over. A stop
    // that zav goes on past is told by zav alone, once: srcfind's message
    // box of it is not passed on as well.
    void tell_stop(const PlanFile& f, const std::vector<uint32_t>& inert, uint32_t cut_at, uint32_t total_lines) {
        std::string where = shown(f);
        SourceText src;
        bool loaded = load_source(f.read_from, &src);
        // Why srcfind cannot read a line, from the line itself.
        auto why = [&](uint32_t line) {
            size_t start = 0, stop = 0;
            bool wide = loaded && line_span(src.text, line, &start, &stop) && stop - start > DOS_LINE_MAX;
            return wide ? "it holds more than " + std::to_string(DOS_LINE_MAX) + " characters"
                        : std::string("it is an #include whose name is in neither <> nor \"\"");
        };
        for (uint32_t line : inert)
            say(where + ":" + std::to_string(line) + ": line not searched: " + why(line) +
                "; every other line of the file was");
        if (cut_at == 0) return;
        std::string reason = why(cut_at).substr(3);
        if (cut_at <= 1) {
            say(where + ": not searched: line 1 " + reason);
            return;
        }
        std::string of = total_lines > 0 ? " of " + std::to_string(total_lines) : "";
        say(where + ": searched to line " + std::to_string(cut_at - 1) + of + " only: line " + std::to_string(cut_at) +
            " " + reason);
    }

    std::vector<RecordRename> renames(size_t start) const {
        std::vector<RecordRename> list;
        for (size_t i = start; i < plan.size(); ++i)
            if (!plan[i].copy.copy_name.empty()) list.push_back(plan[i].copy);
        return list;
    }

    // The summary of the whole search.
    int write_summary(bool interrupted, std::string* message) {
        bool sar = in.kind == SrcfindJob::replace_search;
        int totals_at = 0;
        std::vector<std::string> lines =
            zav_summary_lines(totals, zav_recount_given(recount), interrupted, sar, &totals_at);
        int clear_before = interrupted ? -1 : sar ? totals_at + 1 : totals_at;
        return zav_merge_finish(&merge, lines, clear_before, message);
    }

    int run(std::string* message);
};

int Runner::run(std::string* message) {
    layout = in.kind == SrcfindJob::replace_search ? &kReplaceLayout : &kHitLayout;
    merge.layout = layout;
    merge.tag = in.tag;
    for (const ZavFile& f : in.files) {
        PlanFile p;
        p.host = f.host;
        p.given = f.given;
        p.read_from = f.host;
        p.dos = !f.dos.empty() ? f.dos : f.host.empty() ? zav_dos_argument(f.given) : zav_dos_entry(f.host);
        plan.push_back(p);
        given.push_back(f.given);
    }
    bool headless = true;
    if (!zav_module_headless(&headless, message)) return 1;
    if (zav_run_scratch_make(&scratch_host, &scratch_dos, message)) return 1;
    recount = zav_recount_new(in.kind == SrcfindJob::texts, in.list, in.options);

    size_t start = 0;
    bool interrupted = false;
    int32_t run_tag = in.tag;
    while (start < plan.size()) {
        if (zav_signal_noted()) {
            interrupted = true;
            break;
        }
        RunEnd r;
        if (run_once(start, run_tag, &r, message)) {
            zav_run_scratch_clear();
            zav_recount_free(recount);
            return 1;
        }
        ++out->runs;
        out->last = r.out;
        // Nobody reads the hits any more: srcfind was stopped, and the
        // search ends with what it wrote, kept as an interrupted search.
        if (out->output_closed) interrupted = true;
        if (zav_module_ended(r.out) == MODULE_ENDED_BY_ITSELF && r.out.end.status == MODULE_EXIT_REPLACE_FOUND)
            out->sar_found = true;
        ModuleStop stop = zav_module_stop(r.out.messages, r.out.facts);
        bool signalled = r.out.end.passed_on || zav_signal_noted();
        bool killed = r.out.end.signal && !signalled;
        bool leaving = zav_module_ended(r.out) == MODULE_ENDED_LEFT && !signalled;
        // The user left at a message box: the message is theirs to have seen.
        if (leaving && stop.kind != STOP_OTHER) {
            out->left = true;
            break;
        }
        // A first run that ran to its end (or was interrupted) without a
        // word is the whole search, as srcfind wrote it.
        if (out->runs == 1 && stop.kind == STOP_NONE && !killed &&
            (signalled || (zav_module_ended(r.out) == MODULE_ENDED_BY_ITSELF &&
                           (r.out.end.status == MODULE_EXIT_DONE || r.out.end.status == MODULE_EXIT_REPLACE_FOUND)))) {
            interrupted = signalled;
            break;
        }
        // A database the run left needing a repair (a write failed, on a
        // full disk perhaps) is not repaired here: the search ends, and
        // its hits are printed from what is stored.
        std::string db_message;
        int open_code = 0;
        bool opened = zav_db_open_as_found(places.data_dir, &open_code, &db_message) == 0;
        if (opened && !zav_repair_reason(places.data_dir, open_code).empty()) {
            zav_db_close();
            tell_messages(r.out);
            if (killed) say(zav_module_signal_text(r.out.end, "srcfind"));
            out->failed = true;
            break;
        }
        if (!opened || zav_db_ready(places.data_dir, open_code, &db_message)) {
            tell_messages(r.out);
            say(db_message);
            out->failed = true;
            break;
        }
        std::vector<RunRecord> records = zav_run_records(*layout, run_tag);
        size_t summary = zav_summary_start(records);
        std::vector<std::string> texts;
        for (size_t i = summary; i < records.size(); ++i) texts.push_back(records[i].text);
        size_t entries = recount ? zav_recount_given(recount).size() : 0;
        SummaryCounts c;
        bool run_interrupted = false;
        bool has_summary = zav_summary_read(texts, entries, &c, &run_interrupted);
        size_t next = plan.size();
        size_t keep = summary;
        bool go_on = false;
        int kind = stop.kind;
        if (killed) {
            tell_messages(r.out);
            say(zav_module_signal_text(r.out.end, "srcfind"));
            out->failed = true;
        } else if (kind == STOP_NONE) {
            if (signalled || run_interrupted) interrupted = true;
            else if (!has_summary) out->failed = true;
        } else if (kind == STOP_NOT_OPENED && has_summary && !signalled) {
            size_t x = named_entry(start, stop.path);
            if (x < plan.size()) {
                say(shown(plan[x]) + ": not searched: " + not_opened_reason(r.out, plan[x]));
                ++out->files_stopped;
                next = x + 1;
                go_on = true;
            } else {
                tell_messages(r.out);
                out->failed = true;
            }
        } else if ((kind == STOP_LINE_TOO_LONG || kind == STOP_BAD_INCLUDE || kind == STOP_READ_ERROR) && !signalled &&
                   recount) {
            SourceReplay replay;
            size_t x = plan.size();
            if (kind == STOP_READ_ERROR) x = named_entry(start, stop.path);
            else x = stopped_entry(start, records, stop, &replay);
            if (x < plan.size()) {
                keep = zav_file_lines_start(records, ascii_upper(plan[x].dos));
                if (keep > summary) keep = summary;
                c = counted_anew(start, x, records, keep);
                has_summary = true;
                ++out->files_stopped;
                if (kind == STOP_READ_ERROR) {
                    say(shown(plan[x]) + ": not searched to its end: a read of it failed");
                    next = x + 1;
                } else {
                    uint32_t total_lines = 0, cut_at = 0;
                    std::vector<uint32_t> inert;
                    PlanFile stopped = plan[x];
                    next = copy_stopped(x, replay, &inert, &cut_at, &total_lines) ? x : x + 1;
                    if (inert.empty() && cut_at == 0) cut_at = replay.stop_line;
                    tell_stop(stopped, inert, cut_at, total_lines);
                }
                go_on = true;
            } else {
                tell_messages(r.out);
                say("zav could not tell in which file srcfind stopped: the files after it were not searched");
                out->failed = true;
            }
        } else {
            tell_messages(r.out);
            if (signalled) interrupted = true;
            else out->failed = true;
        }
        if (has_summary) zav_summary_add(&totals, c);
        bool more = go_on && next < plan.size() && !out->output_closed;
        // A search that ran once to its end stays as srcfind wrote it.
        bool alone = out->runs == 1 && !go_on;
        // The lines a slow reader left unprinted go out before the merge
        // moves the run's records.
        if (!alone && in.stream) {
            print_rest();
            // The merge numbers the lines anew: every one printed so far
            // is the search's.
            out->printed_to = UINT32_MAX;
        }
        if (in.stream) zav_hit_stream_run_ends(in.stream);
        if (!alone) {
            stopped_any = true;
            std::string merge_message;
            if (zav_merge_keep(&merge, records, keep, run_tag, renames(start), &merge_message)) {
                say(merge_message);
                out->failed = true;
                more = false;
            }
        }
        zav_db_close();
        if (!more) break;
        start = next;
        run_tag = in.tag + out->runs;
    }
    if (stopped_any && recount) {
        std::string m;
        bool failed = zav_db_open(places.data_dir, &m) != 0;
        if (!failed) {
            if (layout->result_tag >= 0) store_tag(in.tag);
            failed = write_summary(interrupted || out->failed, &m) != 0;
            zav_db_close();
        }
        if (failed) {
            say(m);
            out->failed = true;
        }
    }
    zav_merge_end(&merge);
    zav_run_scratch_clear();
    zav_recount_free(recount);
    out->interrupted = interrupted;
    if (!out->sar_found && in.kind == SrcfindJob::replace_search && !totals.occurrences.empty())
        out->sar_found = totals.occurrences[0] > 0;
    return 0;
}

}  // namespace

int zav_search_runs(const SearchRunsInput& in, SearchRunsResult* out, std::string* message) {
    *out = SearchRunsResult{};
    Runner r{in, out};
    return r.run(message);
}
