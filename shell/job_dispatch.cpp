/*
 * Picks a job by the first matching table row, so a longer marker must stand before any shorter
 * prefix of it.
 */
#include "shell/job_dispatch.h"

#include "shell/startup_guard.h"

int dispatch_job(const ModuleJob* table, int argc, char** argv) {
    const char* suite_marker = argc > 1 ? argv[1] : nullptr;
    const char* job_marker = argc > 2 ? argv[2] : nullptr;
    const ModuleJob* row = table;
    while (row->marker && !marker_match(job_marker, row->marker)) ++row;
    startup_guard(row->clear_screen, suite_marker);
    return row->run(argc, argv);
}
