// The note of a search, made after the command that ran it
// (search_notes.h keeps the notes).
#pragma once
#include "programs/zav/command_line.h"

// After a find or text command: notes the search it made (the result tag
// of the configuration record, when set 3 holds its records) with the date
// and time of the DOS clock, the command and its options. Other commands,
// and a command that made no search, leave set 1 as it is. A database
// error here is caught and the note left out. REQUIRES: the database open
// (the search command's session that printed the hits).
void zav_note_search(const ZavArgs& args);
