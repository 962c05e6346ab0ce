// The viewer and the editor that zav init leaves in the configuration
// record: the reset's defaults when their programs can be found, else
// programs of this system that can.
#pragma once

// REQUIRES: the database open, the configuration record at its defaults.
// When the viewer's program (list.com) is not found along PATH, the viewer
// becomes "less +%ld %s" (name "less") if less is; when the editor's
// (b.exe) is not, the editor becomes the first of VISUAL, EDITOR and vi
// whose program is found, as "COMMAND +%ld %s" with the program's own
// name. Where nothing is found the reset's default stays.
void zav_launch_defaults();
