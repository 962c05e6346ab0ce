// Viewer and editor launch, the view/edit prompt, child result messages.
#include "shell/program_launch.h"

#include <cstdio>
#include <cstring>

#include "db/db.h"
#include "platform/ascii_case.h"
#include "platform/dos_drives.h"
#include "platform/message_log.h"
#include "runner/child_command.h"
#include "runner/command_text.h"
#include "runner/runner.h"
#include "screen/display.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/sound.h"
#include "screen/text_util.h"
#include "screen/value.h"
#include "shell/env_path.h"
#include "shell/error_box.h"
#include "shell/suite_files.h"

namespace {

enum {
    // Room for the path that search_env_path reports; found_on_path drops that path and keeps only
    // whether there was one.
    FOUND_SIZE = 256,
    AREA_PROGRAM_NAME = 0,
};

// The viewer's fields and the editor's are alike.
static_assert(CFG_EDITOR_TEMPLATE_SIZE == CFG_VIEWER_TEMPLATE_SIZE && CFG_EDITOR_NAME_SIZE == CFG_VIEWER_NAME_SIZE);

// Serves two tests in find_program: whether a name already carries an extension, and which ones to
// append. The order decides only which file is probed first, since the result is 1 whichever is
// found.
const char* const kExtensions[] = {".BAT", ".BTM", ".COM", ".EXE"};

struct ResultText {
    int code;
    const char* text;
};

// Searched by code in child_result_text. Zero is answered before the search, and a code without a
// row, such as 7, gives "Unknown error".
const ResultText kResultTexts[] = {
    {2, "User deleted temp file"},
    {3, "Can't free any memory"},
    {5, "Can't access temp file"},
    {6, "Can't locate command interpreter"},
    {10, "Not enough space for temp file on path"},
    {11, "None of the drives specified for temp file are valid"},
    {12, "Error attempting to write temp file to disk"},
    {13, "Unsafe interrupt"},
    {14, "More than 255 file handles"},
    {15, "None of the paths specified for temp file are valid"},
    {16, "Temp file exists, and overwrite is off"},
    {17, "Warning: interrupt changed"},
    {18, "Too many memory control blocks"},
    {19, "Not enough memory to load command interpreter"},
    {98, "File is too big"},
    {99, "Can't execute 4DOS internal command"},
};

bool found_on_path(const std::string& name) {
    char found[FOUND_SIZE];
    return search_env_path(found, sizeof found, name.c_str(), "PATH") > 0;
}

// A text field of `width` bytes: up to its zero or its end.
std::string field_text(const uint8_t* field, int width) {
    // A field filled to its last byte has no terminating zero, so the length is bounded by the
    // width.
    size_t n = strnlen(reinterpret_cast<const char*>(field), static_cast<size_t>(width));
    return std::string(reinterpret_cast<const char*>(field), n);
}

// Strips blanks only, not tabs. For "  A.C " first is 2 and the last non-blank is 4, so 3
// characters are kept; an all-blank text gives "".
std::string trimmed(std::string text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

int find_program(const char* command_template) {
    std::string name = command_template ? command_template : "";
    // Without a blank, find returns npos and the whole template is the name. A template that
    // begins with a blank gives an empty name, hence 0.
    name = name.substr(0, name.find(' '));
    if (name.empty()) return 0;
    if (found_on_path(name)) return 1;
    // Upper case is for the extension test alone; the searches use the name as written. A missing
    // "ed.exe" thus ends with 0 and is not tried as "ed.exe.BAT".
    std::string upper = ascii_upper(name);
    for (const char* ext : kExtensions)
        if (upper.find(ext) != std::string::npos) return 0;
    for (const char* ext : kExtensions)
        if (found_on_path(name + ext)) return 1;
    return 0;
}

std::string launch_command(const char* command_template, const std::string& file, int32_t line) {
    std::string t = command_template ? command_template : "";
    bool has_file = t.find("%s") != std::string::npos;
    std::string out;
    bool file_done = false, line_done = false;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t.compare(i, 2, "%%") == 0) {
            out += '%';
            ++i;
        } else if (!file_done && t.compare(i, 2, "%s") == 0) {
            out += file;
            file_done = true;
            // Steps over the 's'; the loop's own increment steps over the '%'. A second "%s" fails
            // the file_done test and is copied literally.
            ++i;
        } else if (!line_done && t.compare(i, 3, "%ld") == 0) {
            out += std::to_string(line);
            line_done = true;
            i += 2;
        } else {
            out += t[i];
        }
    }
    if (!has_file) out += " " + file;
    return out;
}

