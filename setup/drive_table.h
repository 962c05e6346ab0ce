// The drive space table of the drive display: one row per drive of a
// logical drive scenario, each column a value area with one occurrence per
// drive, so that the screens of the display show occurrence i of an area
// as drive i. Row 15 holds the totals over the valid drives.
//
//   AREA  ELEMENT  CONTENT
//   0     3        drive letter and ':'
//   1     15       volume label, or "INVALID DRV!"
//   2     8        total bytes (double)
//   3     8        used bytes (double)
//   4     8        per cent used (double)
//   5     8        free bytes (double)
//   6     8        per cent free (double)
//   7     4        number of files (32 bits: a count of 16 would wrap)
//   8     48       bar: light shade for used room, dark shade (the last
//                  characters) for the free part
#pragma once
#include <cstdint>

enum {
    DRIVE_ROWS = 15,           // drives a table holds; more letters are not shown
    DRIVE_TOTAL_ROW = 15,
    DRIVE_TABLE_ROWS = 16,
    DRIVE_BAR_WIDTH = 48,
    DRIVE_LABEL_SIZE = 15,
    DRIVE_SCENARIOS = 5,
    BAR_USED = 0xB0,           // light shade
    BAR_FREE = 0xB2,           // dark shade
};

struct DriveTable {
    char letter[DRIVE_TABLE_ROWS][3];
    char label[DRIVE_TABLE_ROWS][DRIVE_LABEL_SIZE];
    double total[DRIVE_TABLE_ROWS];
    double used[DRIVE_TABLE_ROWS];
    double used_pct[DRIVE_TABLE_ROWS];
    double free[DRIVE_TABLE_ROWS];
    double free_pct[DRIVE_TABLE_ROWS];
    int32_t files[DRIVE_TABLE_ROWS];
    char bar[DRIVE_TABLE_ROWS][DRIVE_BAR_WIDTH];
    // The drives of the scenario shown: letters 'A'..'Z', at most 15, and
    // which of them the last measurement found.
    char drives[DRIVE_ROWS];
    bool valid[DRIVE_ROWS];
    uint32_t volume[DRIVE_ROWS];   // volume serial number of a valid drive,
    bool has_volume[DRIVE_ROWS];   // when it could be had
    int drive_count;
};

// Points value areas 0 to 8 at the table's columns with their element
// sizes.
void drive_table_bind(DriveTable* t);

// The drive letters of scenario `number` (0..4) of the configuration
// record: every upper-case letter of its text, in order, the first 15 of
// them. Opens and closes a level of set 0. Returns the number taken.
int load_scenario(DriveTable* t, int number);

// Measures every drive of the scenario into the table (everything but the
// file counts is set to zero first) and forms the totals row, adding each
// volume once: letters that lie on one file system (one volume serial
// number) show it each, and the totals count it once. Returns 1,
// or 0 when a key was waiting as a drive was about to be measured (the key
// is taken; the display then ends).
int measure_drives(DriveTable* t);

// Number of ordinary files on drive `letter`, in every directory; -1 when
// the user pressed Esc meanwhile. The current drive and its directory are
// put back unless the count was stopped.
int32_t count_files(char letter);

// a / b, or 0 when b is 0.
double safe_divide(double a, double b);

// Fills a bar: 48 light shades, then the last free / total * 48 (cut to a
// whole number) dark ones.
void fill_bar(char* bar, double free, double total);
