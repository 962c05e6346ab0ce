// Where zav works: the data directory (locked for the run), the suite
// directory and the drive map over them.
#pragma once
#include <string>

struct ZavPlaces {
    std::string data_dir;       // host path, no trailing '/'
    std::string dos_data_dir;   // the same through the drive map
    std::string suite_dir;      // host path ending in '/'
};

// How long a command waits for another one on the same data directory.
enum { ZAV_LOCK_WAIT_S = 600 };

// Finds the data directory, takes its lock (shareable with `shared`,
// waiting as zav_lock_data_dir says), sets up the drive map and the DOS
// environment. Returns 0, or 1 with a message.
int zav_places_init(const char* argv0, bool shared, std::string* message);

// The places set up by zav_places_init.
const ZavPlaces& zav_places();
