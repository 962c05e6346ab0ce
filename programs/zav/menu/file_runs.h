// Where the records of one file begin and end among a search's output
// lines, found by probing, not by reading every line between: the records
// of a file stand together (a run of equal file fields), so a run's ends
// are found by galloping away from a line of it and halving the last gap,
// a few dozen reads for a run of any length. (The same file searched twice
// apart, which no command line of zav produces, makes two runs; a probe
// finds one of them.)
#pragma once
#include <cstdint>
#include <string>

// Reads the first record whose output line is `line` or after it: true
// with its output line in *at and its file key in *key; false past the last.
struct RunProbe {
    void* context = nullptr;
    bool (*probe)(void* context, int32_t line, int32_t* at, std::string* key) = nullptr;
};

// The output line of the first record after line `line` whose key is not
// `key` (the record at `line` has it) into *next: false when every later
// record has it.
bool run_after(const RunProbe& p, int32_t line, const std::string& key, int32_t* next);

// The output line of the first record of the run that holds line `line`
// (whose record has `key`): every record from there to `line` has it.
int32_t run_start(const RunProbe& p, int32_t line, const std::string& key);
