// When each kept search ran, and how: a note per search in set 1 (the menu
// program's own data; emptied with every other set by a reset). The hit
// records of set 3 carry only the search's result tag; the configuration
// record holds the date of the newest search alone.
//
// Set 1 record (100 bytes, key 0 on the name):
//   OFFSET  SIZE  MEANING
//   2       40    name: "search " and the result tag in 10 digits
//   42      58    value: "YYYY-MM-DD HH:MM COMMAND [-OPTIONS] LIST", cut
//                 to its width (LIST: the identifiers or texts as given)
#pragma once
#include <cstdint>
#include <string>


struct SearchNote {
    bool found = false;
    std::string when;       // "YYYY-MM-DD HH:MM"
    std::string command;    // "find -c list_find list_add", "text count*"
};

// The note of the search with result tag `tag`. REQUIRES: the database open.
SearchNote search_note_read(int32_t tag);

// Writes the note of `tag` (replacing one there) and deletes the notes of
// tags below `oldest` (searches no longer kept). REQUIRES: database open.
void search_note_write(int32_t tag, const SearchNote& note, int32_t oldest);

// The note's value from its parts; and back (false for another text).
std::string search_note_value(const SearchNote& note);
bool search_note_parse(const std::string& value, SearchNote* note);
