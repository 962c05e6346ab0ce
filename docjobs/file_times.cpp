// The file-time job.
#include "docjobs/file_times.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos_files.h"
#include "platform/message_log.h"
#include "platform/dos_find.h"
#include "platform/dos_path.h"
#include "screen/date.h"
#include "screen/form.h"
#include "screen/keyboard.h"
#include "screen/message_line.h"
#include "screen/text_util.h"
#include "screen/value.h"
#include "screen/window.h"
#include "shell/error_box.h"
#include "shell/suite_files.h"
#include "shell/text_file.h"

namespace {

enum {
    AREA_LIST = 0,
    AREA_DATE = 1,
    AREA_TIME = 2,
    AREA_CHANGED = 0,             // on the summary screen
    FIELD_LIST = VALUE_AREA_SET * 256 + AREA_LIST,
    DOS_YEAR_FIRST = 1980,
    DOS_YEAR_LAST = 2107,
};

const char kDateRange[] = "A file date lies between 1980 and 2107.";

// The form values, bound to value areas 0 to 2.
struct FileTimeForm {
    char list[FILE_TIME_LIST_SIZE] = {};
    uint16_t day = 0;
    uint16_t time = 0;
};

// Lets the user fill the form until the date is one a file can carry.
// False when it was left with Esc.
bool edit_form(FileTimeForm* form) {
    value_area_set(AREA_LIST, form->list, sizeof form->list);
    value_area_set(AREA_DATE, &form->day, sizeof form->day);
    value_area_set(AREA_TIME, &form->time, sizeof form->time);
    for (;;) {
        if (form_edit(SCREEN_FILE_TIME_FORM, FORM_OPEN | FORM_CLOSE | FORM_UNLOAD, 0, nullptr, FIELD_LIST, 0) < 0)
            return false;
        if (dos_date_word(form->day) != 0) return true;
        pending_error = kDateRange;
    }
}

// Handles one name of the list: a list file after an "@", else a
// specification.
void handle_name(const std::string& name, bool list_file, uint16_t date, uint16_t time, uint32_t* changed) {
    if (list_file) touch_list_file(name.c_str(), date, time, changed);
    else touch_matching(name.c_str(), date, time, changed);
}

// Walks the list text: a blank ends a name (two blanks give an empty one,
// which matches nothing), an "@" at the start of a name marks a list file.
void walk_list(const char* list, uint16_t date, uint16_t time, uint32_t* changed) {
    std::string name;
    bool list_file = false;
    for (const char* p = list; *p; ++p) {
        if (*p == ' ') {
            handle_name(name, list_file, date, time, changed);
            name.clear();
            list_file = false;
        } else if (*p == '@' && name.empty() && !list_file) {
            list_file = true;
        } else {
            name += *p;
        }
    }
    if (!name.empty()) handle_name(name, list_file, date, time, changed);
}

void show_summary(uint32_t* changed) {
    message_log_fact(FACT_FILES_TIMED, static_cast<long>(*changed), "");
    value_area_set(AREA_CHANGED, changed, sizeof *changed);
    if (screen_open(SCREEN_FILE_TIME_SUMMARY)) {
        form_show(SCREEN_FILE_TIME_SUMMARY);
        key_wait(0, 0);
        screen_close(SCREEN_FILE_TIME_SUMMARY);
        screen_unload(SCREEN_FILE_TIME_SUMMARY);
    }
}

// The length of the directory part of a specification (before its last
// separator), as path_split would take it.
size_t directory_length(const char* spec) {
    const char* sep = nullptr;
    for (const char* p = spec; *p; ++p)
        if (*p == '\\' || *p == '/') sep = p;
    return sep ? static_cast<size_t>(sep - spec) : 0;
}

}  // namespace

uint16_t dos_date_word(int day_number) {
    if (day_number <= 0) return 0;
    DateParts d = day_to_date(day_number);
    if (d.year < DOS_YEAR_FIRST || d.year > DOS_YEAR_LAST) return 0;
    return static_cast<uint16_t>(((d.year - DOS_YEAR_FIRST) << 9) | (d.month << 5) | d.day);
}

void touch_matching(const char* spec, uint16_t date, uint16_t time, uint32_t* changed) {
    if (directory_length(spec) > PATH_DIR_MAX) {
        error_set(spec, "Can't take a directory of more than %d characters:", PATH_DIR_MAX);
        error_box();
        return;
    }
    char dir[PATH_DIR_MAX + 1];
    path_split(spec, dir, nullptr, nullptr);
    const size_t n = strlen(dir);
    const bool root = n > 0 && dir[n - 1] == '\\';
    DosFindData dta{};
    for (int found = find_first(spec, 0, &dta); found == 1; found = find_next(&dta)) {
        std::string path = n == 0 ? std::string(dta.name) : std::string(dir) + (root ? "" : "\\") + dta.name;
        int handle = dos_open(path.c_str(), DOS_READ_WRITE);
        if (handle < 0) continue;   // read-only, or gone meanwhile
        if (dos_set_ftime(handle, date, time) == 0) ++*changed;
        dos_close(handle);
    }
}

void touch_list_file(const char* name, uint16_t date, uint16_t time, uint32_t* changed) {
    TextFile f;
    if (!text_file_open(&f, name)) {
        error_set("", "Can't open @file [%s]", name);
        error_box_exit();
    }
    char line[FILE_TIME_LIST_LINE];
    while (read_line(line, sizeof line, &f)) {
        char* nl = strchr(line, '\n');
        if (nl) *nl = 0;
        char* spec = text_trim(line);
        if (spec[0] != 0 && spec[0] != ';') touch_matching(spec, date, time, changed);
    }
    bool failed = f.read_failed;
    text_file_close(&f);
    if (failed) {
        // The names after the failed read were never seen: no end of the list.
        error_set("", "Can't read @file [%s]", name);
        error_box_exit();
    }
}

int set_file_times(int, char**) {
    static FileTimeForm form;
    form = FileTimeForm{};
    form.day = static_cast<uint16_t>(today());
    form.time = time_now();
    if (!edit_form(&form)) {
        close_suite();
        return EXIT_FORM_ESCAPED;
    }
    const uint16_t date = dos_date_word(form.day);
    static uint32_t changed;
    changed = 0;
    if (screen_open(SCREEN_FILE_TIME_PROGRESS)) form_show(SCREEN_FILE_TIME_PROGRESS);
    walk_list(form.list, date, form.time, &changed);
    screen_close(SCREEN_FILE_TIME_PROGRESS);
    show_summary(&changed);
    close_suite();
    return 0;
}
