// The suite directory, the suite's files, the configuration record and its
// defaults, the remembered places and the child runner's settings.
#include "shell/suite_files.h"
#include "shell/suite_record_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/db.h"
#include "db/db_bytes.h"
#include "runner/runner.h"
#include "platform/dos_env.h"
#include "platform/dos_path.h"
#include "screen/error_hook.h"
#include "screen/screen_file.h"
#include "screen/window.h"
#include "shell/env_path.h"

char suite_dir[SUITE_DIR_SIZE];

namespace {

enum { DOS_FILE_NOT_FOUND = 1, SUITE_PATH_SIZE = 160 };

char runner_buffer[RUNNER_SETTINGS_SIZE];

// The order in which the reset empties the sets.
const int kResetOrder[] = {0, 1, 3, 2, 4, 5, 7, 6, 8};

// Copies `text` into a field of `width` bytes: NUL-terminated when shorter,
// filling the field when exactly as long, cut when longer.
void put_text_field(uint8_t* record, int offset, int width, const char* text) {
    size_t n = strnlen(text, width);
    memcpy(record + offset, text, n);
    if (static_cast<int>(n) < width) record[offset + n] = 0;
}

// Looks for ZAV.EXE along `variable`: true with the directory part of the
// path found in `out` (empty when it was found as given, in the current
// directory), else false with `out` empty.
bool dir_along(const char* variable, char* out) {
    char found[SUITE_PATH_SIZE];
    out[0] = 0;
    if (search_env_path(found, sizeof found, "ZAV.EXE", variable) <= 0) return false;
    path_split(found, out, nullptr, nullptr);
    return true;
}

// The user number the caller hands over in ZAV_DB_USER: 0 when it is
// unset or empty; 1..26 as written in digits; anything else is out of range
// (27, which db_open refuses with 13).
uint16_t user_from_environment() {
    std::string v = dos_getenv(kSuiteDbUserVariable);
    if (v.empty()) return 0;
    if (v.size() > 2 || v.find_first_not_of("0123456789") != std::string::npos) return 27;
    int n = std::atoi(v.c_str());
    return n >= 1 && n <= 26 ? static_cast<uint16_t>(n) : 27;
}

// Opens the database: single-user, or shared when the caller handed a
// user number over. A shared open that fails is reported (the caller
// reads the records while they are written and must know).
int open_database() {
    uint16_t user = user_from_environment();
    if (user == 0) return db_open("ZAV", 1, 0, 0) != 0;
    int rc = db_open("ZAV", 1, user, 1);
    if (rc != 0 && rc != DBE_CORRUPT) {
        report_error(rc, "ZAV");
        return 1;
    }
    db_set_write_behind(SUITE_WRITE_BEHIND_MS);
    return rc != 0;
}

}  // namespace

void locate_suite_dir(char* out) {
    out[0] = 0;
    program_directory(out, SUITE_DIR_SIZE);
    bool found = out[0] != 0;
    if (!found) found = dir_along("PATH", out);
    if (!found) found = dir_along("DBPATH", out);
    if (!found) fatal_error(DOS_FILE_NOT_FOUND, "ZAV.EXE");
    // Found in the current directory, the suite directory stays empty.
    size_t n = strlen(out);
    if (n > 0 && out[n - 1] != '\\' && n + 1 < SUITE_DIR_SIZE) {
        out[n] = '\\';
        out[n + 1] = 0;
    }
}

int open_suite_files() {
    int failed = 0;
    // The screen file is looked for like the database: as given, along
    // DBPATH, in the program's directory. When it is nowhere, opening the
    // bare name reports the error through the error hook.
    char path[SUITE_PATH_SIZE];
    if (search_env_path(path, sizeof path, "ZAV.SCN", "DBPATH") <= 0) snprintf(path, sizeof path, "ZAV.SCN");
    if (screen_file_open(path) != 0) failed = 1;
    suite_record_checks_install();
    if (open_database()) failed = 1;
    return failed;
}

void close_suite() {
    screen_unload_all();
    screen_file_close();
    db_close();
}

void empty_set(int set) {
    while (set_is_open(set)) set_close(set);
    if (set_create(set)) set_close(set);
}