std::string launch_file_argument(const char* file) {
    std::string name = trimmed(file ? file : "");
    std::string host, here;
    if (dos_resolve(name.c_str(), false, &host) == 0) {
        // The slash is part of the comparison, so with current directory /w/src the path
        // /w/src/A.C becomes A.C, while /w/src2/A.C stays whole. If the name can't be resolved, it
        // is used as typed, trimmed.
        if (dos_resolve(".", true, &here) == 0 && host.compare(0, here.size() + 1, here + "/") == 0)
            host = host.substr(here.size() + 1);
        name = host;
    }
    // Keeps a name such as -x.c from being read as an option. It must come before the quoting,
    // which could put a quote in front of the '-'.
    if (!name.empty() && name[0] == '-') name = "./" + name;
    return command_quote(name);
}

void launch_program(int kind, const char* file, int32_t line) {
    uint8_t* config = set_buffer(SET_CONFIG);
    if (!config) return;
    int offset = kind == LAUNCH_EDITOR ? CFG_EDITOR_TEMPLATE : CFG_VIEWER_TEMPLATE;
    // The viewer's size serves both kinds; the static_assert above stops the build if the editor's
    // differs.
    std::string command_template = field_text(config + offset, CFG_VIEWER_TEMPLATE_SIZE);
    if (!find_program(command_template.c_str())) {
        error_set(command_template.c_str(), "Can't find editor/viewer program.  Please check your path.");
        error_box();
        return;
    }
    std::string command = launch_command(command_template.c_str(), launch_file_argument(file), line);
    // Checked on the finished command, since the quoted file name and line number add to the
    // template's length.
    if (!runner_command_fits(command.c_str())) {
        error_set(command.c_str(), "Can't start editor/viewer: the command is longer than %d characters.",
                  RUNNER_TAIL_MAX - 3);
        error_box();
        return;
    }
    int rc = run_child(runner_settings(), 0, command.c_str());
    report_child_result(rc);
    // The interpreter ran but could not start the program (not executable,
    // gone since it was found): its message went to the terminal it was
    // given, which is ours again now, so the box says it.
    if (rc == RUNNER_OK && runner_exit_code() == RUNNER_NO_EXIT_CODE && runner_shell_code() != 0) {
        error_set(command.c_str(), "The command interpreter could not start the editor/viewer.");
        error_box();
    }
}

void view_edit_prompt(int kind) {
    static char name[CFG_VIEWER_NAME_SIZE + 1];
    // Saved before anything can fail and restored at the single exit, so the pair stays balanced
    // even when the set doesn't open. An early return in between would leave a save level in use.
    save_value_areas();
    uint8_t* config = set_open(SET_CONFIG);
    if (config && rec_first(SET_CONFIG)) {
        int offset = kind == LAUNCH_EDITOR ? CFG_EDITOR_NAME : CFG_VIEWER_NAME;
        std::snprintf(name, sizeof name, "%-8s", field_text(config + offset, CFG_VIEWER_NAME_SIZE).c_str());
        text_trim(name);
        text_centre(name, CFG_VIEWER_NAME_SIZE);
        // The area refers to this buffer while the form is shown; the extra byte is for the
        // terminating zero.
        value_area_set(AREA_PROGRAM_NAME, name, CFG_VIEWER_NAME_SIZE + 1);
        int rc = form_edit(SCREEN_VIEW_EDIT, FORM_OPEN | FORM_CLOSE | FORM_UNLOAD, 0, nullptr,
                           CFG_LAST_FILE_ID, 0);
        // Esc alone skips the launch: a form left by a hot key (Ctrl+Right,
        // Alt+S...) runs the program and keeps the fields too.
        bool escaped = rc == -1 && escape_flag;
        if (!escaped) {
            // Taken from the record's buffer, where the form has left the typed name. A blank name
            // launches nothing, yet the record is still updated below.
            std::string file = trimmed(field_text(set_buffer(SET_CONFIG) + CFG_LAST_FILE, CFG_LAST_FILE_SIZE));
            if (!file.empty()) {
                int pushed = screen_push();
                launch_program(kind, file.c_str(), 0);
                // Pops only what was pushed; after a failed push there is no saved screen of this
                // function to take back.
                if (pushed) screen_pop();
                cursor_hide();
            }
            rec_update(SET_CONFIG);
        }
    }
    if (config) set_close(SET_CONFIG);
    // Still open after the close above means a caller holds the set too. It is put back on the
    // first record, the position launch_program relies on.
    if (set_is_open(SET_CONFIG)) rec_first(SET_CONFIG);
    restore_value_areas();
}

const char* child_result_text(int code) {
    if (code == 0) return "";
    for (const ResultText& r : kResultTexts)
        if (r.code == code) return r.text;
    return "Unknown error";
}

void report_child_result(int code) {
    // Success returns before pending_error is touched, so a message already waiting there
    // survives.
    if (code == 0) return;
    const char* text = child_result_text(code);
    // The step that wanted the child did not happen: a message that stops
    // it, which the program that started this one shows too (the message
    // line is gone with the screen).
    message_log_write(text);
    alert_beep();
    msg_wait(text);
    // The pointer outlives this call because child_result_text returns only string literals.
    pending_error = text;
}
