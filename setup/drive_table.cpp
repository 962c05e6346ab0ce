// Measuring the drives of a scenario and counting their files.
#include "setup/drive_table.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/db.h"
#include "platform/dos_disk.h"
#include "platform/dos_drives.h"
#include "platform/dos_find.h"
#include "screen/keyboard.h"
#include "screen/value.h"
#include "shell/suite_records.h"

namespace {

enum {
    DOS_ATTR_VOLUME_LABEL = 0x08,
    DOS_ATTR_DIR = 0x10,
    VOLUME_DOT = 8,            // DOS puts a '.' after the eighth character of a label
};

// The whole table is zeroed because measure_one adds to the total row and sets `valid` only on
// success. The drive letters and the file counts are carried across, so counts made earlier
// outlast a new measurement.
void clear_measurements(DriveTable* t) {
    int32_t files[DRIVE_TABLE_ROWS];
    memcpy(files, t->files, sizeof files);
    char drives[DRIVE_ROWS];
    memcpy(drives, t->drives, sizeof drives);
    int count = t->drive_count;
    memset(t, 0, sizeof *t);
    memcpy(t->files, files, sizeof files);
    memcpy(t->drives, drives, sizeof drives);
    t->drive_count = count;
}

// The volume label of the current drive without the dot DOS inserts; ""
// when the drive has none.
void volume_label(char* out) {
    out[0] = 0;
    DosFindData dta{};
    if (find_first("*.*", DOS_ATTR_VOLUME_LABEL, &dta) != 1) return;
    std::string name = dta.name;
    // The label "PROGRAMDISK" arrives as "PROGRAMD.ISK" and gets its eleven characters back here.
    if (name.size() > VOLUME_DOT && name[VOLUME_DOT] == '.') name.erase(VOLUME_DOT, 1);
    snprintf(out, DRIVE_LABEL_SIZE, "%.11s", name.c_str());
}

void percentages(DriveTable* t, int row) {
    t->used_pct[row] = safe_divide(t->used[row], t->total[row]) * 100.0;
    t->free_pct[row] = safe_divide(t->free[row], t->total[row]) * 100.0;
}

// Leaves the measured drive current and at its root; drive_display puts the starting place back
// when it ends.
void measure_one(DriveTable* t, int row) {
    const char letter = t->drives[row];
    snprintf(t->letter[row], sizeof t->letter[row], "%c:", letter);
    char root[4];
    snprintf(root, sizeof root, "%c:\\", letter);
    DosFreeSpace fs{};
    // The calls below ask about the current drive, so the selection is read back to make sure it
    // took effect. 'A' is drive 1, so 'C' gives 3. Being at the root also lets volume_label search
    // with a bare "*.*".
    if (dos_chdir(root) != 0 || (drive_select(letter - 'A' + 1), drive_current() != letter - 'A' + 1) ||
        dos_free_space(0, &fs) != 0) {
        snprintf(t->label[row], DRIVE_LABEL_SIZE, "INVALID DRV!");
        // The row keeps its zero figures, stays out of the totals and is passed over when files
        // are counted.
        return;
    }
    t->valid[row] = true;
    volume_label(t->label[row]);
    // Multiplying as doubles avoids integer overflow: 64 sectors of 512 bytes times 131072
    // clusters is already 4294967296.
    const double cluster = double(fs.sectors_per_cluster) * double(fs.bytes_per_sector);
    t->total[row] = cluster * double(fs.total_clusters);
    t->free[row] = cluster * double(fs.free_clusters);
    t->used[row] = t->total[row] - t->free[row];
    fill_bar(t->bar[row], t->free[row], t->total[row]);
    if (t->total[row] != 0.0) percentages(t, row);
    // A volume that an earlier letter showed is in the totals already.
    uint32_t serial = 0;
    // A repeated serial number keeps its own row's figures but returns before the sums. A drive
    // whose serial cannot be read is always added.
    if (dos_volume_serial(0, &serial) == 0) {
        t->volume[row] = serial;
        t->has_volume[row] = true;
        for (int before = 0; before < row; ++before)
            if (t->has_volume[before] && t->volume[before] == serial) return;
    }
    t->total[DRIVE_TOTAL_ROW] += t->total[row];
    t->used[DRIVE_TOTAL_ROW] += t->used[row];
    t->free[DRIVE_TOTAL_ROW] += t->free[row];
}

// Files of `dir` ("" is the root) and of every directory below it, added to
// *count. False when Esc stopped the count.
bool count_directory(const std::string& dir, int32_t* count) {
    // The path names no drive, so the caller must have selected the one to count.
    const std::string pattern = dir + "\\*.*";
    DosFindData dta{};
    if (raw_key_poll() == RAW_KEY_ESC) return false;
    for (int found = find_first(pattern.c_str(), 0, &dta); found == 1; found = find_next(&dta)) {
        ++*count;
        if (raw_key_poll() == RAW_KEY_ESC) return false;
    }
    // The directories are taken first and counted after their search has
    // ended, so that no search stays open while a deeper one runs.
    std::vector<std::string> below;
    if (raw_key_poll() == RAW_KEY_ESC) return false;
    // DOS returns ordinary files in this search as well, so the attribute is tested. Following "."
    // or ".." would lead back into directories already counted.
    for (int found = find_first(pattern.c_str(), DOS_ATTR_DIR, &dta); found == 1; found = find_next(&dta))
        if (dta.attr == DOS_ATTR_DIR && strcmp(dta.name, ".") != 0 && strcmp(dta.name, "..") != 0)
            below.push_back(dir + "\\" + dta.name);
    for (const std::string& sub : below)
        if (!count_directory(sub, count)) return false;
    return true;
}

}  // namespace

