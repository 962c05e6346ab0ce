/*
 * Keeps one drive and directory in two globals; a zero drive letter marks them as empty and makes
 * the restore do nothing.
 */
#include "shell/start_place.h"

#include <cstdio>
#include <string>

#include "platform/dos_drives.h"

char start_place_drive = 0;
char start_place_dir[START_PLACE_DIR_SIZE] = {};

void start_place_record() {
    std::string cwd;
    if (dos_get_cwd(0, &cwd) != 0) return;
    // Drives count from 1 here, so 3 becomes 'C'.
    start_place_drive = static_cast<char>('A' + drive_current() - 1);
    std::snprintf(start_place_dir, sizeof start_place_dir, "\\%s", cwd.c_str());
}

void start_place_restore() {
    if (start_place_drive == 0) return;
    drive_select(start_place_drive - 'A' + 1);
    char path[START_PLACE_DIR_SIZE + 2];
    std::snprintf(path, sizeof path, "%c:%s", start_place_drive, start_place_dir);
    dos_chdir(path);
}
