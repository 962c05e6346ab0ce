// A module's job table: the job that the job marker (argument 2) selects,
// started after the start-up guard.
#pragma once

// One row of a module's job table.
struct ModuleJob {
    const char* marker;                  // prefix of argument 2; null: any other
    int clear_screen;                    // startup_guard's clear flag for the job
    int (*run)(int argc, char** argv);   // the job; its result is the exit code
};

// Runs the job that argument 2 selects: the first row whose marker
// argument 2 begins with (prefix test, same case), else the row with a
// null marker. Calls startup_guard first, with the row's clear flag and
// argument 1 (a refused start ends the program there), then the job with
// all arguments. Returns the job's result, which main returns as the exit
// code. REQUIRES: the table ends with the row whose marker is null.
int dispatch_job(const ModuleJob* table, int argc, char** argv);
