// The drive letters a command gave its files (drive_map.h), kept in the
// data directory for the later command that opens those files again by the
// DOS paths its records hold: zav replace by set 8's, which replace-search
// wrote, and zav document by the analysis's, which zav analyse wrote. That
// command sets the map up as it stood, so that each path leads to the file
// it named; a letter of the first command never leads to another directory
// in the second.
#pragma once
#include <cstdint>
#include <string>

enum class ZavDriveNote {
    replace_hits,   // set 8, one note: replace-search empties the set before it writes a new one
    analysis,       // the analysis, one note per analysis number
};

// Writes the note of `which` for the records keyed `key` (an analysis
// number; 0 for set 8) with the letters added so far (zav_drives_added),
// keeping the note of the records keyed `keep` (the analysis the database
// holds now, which stays the one documented until the new run has stored
// its own) and no other. Written whole under a scratch name, then renamed
// over the note. 0, or 1 with a message.
int zav_drive_note_write(ZavDriveNote which, int32_t key, int32_t keep, std::string* message);

// Sets the drive map up as the note of `which` for the records keyed `key`
// has it (zav_drives_restore); zav's own first map when there is no such
// note. 0, or 1 with a message (the user's map names a letter of the note
// otherwise).
int zav_drive_note_use(ZavDriveNote which, int32_t key, std::string* message);
