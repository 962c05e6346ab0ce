// The search commands: the results kept, a fresh result tag, the srcfind
// run, the records, the messages and the exit status.
#include "programs/zav/search_command.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/db.h"
#include "db/db_bytes.h"
#include "programs/zav/child_run.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/data_lock.h"
#include "programs/zav/db_access.h"
#include "programs/zav/db_errors.h"
#include "programs/zav/drive_map.h"
#include "programs/zav/drive_notes.h"
#include "programs/zav/file_plan.h"
#include "programs/zav/menu/note_search.h"
#include "programs/zav/module_advice.h"
#include "programs/zav/module_leave.h"
#include "programs/zav/module_run.h"
#include "programs/zav/places.h"
#include "programs/zav/record_print.h"
#include "programs/zav/repair_command.h"
#include "programs/zav/result_keep.h"
#include "programs/zav/search_runs.h"
#include "programs/zav/signals.h"
#include "programs/zav/zav_say.h"
#include "shell/suite_files.h"

namespace {

// Gives the next search a result tag of its own: one above both the
// configuration record's tag and the highest tag in set 3, stored in the
// configuration record, where srcfind reads it. REQUIRES: database open.
int32_t next_result_tag() {
    // Stays 0 when set 3 is empty or cannot be opened, so the first search of a fresh database
    // gets tag 1.
    int32_t tag = 0;
    uint8_t* hits = set_open(SET_HITS);
    // The keys of set 3 lead with the result tag, so its last record carries the highest one.
    if (hits && rec_last(SET_HITS)) tag = static_cast<int32_t>(le32(hits + kHitLayout.result_tag));
    if (hits) set_close(SET_HITS);
    uint8_t* config = set_open(SET_CONFIG);
    // Without the configuration record the tag is returned but stored nowhere.
    if (!config) return tag + 1;
    if (rec_first(SET_CONFIG)) {
        int32_t stored = static_cast<int32_t>(le32(config + CFG_RESULT_TAG));
        // The larger of the two wins. With 7 as the highest tag in set 3 and 9 stored, 10 is
        // stored and returned; with 4 stored it is 8. The stored tag matters when the newest
        // searches left no records in the set.
        if (stored > tag) tag = stored;
        put_le32(config + CFG_RESULT_TAG, static_cast<uint32_t>(tag + 1));
        rec_update(SET_CONFIG);
    }
    set_close(SET_CONFIG);
    return tag + 1;
}

// Prepares the database for the run: the results kept (*kept: the earlier
// searches left in the set) and the result tag.
// A search that shares the database drops the older searches only when it
// has the database alone for it now (no other program has it open): the
// drop and the rewrite of the set change it in bulk, and a reader may be
// printing those records. When others have it open, the older searches
// stay for a later search.
int prepare(SrcfindJob kind, HitSelection* selection, int* kept, std::string* message) {
    const ZavPlaces& places = zav_places();
    int keep = 0;
    if (zav_keep_setting(&keep, message)) return 1;
    bool alone = false;
    if (zav_db_sharing()) {
        zav_db_try_alone(true);
        alone = zav_db_open(places.data_dir, message) == 0;
        zav_db_try_alone(false);
        message->clear();
    }
    if (!alone) {
        if (zav_db_open(places.data_dir, message)) return 1;
        alone = !zav_db_sharing();
    }
    if (kind == SrcfindJob::replace_search) {
        selection->set_number = SET_REPLACE_HITS;
        selection->by_tag = false;
    } else {
        int dropped = 0;
        if (alone && zav_keep_newest(places.data_dir, keep, &dropped, kept, message)) {
            zav_db_close();
            return 1;
        }
        selection->result_tag = next_result_tag();
    }
    zav_db_close();
    return 0;
}

// Before a replace-search: set 8 emptied, then the note of the drive
// letters its names will go through written for zav replace. The earlier
// hits, named through another note's letters, are never read through this
// one; a search that then never ran leaves no hits to replace. 0, or 1
// with a message.
int start_replace_hits(std::string* message) {
    if (zav_db_open(zav_places().data_dir, message)) return 1;
    bool emptied = set_create(SET_REPLACE_HITS) != nullptr;
    if (emptied) set_close(SET_REPLACE_HITS);
    zav_db_close();
    if (!emptied) {
        *message = "cannot empty set 8 for the new replace-search";
        return 1;
    }
    return zav_drive_note_write(ZavDriveNote::replace_hits, 0, 0, message);
}

// Prints the run's output lines (`stopped_by`: the module's first message,
// see zav_print_hits) and notes the search (zav_note_search), in one
// session. A database that needs a repair on a full disk is not repaired
// (the repair needs room, and would only add its own failure): the hits
// stored are read from the data file as they are, and *stored_only says
// so. *unread gets why nothing could be read.
HitsPrinted print_results(const ZavArgs& args, const HitSelection& selection, const SearchRunsInput& in,
                          const SearchRunsResult& runs, bool* stored_only, std::string* unread) {
    const std::string& stopped_by = runs.stopped_by;
    const ZavPlaces& places = zav_places();
    bool colour = isatty(STDOUT_FILENO) != 0;
    int code = 0;
    if (zav_db_open_as_found(places.data_dir, &code, unread)) return HitsPrinted{};
    bool needs_repair = !zav_repair_reason(places.data_dir, code).empty();
    if (needs_repair && !zav_full_disk_note(places.data_dir).empty()) {
        *stored_only = true;
        const bool streamed = in.stream && runs.printed_to > 0;
        HitsPrinted printed =
            zav_print_stored_hits(selection, colour, stdout, stopped_by, streamed ? runs.printed_to : 0,
                                  streamed ? zav_hit_stream_printed(in.stream).hits : 0);
        zav_db_close();
        return printed;
    }
    HitsPrinted printed;
    if (zav_db_ready(places.data_dir, code, unread) == 0) {
        // The hits printed while srcfind ran are not printed again.
        if (in.stream && runs.printed_to > 0)
            printed = zav_hit_stream_finish(in.stream, selection, runs.printed_to, stopped_by);
        else
            printed = zav_print_hits(selection, colour, stdout, stopped_by);
        zav_note_search(args);
        zav_db_close();
    }
    return printed;
}

// zav's status, grep's: 0 a hit, 1 none, 2 an error or a file not
// searched (the hits found are printed all the same), 130 interrupted.
int exit_status(const SearchRunsResult& runs, int problems, const HitsPrinted& printed, bool unread) {
    if (runs.interrupted || printed.cut_short || zav_signal_noted()) return ZAV_EXIT_INTERRUPTED;
    if (runs.failed || problems > 0 || runs.files_stopped > 0 || unread) return ZAV_EXIT_ERROR;
    if (runs.left) return printed.interrupted ? ZAV_EXIT_INTERRUPTED : ZAV_EXIT_OK;
    if (printed.interrupted) return ZAV_EXIT_INTERRUPTED;
    return printed.hits > 0 ? ZAV_EXIT_OK : ZAV_EXIT_NOTHING;
}

// Whether the list holds a qualified identifier (a.b, a->b): srcfind's
// words then hold '-', '.' and '>'.
bool qualified_list(const std::string& list) {
    return list.empty() || list[0] == '@' ? false : list.find_first_of(".>") != std::string::npos;
}

int run_search(const ZavArgs& args, SrcfindJob kind) {
    const std::string& list = args.operands[0];
    if (list.find_first_not_of(" \t") == std::string::npos) {
        std::fprintf(stderr, "zav: %s: no identifier or text given, only blanks (zav --help lists the commands)\n",
                     args.command->word);
        return ZAV_EXIT_USAGE;
    }
    const ZavPlaces& places = zav_places();
    std::string message;
    if (zav_check_working_dir(places.data_dir, &message)) return zav_fail(message);
    bool headless = true;
    if (!zav_module_headless(&headless, &message)) return zav_fail(message);
    HitSelection selection;
    int kept = -1;
    // One search at a time from its tag to its last srcfind run.
    if (zav_lock_searches(places.data_dir, ZAV_LOCK_WAIT_S, &message)) return zav_fail(message);
    if (prepare(kind, &selection, &kept, &message)) return zav_fail(message);
    if (zav_signal_noted()) {
        std::fprintf(stderr, "zav: interrupted before srcfind started; nothing was searched\n");
        return ZAV_EXIT_INTERRUPTED;
    }

    std::vector<std::string> operands(args.operands.begin() + 1, args.operands.end());
    // srcfind follows the include lines of one run only; zav follows them
    // for the whole search.
    bool follow = args.options.find('I') != std::string::npos;
    FilePlan plan;
    ZavPathUse use = kind == SrcfindJob::replace_search ? ZavPathUse::replaced : ZavPathUse::opened;
    if (!zav_plan_files(operands, args, follow, qualified_list(list), use, &plan)) {
        std::fprintf(stderr, "zav: interrupted before srcfind started; nothing was searched\n");
        return ZAV_EXIT_INTERRUPTED;
    }
    SearchRunsInput in;
    in.kind = kind;
    for (char c : args.options)
        if (c != 'I') in.options += c;
    // An "@" list of identifiers or texts is srcfind's to read.
    in.list = !list.empty() && list[0] == '@' ? zav_dos_argument(list) : list;
    in.files = plan.files;
    in.tag = selection.result_tag;
    in.tag_stored = true;
    in.verbose = args.verbose;
    in.kept = kept;
    // The hits are printed as srcfind writes them where srcfind runs
    // headless and the database is shared (find, text).
    HitStream* stream = nullptr;
    if (headless && zav_db_sharing() && kind != SrcfindJob::replace_search) {
        stream = zav_hit_stream_new(SET_HITS, isatty(STDOUT_FILENO) != 0, stdout);
        zav_pipe_signal_ignore();
    }
    in.stream = stream;
    SearchRunsResult runs;
    int failed = !in.files.empty() && kind == SrcfindJob::replace_search && start_replace_hits(&message);
    if (!failed) failed = !in.files.empty() && zav_search_runs(in, &runs, &message);
    zav_unlock_searches();
    if (failed) {
        zav_hit_stream_free(stream);
        return zav_fail(message);
    }
    // Nobody reads the output any more (`| head -1`): srcfind was stopped,
    // its records stay; zav ends as grep does.
    if (runs.output_closed) {
        zav_hit_stream_free(stream);
        zav_pipe_end();
    }

    HitsPrinted printed;
    std::string unread;   // why zav could not read the results
    bool stored_only = false;
    if (runs.runs > 0) printed = print_results(args, selection, in, runs, &stored_only, &unread);
    zav_hit_stream_free(stream);
    std::fflush(stdout);
    // A write that failed for want of room: the way out after the
    // module's message.
    if (runs.failed) zav_full_disk_tell(places.data_dir);
    if (stored_only)
        std::fprintf(stderr, "zav: the %ld hits printed are those srcfind had stored when the file system filled; "
                             "the database keeps them for the repair that the next command runs once there is room\n",
                     printed.hits);
    if (!unread.empty()) zav_say(unread);
    if (printed.cut_short)
        std::fprintf(stderr, "zav: interrupted while the hits were printed; they are kept in the database (zav show "
                             "%d)\n", selection.set_number);
    if (runs.runs > 0 && runs.left && !runs.failed) (void)zav_user_left(runs.last, "srcfind");
    return exit_status(runs, plan.problems, printed, !unread.empty());
}

}  // namespace

int zav_run_find(const ZavArgs& args) { return run_search(args, SrcfindJob::identifiers); }
int zav_run_text(const ZavArgs& args) { return run_search(args, SrcfindJob::texts); }
int zav_run_replace_search(const ZavArgs& args) { return run_search(args, SrcfindJob::replace_search); }