void config_defaults(uint8_t* r, int length, const char* dir) {
    if (length < CFG_REPLACE_BACKUP_EXT + CFG_REPLACE_BACKUP_EXT_SIZE) return;
    put_text_field(r, CFG_VIEWER_NAME, CFG_VIEWER_NAME_SIZE, "List");
    put_text_field(r, CFG_EDITOR_NAME, CFG_EDITOR_NAME_SIZE, "Brief");
    put_text_field(r, CFG_VIEWER_TEMPLATE, CFG_VIEWER_TEMPLATE_SIZE, "list.com %s /#%ld");
    put_text_field(r, CFG_EDITOR_TEMPLATE, CFG_EDITOR_TEMPLATE_SIZE, "b.exe -m\"goto_line %ld\" %s");
    put_text_field(r, CFG_SWAP_PATHS, CFG_SWAP_PATHS_SIZE, "C:\\TMP;.");
    r[CFG_OPTION_BITS] = 0x01;
    char prompt[160];
    snprintf(prompt, sizeof prompt, "@%sPROMPT.ANS", dir);
    put_text_field(r, CFG_SHELL_PROMPT, CFG_SHELL_PROMPT_SIZE, prompt);
    put_text_field(r, CFG_DRIVE_SCENARIOS, CFG_DRIVE_SCENARIO_SIZE, "C");
    r[CFG_DRIVE_OPTION] = 1;
    r[CFG_SEARCH_OPTIONS] = 0x01;
    put_text_field(r, CFG_SEARCH_TITLE, CFG_SEARCH_TITLE_SIZE, "TEXT / C IDENTIFIER SEARCH REPORT");
    put_text_field(r, CFG_SEARCH_DEVICE, CFG_SEARCH_DEVICE_SIZE, "LPT1");
    put_le16(r + CFG_SEARCH_LINES, 60);
    put_le16(r + CFG_SEARCH_MARGIN, 5);
    put_le16(r + CFG_FUNCTION_DEPTH, 4);
    put_le16(r + CFG_FUNCTION_LINES, 60);
    put_text_field(r, CFG_ROOT_FUNCTION, CFG_ROOT_FUNCTION_SIZE, "main");
    put_text_field(r, CFG_FUNCTION_TITLE, CFG_FUNCTION_TITLE_SIZE, "C FUNCTION ANALYZER REPORT");
    put_text_field(r, CFG_FUNCTION_DEVICE, CFG_FUNCTION_DEVICE_SIZE, "LPT1");
    r[CFG_FUNCTION_OPTIONS] = 0x04 | 0x20 | 0x40 | 0x80;
    r[CFG_FUNCTION_OPTION] = 1;
    put_le16(r + CFG_FUNCTION_MARGIN, 5);
    put_text_field(r, CFG_DOC_BACKUP_EXT, CFG_DOC_BACKUP_EXT_SIZE, "BAK");
    put_text_field(r, CFG_REPLACE_TITLE, CFG_REPLACE_TITLE_SIZE, "C IDENTIFIER SEARCH & REPLACE REPORT");
    put_text_field(r, CFG_REPLACE_DEVICE, CFG_REPLACE_DEVICE_SIZE, "LPT1");
    put_le16(r + CFG_REPLACE_LINES, 60);
    put_le16(r + CFG_REPLACE_MARGIN, 5);
    put_text_field(r, CFG_REPLACE_BACKUP_EXT, CFG_REPLACE_BACKUP_EXT_SIZE, "BAK");
}

void reset_suite_data() {
    for (int set : kResetOrder) empty_set(set);
    config_record_ensure();
}

int config_record_ensure() {
    uint8_t* r = set_open(SET_CONFIG);
    if (!r) return 0;
    int added = 0;
    if (!rec_first(SET_CONFIG)) {
        rec_clear(SET_CONFIG);
        locate_suite_dir(suite_dir);
        config_defaults(r, set_record_length(SET_CONFIG), suite_dir);
        added = rec_add(SET_CONFIG);
    }
    set_close(SET_CONFIG);
    return added;
}

void store_config_slot(int slot, int32_t value) {
    bool opened = false;
    uint8_t* r = nullptr;
    if (set_is_open(SET_CONFIG)) {
        r = set_buffer(SET_CONFIG);
    } else {
        r = set_open(SET_CONFIG);
        if (!r) return;
        opened = true;
        rec_first(SET_CONFIG);
    }
    if (r) {
        uint32_t v = static_cast<uint32_t>(value);
        switch (slot) {
        case SLOT_FUNCTION_PLACE: put_le32(r + CFG_FUNCTION_PLACE, v); break;
        case SLOT_SEARCH_PLACE: put_le32(r + CFG_SEARCH_PLACE, v); break;
        case SLOT_REPLACE_PLACE: put_le32(r + CFG_REPLACE_PLACE, v); break;
        case SLOT_FUNCTION_AREA: put_le16(r + CFG_FUNCTION_AREA, static_cast<uint16_t>(v)); break;
        case SLOT_SEARCH_AREA: put_le16(r + CFG_SEARCH_AREA, static_cast<uint16_t>(v)); break;
        case SLOT_REPLACE_AREA: put_le16(r + CFG_REPLACE_AREA, static_cast<uint16_t>(v)); break;
        default: break;
        }
        rec_update(SET_CONFIG);
    }
    if (opened) set_close(SET_CONFIG);
}

void save_browse_places() {
    if (!set_is_open(SET_CONFIG) && !set_open(SET_CONFIG)) return;
    if (!rec_first(SET_CONFIG)) return;
    if (set_is_open(SET_HITS)) store_config_slot(SLOT_SEARCH_PLACE, static_cast<int32_t>(rec_position(SET_HITS)));
    if (set_is_open(SET_FUNCTIONS))
        store_config_slot(SLOT_FUNCTION_PLACE, static_cast<int32_t>(rec_position(SET_FUNCTIONS)));
    if (set_is_open(SET_REPLACE_HITS))
        store_config_slot(SLOT_REPLACE_PLACE, static_cast<int32_t>(rec_position(SET_REPLACE_HITS)));
}

const char* runner_settings() {
    memset(runner_buffer, 0, sizeof runner_buffer);
    uint8_t* r = set_open(SET_CONFIG);
    if (!r) return runner_buffer;
    if (rec_first(SET_CONFIG)) {
        memcpy(runner_buffer, r + CFG_SWAP_PATHS, CFG_SWAP_PATHS_SIZE);
        runner_buffer[RUNNER_SETTINGS_SIZE - 1] = 0;
        runner_use_ems((r[CFG_OPTION_BITS] & 0x01) ? 1 : 0);
    }
    set_close(SET_CONFIG);
    return runner_buffer;
}
