// Setting up the places of a run.
#include "programs/zav/places.h"

#include "platform/dos_env.h"
#include "programs/zav/child_run.h"
#include "programs/zav/data_dir.h"
#include "programs/zav/data_lock.h"
#include "programs/zav/drive_map.h"

namespace {
ZavPlaces g_places;
}

int zav_places_init(const char* argv0, bool shared, std::string* message) {
    ZavPlaces p;
    p.suite_dir = zav_suite_dir();
    if (zav_data_dir(&p.data_dir, message)) return 1;
    if (zav_lock_data_dir(p.data_dir, shared, ZAV_LOCK_WAIT_S, message)) {
        std::string problem = zav_data_write_problem(p.data_dir);
        if (!problem.empty()) *message += "; " + problem;
        return 1;
    }
    // The scratch files of the data directory's commands, rid of those a
    // killed one left.
    zav_scratch_init(p.data_dir);
    if (zav_drives_init(p.data_dir, p.suite_dir, message)) return 1;
    dos_env_init(argv0);
    if (zav_dos_dir(p.data_dir, &p.dos_data_dir, message)) return 1;
    g_places = p;
    return 0;
}

const ZavPlaces& zav_places() { return g_places; }