double safe_divide(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

// The free part lies at the right and is rounded down: 1 free of 4 fills the right-hand quarter. A
// total of zero shows the bar as wholly used. No terminating zero is written.
void fill_bar(char* bar, double free, double total) {
    memset(bar, BAR_USED, DRIVE_BAR_WIDTH);
    int n = static_cast<int>(safe_divide(free, total) * double(DRIVE_BAR_WIDTH));
    if (n > DRIVE_BAR_WIDTH) n = DRIVE_BAR_WIDTH;
    if (n > 0) memset(bar + DRIVE_BAR_WIDTH - n, BAR_FREE, n);
}

// Each area gets the start of a column and the size of one row's value. Addresses inside the table
// are handed over, and drive_display binds once, then measures repeatedly into the same static
// table.
void drive_table_bind(DriveTable* t) {
    value_area_set(0, t->letter, sizeof t->letter[0]);
    value_area_set(1, t->label, sizeof t->label[0]);
    value_area_set(2, t->total, sizeof t->total[0]);
    value_area_set(3, t->used, sizeof t->used[0]);
    value_area_set(4, t->used_pct, sizeof t->used_pct[0]);
    value_area_set(5, t->free, sizeof t->free[0]);
    value_area_set(6, t->free_pct, sizeof t->free_pct[0]);
    value_area_set(7, t->files, sizeof t->files[0]);
    value_area_set(8, t->bar, sizeof t->bar[0]);
}

int load_scenario(DriveTable* t, int number) {
    // Reset first, so that a missing configuration or a number out of range gives an empty
    // scenario.
    t->drive_count = 0;
    uint8_t* config = set_open(SET_CONFIG);
    if (!config) return 0;
    if (rec_first(SET_CONFIG) && number >= 0 && number < DRIVE_SCENARIOS) {
        const uint8_t* s = config + CFG_DRIVE_SCENARIOS + number * CFG_DRIVE_SCENARIO_SIZE;
        // A zero byte ends the list and anything but a capital letter is skipped: 'C', 'd', 'E', 0
        // gives C and E and returns 2.
        for (int i = 0; i < CFG_DRIVE_SCENARIO_SIZE && s[i] && t->drive_count < DRIVE_ROWS; ++i)
            if (s[i] >= 'A' && s[i] <= 'Z') t->drives[t->drive_count++] = static_cast<char>(s[i]);
    }
    set_close(SET_CONFIG);
    return t->drive_count;
}

int measure_drives(DriveTable* t) {
    clear_measurements(t);
    for (int row = 0; row < t->drive_count; ++row) {
        if (key_peek(0, 0)) return 0;   // the peek has taken the key
        measure_one(t, row);
    }
    // The total row can be worked out only after every drive has added its share.
    percentages(t, DRIVE_TOTAL_ROW);
    fill_bar(t->bar[DRIVE_TOTAL_ROW], t->free[DRIVE_TOTAL_ROW], t->total[DRIVE_TOTAL_ROW]);
    return 1;
}

int32_t count_files(char letter) {
    // The drive and its directory are noted before switching. The count itself changes no
    // directory, as its patterns start at the root.
    const int drive = drive_current();
    std::string cwd;
    dos_get_cwd(0, &cwd);
    drive_select(letter - 'A' + 1);
    int32_t count = 0;
    if (!count_directory("", &count)) return -1;
    drive_select(drive);
    // With drive 3 and the directory "WORK" this makes "C:\WORK".
    dos_chdir((std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + cwd).c_str());
    return count;
}
