// The notes of the kept searches in set 1.
#include "programs/zav/menu/search_notes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/db.h"
#include "db/db_bytes.h"
#include "shell/suite_records.h"

namespace {

// Keeps a dated note for each kept search as a record of set 1, under a name built from the
// search's tag. Reading and writing each open the set, work in the one record buffer it hands
// back, and close it again. find_name builds its key in that same buffer, so whatever the buffer
// held is lost.
enum {
    SET_MENU_DATA = 1,    // NOTE_ of the layout
    NOTE_KEY_NAME = 0,
    WHEN_SIZE = 16,       // "YYYY-MM-DD HH:MM"
};

const char kPrefix[] = "search ";

// Zero padding makes the names sort as their numbers do: 42 gives "search 0000000042", ahead of
// "search 0000000100".
std::string note_name(int32_t tag) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%010ld", kPrefix, static_cast<long>(tag));
    return name;
}

// A field filled to its width has no terminating zero, hence the bounded length.
std::string field(const uint8_t* r, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(r + offset);
    return std::string(p, strnlen(p, static_cast<size_t>(width)));
}

void put_field(uint8_t* r, int offset, int width, const std::string& text) {
    std::memset(r + offset, 0, static_cast<size_t>(width));
    std::memcpy(r + offset, text.data(), text.size() < size_t(width) ? text.size() : size_t(width));
}

// Positions set 1 on the first record named `name` or after it: 1 found.
int find_name(uint8_t* r, const std::string& name) {
    set_select_key(SET_MENU_DATA, NOTE_KEY_NAME);
    rec_clear(SET_MENU_DATA);
    put_field(r, NOTE_NAME, NOTE_NAME_SIZE, name);
    rec_set_position(SET_MENU_DATA, 0);
    return rec_find(SET_MENU_DATA);
}

bool is_note(const uint8_t* r) { return field(r, NOTE_NAME, NOTE_NAME_SIZE).rfind(kPrefix, 0) == 0; }

// Call only after is_note: with a shorter name the number's start would lie past the end of the
// text.
int32_t tag_of_note(const uint8_t* r) {
    return static_cast<int32_t>(std::strtol(field(r, NOTE_NAME, NOTE_NAME_SIZE).c_str() + std::strlen(kPrefix),
                                            nullptr, 10));
}

}  // namespace

std::string search_note_value(const SearchNote& note) { return note.when + " " + note.command; }

bool search_note_parse(const std::string& value, SearchNote* note) {
    // At least 18 characters: 16 of date and time, a blank, and one of command. The size is tested
    // first, so the positions looked at exist.
    if (value.size() < WHEN_SIZE + 2 || value[4] != '-' || value[7] != '-' || value[10] != ' ' || value[13] != ':' ||
        value[WHEN_SIZE] != ' ')
        return false;
    note->found = true;
    note->when = value.substr(0, WHEN_SIZE);
    note->command = value.substr(WHEN_SIZE + 1);
    return true;
}

SearchNote search_note_read(int32_t tag) {
    SearchNote note;
    uint8_t* r = set_open(SET_MENU_DATA);
    if (!r) return note;
    std::string name = note_name(tag);
    // find_name may stop on a later name, so the name is compared before the value is used.
    if (find_name(r, name) && field(r, NOTE_NAME, NOTE_NAME_SIZE) == name)
        search_note_parse(field(r, NOTE_VALUE, NOTE_VALUE_SIZE), &note);
    set_close(SET_MENU_DATA);
    return note;
}

void search_note_write(int32_t tag, const SearchNote& note, int32_t oldest) {
    uint8_t* r = set_open(SET_MENU_DATA);
    if (!r) return;
    // The notes of searches no longer kept, and an earlier note of this
    // tag, go first; the names sort by tag.
    for (int found = find_name(r, kPrefix); found && is_note(r);) {
        int32_t t = tag_of_note(r);
        // With tag 7 and oldest 5, notes 3 and 7 are deleted, while 5 and 8 stay.
        if (t >= oldest && t != tag) {
            found = rec_next(SET_MENU_DATA);
            continue;
        }
        rec_delete(SET_MENU_DATA);
        // The deleted record is no place to step on from, so the walk starts over.
        found = find_name(r, kPrefix);
    }
    rec_clear(SET_MENU_DATA);
    put_field(r, NOTE_NAME, NOTE_NAME_SIZE, note_name(tag));
    put_field(r, NOTE_VALUE, NOTE_VALUE_SIZE, search_note_value(note));
    rec_add(SET_MENU_DATA);
    set_close(SET_MENU_DATA);
}
