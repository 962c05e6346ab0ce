// The file-time job of srcdoc: gives every file of a list of file
// specifications one date and time of last change.
//
// The user fills screen 45: the list (value area 0, 80 characters), the
// date (area 1, a toolkit day number, today at the start) and the time
// (area 2, the DOS packed time, now at the start). The list holds names
// separated by single blanks; a name beginning with "@" names a list file
// of one specification a line (blanks around a line ignored, empty lines
// and lines beginning with ';' skipped); any other name is a
// specification: a drive and directory, then a name with the wildcards *
// and ?. Every ordinary or archive file that matches and can be opened for
// writing gets the date and time; read-only, hidden and system files and
// directories do not.
#pragma once
#include <cstdint>

enum {
    SCREEN_FILE_TIME_FORM = 45,
    SCREEN_FILE_TIME_SUMMARY = 46,
    SCREEN_FILE_TIME_PROGRESS = 62,
    FILE_TIME_LIST_SIZE = 81,
    FILE_TIME_LIST_LINE = 80,     // line size of a list file: 78 characters
    EXIT_FORM_ESCAPED = 255,
};

// The job (after the start-up guard): the form, the changes, the summary
// on screen 46 (files changed, area 0). Returns 0; 255 when the form was
// left with Esc (nothing changed). A list file that cannot be opened shows
// "Can't open @file [%s]" in the error box and ends the program with exit
// code 1 (files changed before keep their new time); so does a list line
// over 78 characters.
int set_file_times(int argc, char** argv);

// The DOS date word of a toolkit day number: bits 15-9 the year - 1980,
// 8-5 the month, 4-0 the day. 0 for a day outside 1980 to 2107, which a
// DOS date cannot hold.
uint16_t dos_date_word(int day_number);

// Sets `date` and `time` on every file that matches `spec`; adds each file
// changed to *changed.
void touch_matching(const char* spec, uint16_t date, uint16_t time, uint32_t* changed);

// touch_matching for every specification of the list file `name`.
void touch_list_file(const char* name, uint16_t date, uint16_t time, uint32_t* changed);
