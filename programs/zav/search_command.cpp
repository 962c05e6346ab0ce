// The search commands: a fresh result tag, the srcfind run, the records.
#include "programs/zav/search_command.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/db.h"
#include "db/db_bytes.h"
#include "programs/zav/child_run.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/record_print.h"
#include "shell/suite_files.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "zav: %s\n", message.c_str());
    return ZAV_EXIT_ERROR;
}

// Gives the next search a result tag of its own: one above both the
// configuration record's tag and the highest tag in set 3, stored in the
// configuration record, where srcfind reads it. REQUIRES: database open.
int32_t next_result_tag() {
    int32_t tag = 0;
    uint8_t* hits = set_open(SET_HITS);
    if (hits && rec_last(SET_HITS)) tag = static_cast<int32_t>(le32(hits + kHitLayout.result_tag));
    if (hits) set_close(SET_HITS);
    uint8_t* config = set_open(SET_CONFIG);
    if (!config) return tag + 1;
    if (rec_first(SET_CONFIG)) {
        int32_t stored = static_cast<int32_t>(le32(config + CFG_RESULT_TAG));
        if (stored > tag) tag = stored;
        put_le32(config + CFG_RESULT_TAG, static_cast<uint32_t>(tag + 1));
        rec_update(SET_CONFIG);
    }
    set_close(SET_CONFIG);
    return tag + 1;
}

// A scratch file for the headless child's screen log, "" when none can be
// made (the message of a failed run is then not shown).
std::string make_screen_log() {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/zav-screen-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) return "";
    close(fd);
    return path;
}

}  // namespace

int zav_search(const ZavArgs& args) {
    std::string data_dir, dos_dir, message;
    if (zav_data_dir(&data_dir, &message) || zav_dos_dir(data_dir, &dos_dir, &message) ||
        zav_check_working_dir(data_dir, &message))
        return fail(message);
    if (zav_db_open(data_dir, &message)) return fail(message);
    HitSelection selection;
    if (args.command == ZavCommand::replace_search) {
        selection.set_number = SET_REPLACE_HITS;
        selection.by_tag = false;
    } else {
        selection.result_tag = next_result_tag();
    }
    db_close();

    std::string suite = zav_suite_dir();
    ChildConsole console;
    console.headless = zav_child_headless();
    const char* user_log = std::getenv("ZAV_SCREEN_LOG");
    if (console.headless && !(user_log && user_log[0])) console.screen_log = make_screen_log();

    std::vector<std::string> argv = zav_child_argv(suite + "srcfind", args);
    int status = zav_spawn(argv, zav_child_env(dos_dir, suite, console), &message);
    std::vector<std::string> box;
    if (!console.screen_log.empty()) {
        box = zav_last_message(console.screen_log);
        unlink(console.screen_log.c_str());
    }
    if (status < 0) return fail(message);

    std::fflush(stderr);
    if (zav_db_open(data_dir, &message) == 0) {
        zav_print_hits(selection, isatty(STDOUT_FILENO) != 0, stdout);
        db_close();
    } else {
        fail(message);
    }
    std::fflush(stdout);
    for (const std::string& line : box) std::fprintf(stderr, "zav: srcfind: %s\n", line.c_str());
    if (status > 2) std::fprintf(stderr, "zav: srcfind ended with status %d\n", status);
    return status;
}
