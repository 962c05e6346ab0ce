// The drive map zav gives itself and the modules, and the file arguments
// it hands over in DOS form.
#pragma once
#include <string>

// Drive letters of zav's own map.
enum {
    ZAV_DRIVE_ROOT = 'C',    // the host root: every host path is reachable
    ZAV_DRIVE_DATA = 'D',    // the data directory
    ZAV_DRIVE_SUITE = 'S',   // the suite directory
    ZAV_DRIVE_WORK = 'W',    // the working directory, the current drive
};

// Unless the user set ZAV_DRIVES, sets it (for zav and every child) to
// zav's own map: W: the working directory, D: the data directory, S: the
// suite directory, C: the host root, so that a DOS path holds only what
// lies below one of them however deep they are on the host. A directory
// whose host path holds ';' or '|' (which the map cannot carry) is left
// out and reached through C:. Then reads the map (drives_init). Returns 0,
// or 1 with a message when the user's map is refused.
int zav_drives_init(const std::string& data_dir, const std::string& suite_dir, std::string* message);

// A file argument ("@" list files likewise) as the module gets it: a
// relative path that stays inside the working directory as written (the
// current drive stands for that directory); an absolute host path, or a
// relative one with a ".." component, in DOS form through the drive map.
// An argument that no drive maps is passed as written.
std::string zav_dos_argument(const std::string& arg);
