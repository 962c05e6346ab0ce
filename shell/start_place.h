// The start place: the drive and directory that the drive display found
// current when it started. The display goes back there when it ends, and
// the leaving hot keys (Alt+X, Alt+M) make it current again before the
// module ends.
#pragma once

enum { START_PLACE_DIR_SIZE = 68 };  // '\', 66 characters, the zero

// The recorded drive letter ('A'..'Z'), 0 while nothing is recorded, and
// the directory on it ("\" or "\DIR\SUB").
extern char start_place_drive;
extern char start_place_dir[START_PLACE_DIR_SIZE];

// Records the current drive and its current directory.
void start_place_record();

// Selects the recorded drive and changes to the recorded directory. With
// nothing recorded both steps fail and nothing changes.
void start_place_restore();
