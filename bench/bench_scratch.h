// What the database benchmarks share: a scratch directory that is removed
// at exit (also after die()), and the end of a run on a failure, named by
// the benchmark.
#pragma once
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The benchmark's name in its messages; main sets it first.
inline const char* g_bench_name = "bench";
// The scratch directory; empty until main has made it.
inline std::string g_scratch;

inline int bench_remove_entry(const char* p, const struct stat*, int, struct FTW*) { return remove(p); }

// Removes the scratch directory (for std::atexit).
inline void remove_scratch() {
    if (g_scratch.empty() || chdir("/") != 0) return;
    nftw(g_scratch.c_str(), bench_remove_entry, 8, FTW_DEPTH | FTW_PHYS);
}

// Ends the run with status 1 after saying what failed.
[[noreturn]] inline void die(const char* what) {
    std::fprintf(stderr, "%s: %s\n", g_bench_name, what);
    std::exit(1);
}

// The database's error hook: ends the run with the code and its detail.
inline void bench_error(int code, const char* detail) {
    std::fprintf(stderr, "%s: database error %d: %s\n", g_bench_name, code, detail);
    std::exit(1);
}
