// The job forms.
#include "programs/zav/menu/job_forms.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>

#include <unistd.h>

#include "db/db.h"
#include "programs/zav/menu/file_picker.h"
#include "programs/zav/menu/form_memory.h"
#include "programs/zav/menu/menu_keys.h"
#include "programs/zav/menu/menu_screens.h"
#include "programs/zav/file_args.h"
#include "programs/zav/places.h"
#include "screen/display.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/value.h"
#include "screen/window.h"
#include "shell/error_box.h"
#include "shell/suite_records.h"

namespace {

// Runs a job's form until it gives valid arguments or is left. job_form_edit fills static areas
// from the form memory, or from the configuration for the identifier of a replace, and lets the
// form edit them in place. F2 closes the form for the file picker, whose names add_picked puts
// into the files field or into a list file, and the form then opens again. job_args turns the
// fields into arguments; when it refuses them the form comes back with its message, and only
// accepted values are stored.
enum {
    AREA_WHAT = 0,
    AREA_FILES = 1,
    AREA_GLOB = 2,
    AREA_BITS = 3,
    WHAT_SIZE = 75,    // the fields' widths and a NUL
    FILES_SIZE = 75,
    GLOB_SIZE = 25,
    PICK_KEY = 2,      // F2: the file picker
};

// The list file that names picked files that do not fit the field.
const char kPickList[] = "ZAVPICK.LST";

int screen_of(MenuJob job) {
    switch (job) {
    case JOB_FIND: return SCREEN_MENU_FIND_FORM;
    case JOB_TEXT: return SCREEN_MENU_TEXT_FORM;
    case JOB_REPLACE_SEARCH: return SCREEN_MENU_REPLACE_FORM;
    case JOB_ANALYSE: return SCREEN_MENU_ANALYSE_FORM;
    case JOB_FILE_TIMES: return SCREEN_MENU_FILE_TIMES_FORM;
    }
    return SCREEN_MENU_FIND_FORM;
}

// The other two jobs take files only, so their forms start in the files field and keep no "what"
// value.
bool has_what(MenuJob job) { return job == JOB_FIND || job == JOB_TEXT || job == JOB_REPLACE_SEARCH; }

// The name a value of the job's form is kept by.
std::string key(MenuJob job, const char* field) { return std::string(job_word(job)) + "." + field; }

// Text too long for the area is cut to size - 1 characters, and the NUL is always written.
void put(char* area, size_t size, const std::string& text) { std::snprintf(area, size, "%s", text.c_str()); }

std::string trimmed_end(const char* text) {
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string config_text(int offset, int size) {
    std::string text;
    uint8_t* c = set_open(SET_CONFIG);
    if (c && rec_first(SET_CONFIG)) {
        const char* p = reinterpret_cast<const char*>(c + offset);
        // Copied out before the set is closed, since the pointer leads into the set's buffer. The
        // result is empty when there is no configuration record.
        text.assign(p, strnlen(p, static_cast<size_t>(size)));
    }
    if (c) set_close(SET_CONFIG);
    return text;
}

// The identifier of a search and replace goes where the review and the
// replace phase read it; a replacement typed for another one is dropped.
void store_replace_identifier(const std::string& identifier) {
    uint8_t* c = set_open(SET_CONFIG);
    if (c && rec_first(SET_CONFIG)) {
        char* old = reinterpret_cast<char*>(c + CFG_REPLACE_IDENTIFIER);
        // strncmp sees only the field's width, so an identifier longer than the field could look
        // equal to its own cut form; the size test counts it as different. When both agree nothing
        // is written, and a replacement already typed survives a repeated search.
        if (strncmp(old, identifier.c_str(), CFG_REPLACE_IDENTIFIER_SIZE) != 0 ||
            identifier.size() > CFG_REPLACE_IDENTIFIER_SIZE) {
            std::memset(c + CFG_REPLACE_IDENTIFIER, 0, CFG_REPLACE_IDENTIFIER_SIZE);
            std::memcpy(c + CFG_REPLACE_IDENTIFIER, identifier.data(),
                        identifier.size() < CFG_REPLACE_IDENTIFIER_SIZE ? identifier.size()
                                                                        : size_t(CFG_REPLACE_IDENTIFIER_SIZE));
            std::memset(c + CFG_REPLACEMENT, 0, CFG_REPLACEMENT_SIZE);
            rec_update(SET_CONFIG);
        }
    }
    if (c) set_close(SET_CONFIG);
}

// The picked names added to the files of the field; when they do not fit
// it, every file argument of the field but its other "@" lists goes into
// the pick list of the data directory (with what an earlier pick put
// there), which the field then names.
void add_picked(char* files, const std::vector<std::string>& picked) {
    std::vector<std::string> words;
    std::string message;
    if (job_split_files(files, &words, &message)) words.clear();
    words.insert(words.end(), picked.begin(), picked.end());
    std::string joined = job_join_files(words);
    // One byte is left for the NUL: 74 characters still fit the field, 75 go to the list file.
    if (joined.size() < FILES_SIZE) {
        put(files, FILES_SIZE, joined);
        return;
    }
    std::string list = zav_places().data_dir + "/" + kPickList;
    // A list's names are looked for in its own directory first: names
    // relative to the working directory go in absolute.
    char cwd[4096] = {};
    std::string here = getcwd(cwd, sizeof cwd) ? cwd : "";
    std::vector<std::string> kept;
    std::string text;
    for (const std::string& w : words) {
        // The names of the earlier pick are read back here, before the file is opened below,
        // because "wb" empties it.
        if (w == "@" + list) {
            std::vector<std::string> earlier, problems;
            if (zav_read_list(list, &earlier, &problems))
                for (const std::string& e : earlier) text += e + "\n";
        } else if (!w.empty() && w[0] == '@') {
            kept.push_back(w);
        } else if (!w.empty()) {
            // With /work as the working directory, "a.c" is written as "/work/a.c", while
            // "/src/b.c" stays as it is. If getcwd fails, names go in unchanged.
            text += (w[0] == '/' || here.empty() ? w : here + "/" + w) + "\n";
        }
    }
    std::FILE* f = std::fopen(list.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose runs even after a short write, and its result counts too, as buffered text may fail
    // to reach the disk only then.
    if (f) ok = std::fclose(f) == 0 && ok;
    // The field is left untouched here, so it still names what it named before the pick.
    if (!ok) {
        pending_error = "The picked names do not fit the field, and the list file cannot be written";
        return;
    }
    kept.push_back("@" + list);
    put(files, FILES_SIZE, job_join_files(kept));
    pending_info = "The names are in a list file of the data directory, which the field names";
}

}  // namespace

bool job_form_edit(MenuJob job, ZavArgs* args) {
    // The form edits these areas directly, and they hold what was typed from one pass of the loop
    // to the next; each call fills them anew.
    static char what[WHAT_SIZE], files[FILES_SIZE], glob[GLOB_SIZE];
    static uint16_t bits;
    std::string memory = form_memory_path(zav_places().data_dir);
    FormValues kept = form_memory_read(memory);
    put(what, sizeof what, job == JOB_REPLACE_SEARCH
                               ? config_text(CFG_REPLACE_IDENTIFIER, CFG_REPLACE_IDENTIFIER_SIZE)
                               : kept[key(job, "what")]);
    put(files, sizeof files, kept[key(job, "files")]);
    put(glob, sizeof glob, kept[key(job, "glob")]);
    // With no value kept the text is empty, which strtoul reads as 0: no option set.
    bits = static_cast<uint16_t>(std::strtoul(kept[key(job, "options")].c_str(), nullptr, 10));
    int screen = screen_of(job);
    int start = has_what(job) ? AREA_WHAT : AREA_FILES;
    for (;;) {
        // Each pass saves the caller's value areas before setting its own and restores them right
        // after the edit, so the picker and every return find them as they were.
        save_value_areas();
        value_area_set(AREA_WHAT, what, WHAT_SIZE);
        value_area_set(AREA_FILES, files, FILES_SIZE);
        value_area_set(AREA_GLOB, glob, GLOB_SIZE);
        value_area_set(AREA_BITS, &bits, sizeof bits);
        screen_open(screen);
        form_show(screen);
        // Shows what the previous pass left behind: the outcome of a pick, or the reason the
        // fields were refused.
        if (*pending_error || *pending_info) {
            window_message_pending(screen_find(screen));
        }
        int rc = form_edit(screen, 0, 0, nullptr, (VALUE_AREA_SET << 8) | start, 0);
        int fkey = fkey_index;
        // A negative result means a key ended the edit. F2 and the accept key go on below; any
        // other counts as leaving the form.
        bool escaped = rc < 0 && fkey != PICK_KEY && fkey != accept_fkey;
        screen_close(screen);
        restore_value_areas();
        cursor_hide();
        // Leaving this way stores nothing, so the next run starts from the values last accepted.
        if (menu_request() != MENU_NO_REQUEST || escaped) {
            screen_unload(screen);
            return false;
        }
        if (rc < 0 && fkey == PICK_KEY) {
            std::vector<std::string> picked = file_picker_run();
            if (menu_request() != MENU_NO_REQUEST) {
                screen_unload(screen);
                return false;
            }
            if (!picked.empty()) add_picked(files, picked);
            start = AREA_FILES;
            continue;
        }
        JobFields fields{has_what(job) ? trimmed_end(what) : "", trimmed_end(files), trimmed_end(glob), bits};
        std::string message;
        // Static because pending_error keeps only a pointer, which is read on the next pass, when
        // `message` is gone.
        static std::string said;
        if (job_args(job, fields, args, &message)) {
            said = message;
            pending_error = said.c_str();
            // The cursor goes to the empty "what" field if that is missing, otherwise to the
            // files.
            start = has_what(job) && fields.what.empty() ? AREA_WHAT : AREA_FILES;
            continue;
        }
        screen_unload(screen);
        // Takes the operand job_args produced, not the raw field, so the configuration holds the
        // identifier the job will search for.
        if (job == JOB_REPLACE_SEARCH) store_replace_identifier(args->operands[0]);
        else kept[key(job, "what")] = fields.what;
        // The lookup that filled `what` and the assignment above both create this entry, so it is
        // removed again for jobs without the field.
        if (!has_what(job)) kept.erase(key(job, "what"));
        kept[key(job, "files")] = fields.files;
        kept[key(job, "glob")] = fields.glob;
        kept[key(job, "options")] = std::to_string(bits);
        // Failing to keep the values only leaves a message; the arguments are valid and the job
        // still runs.
        if (form_memory_write(memory, kept)) pending_error = "What the form was given cannot be kept in the data directory";
        return true;
    }
}
